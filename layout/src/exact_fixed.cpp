// Fixed-point digits by exact integer rounding: a double is m * 2^e with an
// integer m below 2^53, so value * 10^d is the integer m * 10^d (below 2^117)
// shifted by e; rounding that shift to an integer is the whole conversion.
#include "exact_fixed.h"

#include <algorithm>
#include <bit>
#include <charconv>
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

  char digits[20];
  const std::size_t count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, scaled).ptr - digits);
  const std::size_t d = static_cast<std::size_t>(decimals);
  char* out = first;
  if (std::signbit(value)) *out++ = '-';
  if (d == 0) return std::copy_n(digits, count, out);
  if (count <= d) {  // below 1: a zero, the point, then zeros before the digits
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, d - count, '0');
    return std::copy_n(digits, count, out);
  }
  out = std::copy_n(digits, count - d, out);
  *out++ = '.';
  return std::copy_n(digits + (count - d), d, out);
}

}  // namespace layout::detail
