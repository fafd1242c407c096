// Fixed-point digits by exact integer rounding: a double is m * 2^e with an
// integer m below 2^53, so value * 10^d is the integer m * 10^d (below 2^117)
// shifted by e; rounding that shift to an integer is the whole conversion.
#include "exact_fixed.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace layout::detail {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr int kMostDecimals = 19;
constexpr Wide kLimit = Wide{1} << 63;

constexpr std::uint64_t kPowersOfTen[kMostDecimals + 1] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// product * 2^exponent rounded to an integer, an exact tie to even; false
// when the result is not below 2^63.
bool roundedShift(Wide product, int exponent, std::uint64_t& rounded) {
  if (exponent >= 0) {
    if (exponent > 62 || product >= (kLimit >> exponent)) return false;
    rounded = static_cast<std::uint64_t>(product << exponent);
    return true;
  }
  const int shift = -exponent;
  if (shift >= 118) {  // the product, below 2^117, is less than half of 2^shift
    rounded = 0;
    return true;
  }
  const Wide whole = product >> shift;
  const Wide rest = product - (whole << shift);
  const Wide half = Wide{1} << (shift - 1);
  const Wide up = (rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0;
  if (whole + up >= kLimit) return false;
  rounded = static_cast<std::uint64_t>(whole + up);
  return true;
}

// The number of decimal digits of n (0 for 0).
int digitCount(std::uint64_t n) {
  const int t = (std::bit_width(n | 1) * 1233) >> 12;  // about log10 of the bit width's power of 2
  return t + (n >= kPowersOfTen[t] ? 1 : 0);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the lowest `count` digits of n backwards, ending before `p`; returns
// where they start and leaves the rest of n.
inline char* lowDigits(char* p, std::uint64_t& n, int count) {
  for (; count >= 2; count -= 2) {
    const std::size_t pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (count == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return p;
}

}  // namespace

char* exactFixedChars(char* first, double value, int decimals) {
  if (decimals < 0 || decimals > kMostDecimals || !std::isfinite(value)) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // subnormals and zero
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  std::uint64_t scaled = 0;
  if (!roundedShift(static_cast<Wide>(mantissa) * kPowersOfTen[decimals], exponent, scaled)) return nullptr;

  // The digits, written from the end: the decimals, the point, then the
  // digits before it (a single 0 when the value is below 1).
  const int count = digitCount(scaled);
  const int whole = count > decimals ? count - decimals : 1;
  char* out = first;
  if (std::signbit(value)) *out++ = '-';
  char* const end = out + whole + (decimals > 0 ? 1 + decimals : 0);
  char* p = lowDigits(end, scaled, decimals);
  if (decimals > 0) *--p = '.';
  lowDigits(p, scaled, whole);
  return end;
}

}  // namespace layout::detail
