// Pieces of the C++20 library that not every toolchain the libraries are
// built with provides (the WebAssembly build's libc++ 13 has none of them):
// std::bit_cast, and std::to_chars and std::from_chars for doubles.
// Where the standard library has them they are used as they are, so native
// builds keep their exact results; elsewhere small replacements give the
// same texts and values (the shortest round-trip text in to_chars' own form:
// "46.5566", "1e-05", "-0", "1.5e+300").
#pragma once

#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>
#include <version>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace eoscore::portable {

template <typename To, typename From>
To bitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

// The replacements, used where the standard library lacks the originals
// (and tested against them where it has them).
namespace fallback {
namespace detail {

// Unsigned integers of up to 1280 bits, enough for the exact arithmetic of
// the shortest digits of any double: 32-bit limbs, least significant first,
// no leading zero limbs.
struct BigNumber {
  std::uint32_t limb[40];
  int size = 0;

  explicit BigNumber(std::uint64_t v = 0) {
    while (v != 0) {
      limb[size++] = static_cast<std::uint32_t>(v);
      v >>= 32;
    }
  }
  void multiply(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limb[i]) * m + carry;
      limb[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limb[size++] = static_cast<std::uint32_t>(carry);
  }
  void multiplyByPowerOf10(int n) {
    for (; n >= 9; n -= 9) multiply(1000000000u);
    constexpr std::uint32_t kPowers[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n > 0) multiply(kPowers[n]);
  }
  void shiftLeft(int bits) {
    if (size == 0) return;
    const int words = bits / 32, b = bits % 32;
    if (b != 0) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size; ++i) {
        const std::uint32_t v = limb[i];
        limb[i] = (v << b) | carry;
        carry = v >> (32 - b);
      }
      if (carry != 0) limb[size++] = carry;
    }
    if (words != 0) {
      std::memmove(limb + words, limb, static_cast<std::size_t>(size) * sizeof limb[0]);
      std::memset(limb, 0, static_cast<std::size_t>(words) * sizeof limb[0]);
      size += words;
    }
  }
  // this -= b, for b <= this.
  void subtract(const BigNumber& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size; ++i) {
      const std::int64_t t = static_cast<std::int64_t>(limb[i]) - (i < b.size ? b.limb[i] : 0) - borrow;
      borrow = t < 0;
      limb[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    while (size > 0 && limb[size - 1] == 0) --size;
  }
  friend BigNumber sum(const BigNumber& a, const BigNumber& b) {
    BigNumber out;
    std::uint64_t carry = 0;
    const int n = a.size > b.size ? a.size : b.size;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(i < a.size ? a.limb[i] : 0) + (i < b.size ? b.limb[i] : 0) + carry;
      out.limb[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    out.size = n;
    if (carry != 0) out.limb[out.size++] = static_cast<std::uint32_t>(carry);
    return out;
  }
  friend int compare(const BigNumber& a, const BigNumber& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i) {
      if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    }
    return 0;
  }
};

// Decimal digits, at most 17 of a double and a carry.
struct Digits {
  char digit[20];
  int count = 0;
  void push(int d) { digit[count++] = static_cast<char>('0' + d); }
};

// The operations of the digit generation, on BigNumber and on 128-bit
// integers, which hold every quantity of the values of everyday sizes.
__extension__ typedef unsigned __int128 Wide;
inline void times10(BigNumber& x) { x.multiply(10); }
inline void times10(Wide& x) { x *= 10; }
inline void minus(BigNumber& a, const BigNumber& b) { a.subtract(b); }
inline void minus(Wide& a, const Wide& b) { a -= b; }
inline int compare(const Wide& a, const Wide& b) { return a < b ? -1 : a > b ? 1 : 0; }
inline Wide sum(const Wide& a, const Wide& b) { return a + b; }
inline Wide twice(const Wide& a) { return a * 2; }
inline void times10(std::uint64_t& x) { x *= 10; }
inline void minus(std::uint64_t& a, const std::uint64_t& b) { a -= b; }
inline int compare(const std::uint64_t& a, const std::uint64_t& b) { return a < b ? -1 : a > b ? 1 : 0; }
inline std::uint64_t sum(const std::uint64_t& a, const std::uint64_t& b) { return a + b; }
inline std::uint64_t twice(const std::uint64_t& a) { return a * 2; }
// The quotient of r / s (below 10), with r left as the remainder.
inline int digitOf(std::uint64_t& r, const std::uint64_t& s) {
  const auto d = static_cast<int>(r / s);
  r %= s;
  return d;
}
template <typename Number>
int digitOf(Number& r, const Number& s) {
  int d = 0;
  while (compare(r, s) >= 0) {
    minus(r, s);
    ++d;
  }
  return d;
}
inline BigNumber twice(BigNumber a) {
  a.multiply(2);
  return a;
}

// Steele and White's free-format digits of r / s, as Burger and Dybvig give
// them, for r / s in [0.1, 1) with (r - mMinus, r + mPlus) / s the values that
// read back to the same double (bounds included when `even`).
template <typename Number>
void generateDigits(Number r, const Number& s, Number mPlus, Number mMinus, bool even, Digits& digits) {
  digits.count = 0;
  for (;;) {
    times10(r);
    times10(mPlus);
    times10(mMinus);
    int d = digitOf(r, s);
    const int low = compare(r, mMinus), high = compare(sum(r, mPlus), s);
    const bool lowEnd = even ? low <= 0 : low < 0;
    const bool highEnd = even ? high >= 0 : high > 0;
    if (!lowEnd && !highEnd) {
      digits.push(d);
      continue;
    }
    if (lowEnd && highEnd) {
      const int c = compare(twice(r), s);  // the nearer of d and d + 1, an even digit on a tie
      if (c > 0 || (c == 0 && d % 2 == 1)) ++d;
    } else if (highEnd) {
      ++d;
    }
    digits.push(d);
    return;
  }
}

// The value of a BigNumber of up to four limbs.
inline Wide wideOf(const BigNumber& x) {
  Wide w = 0;
  for (int i = x.size - 1; i >= 0; --i) w = (w << 32) | x.limb[i];
  return w;
}

// The decimal digits of a positive finite value's shortest text that reads
// back to it, the closest of those to the value (ties to an even digit), and
// the decimal exponent of the first digit: the free-format digit generation
// of Steele and White as Burger and Dybvig give it, in exact integers, with
// the bounds of the value's rounding interval included when its significand
// is even (as reading rounds ties to even).
inline void shortestDigits(double value, Digits& digits, int& exponent) {
  const std::uint64_t bits = bitCast<std::uint64_t>(value);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t f = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  const bool even = (f & 1) == 0;
  // At a power of two the next value below is nearer than the next above.
  const bool lowerCloser = fraction == 0 && biased > 1;
  // value = r / s; the interval of values reading back to it is
  // (r - mMinus, r + mPlus) / s.
  BigNumber r(f), s(1), mPlus(1), mMinus(1);
  const int extra = lowerCloser ? 2 : 1;
  if (e >= 0) {
    r.shiftLeft(e + extra);
    s.shiftLeft(extra);
    mPlus.shiftLeft(e + extra - 1);
    mMinus.shiftLeft(e);
  } else {
    r.shiftLeft(extra);
    s.shiftLeft(extra - e);
    mPlus.shiftLeft(extra - 1);
  }
  // The decimal exponent k with (value + mPlus) / 10^k just below 1; the
  // estimate is never too high, at most one too low.
  int k = static_cast<int>(std::ceil(std::log10(value) - 1e-10));
  if (k >= 0) {
    s.multiplyByPowerOf10(k);
  } else {
    r.multiplyByPowerOf10(-k);
    mPlus.multiplyByPowerOf10(-k);
    mMinus.multiplyByPowerOf10(-k);
  }
  if (const int c = compare(sum(r, mPlus), s); even ? c >= 0 : c > 0) {
    ++k;
    s.multiply(10);
  }
  // Below 2^59 (2^123) for s, every quantity stays below 2^63 (2^127).
  if (s.size < 2 || (s.size == 2 && s.limb[1] < (1u << 27))) {
    generateDigits(static_cast<std::uint64_t>(wideOf(r)), static_cast<std::uint64_t>(wideOf(s)),
                   static_cast<std::uint64_t>(wideOf(mPlus)), static_cast<std::uint64_t>(wideOf(mMinus)), even,
                   digits);
  } else if (s.size < 4 || (s.size == 4 && s.limb[3] < (1u << 27))) {
    generateDigits(wideOf(r), wideOf(s), wideOf(mPlus), wideOf(mMinus), even, digits);
  } else {
    generateDigits(r, s, mPlus, mMinus, even, digits);
  }
  // A last digit rounded up to ten carries into the ones before it.
  for (int i = digits.count; i-- > 0 && digits.digit[i] > '9';) {
    digits.digit[i] = '0';
    if (i == 0) {
      std::memmove(digits.digit + 1, digits.digit, static_cast<std::size_t>(digits.count));
      digits.digit[0] = '1';
      ++digits.count;
      ++k;
    } else {
      ++digits.digit[i - 1];
    }
  }
  while (digits.count > 1 && digits.digit[digits.count - 1] == '0') --digits.count;
  exponent = k - 1;
}

}  // namespace detail

// The shortest round-trip text, fixed or scientific, whichever is shorter
// (fixed on a tie), as std::to_chars writes it.
inline std::to_chars_result shortestChars(char* first, char* last, double value) {
  char text[40];  // the shorter form is never longer than the scientific one, at most 24 characters
  int length = 0;
  auto put = [&](char c) { text[length++] = c; };
  if (std::signbit(value)) put('-');
  if (std::isnan(value) || std::isinf(value) || value == 0.0) {
    for (const char* w = std::isnan(value) ? "nan" : std::isinf(value) ? "inf" : "0"; *w; ++w) put(*w);
  } else {
    detail::Digits shortest;
    int e = 0;
    detail::shortestDigits(std::fabs(value), shortest, e);
    const char* digits = shortest.digit;
    const int n = shortest.count;
    const int magnitude = e < 0 ? -e : e;  // below 400
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    const int fixedLength = e >= n - 1 ? e + 1 : e >= 0 ? n + 1 : n + 1 - e;
    if (fixedLength <= scientificLength && e >= n - 1 && std::fabs(value) >= 0x1p53) {
      // An integer beyond 2^53: to_chars writes its exact digits (%.0f), not
      // zeros after the shortest ones. Below 2^53 the shortest digits are the
      // integer's own.
      length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%.0f", std::fabs(value));
    } else if (fixedLength <= scientificLength && e >= n - 1) {
      for (int i = 0; i <= e; ++i) put(i < n ? digits[i] : '0');
    } else if (fixedLength <= scientificLength && e >= 0) {
      for (int i = 0; i < n; ++i) {
        if (i == e + 1) put('.');
        put(digits[i]);
      }
    } else if (fixedLength <= scientificLength) {
      put('0');
      put('.');
      for (int i = 0; i < -e - 1; ++i) put('0');
      for (int i = 0; i < n; ++i) put(digits[i]);
    } else {
      put(digits[0]);
      if (n > 1) put('.');
      for (int i = 1; i < n; ++i) put(digits[i]);
      put('e');
      put(e < 0 ? '-' : '+');
      if (magnitude >= 100) put(static_cast<char>('0' + magnitude / 100));
      put(static_cast<char>('0' + magnitude / 10 % 10));
      put(static_cast<char>('0' + magnitude % 10));
    }
  }
  if (length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

// The decimal forms std::chars_format::general reads: an optional minus,
// digits with an optional point (at least one digit), an optional exponent;
// also inf, infinity and nan in any case. The value is left alone when
// nothing matches or it is out of range.
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto matchWord = [&](const char* q, const char* word) {
    for (; *word; ++word, ++q) {
      if (q == last || (*q | 0x20) != *word) return static_cast<const char*>(nullptr);
    }
    return q;
  };
  if (const char* end = matchWord(p, "inf")) {
    if (const char* longer = matchWord(p, "infinity")) end = longer;
    value = *first == '-' ? -HUGE_VAL : HUGE_VAL;
    return {end, std::errc()};
  }
  if (const char* end = matchWord(p, "nan")) {
    value = *first == '-' ? -std::nan("") : std::nan("");
    return {end, std::errc()};
  }
  int digitCount = 0;
  while (p != last && isDigit(*p)) ++p, ++digitCount;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && isDigit(*p)) ++p, ++digitCount;
  }
  if (digitCount == 0) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && isDigit(*q)) {
      while (q != last && isDigit(*q)) ++q;
      p = q;
    }
  }
  // Up to 15 significant digits and a power of ten up to 22 make one exact
  // multiplication or division of exact doubles, correctly rounded (the
  // common case of data files); strtod for the rest.
  {
    std::uint64_t mantissa = 0;
    int digits = 0, scale = 0, exponent = 0;
    bool point = false, simple = true;
    const char* q = first + (*first == '-');
    for (; q != p && *q != 'e' && *q != 'E'; ++q) {
      if (*q == '.') {
        point = true;
        continue;
      }
      if (mantissa == 0 && *q == '0') {
        if (point) --scale;
        continue;
      }
      if (++digits > 15) {
        simple = false;
        break;
      }
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
      if (point) --scale;
    }
    if (simple && q != p) {
      const char* r = q + 1;
      const bool negative = *r == '-';
      if (*r == '+' || *r == '-') ++r;
      for (; r != p && exponent < 1000; ++r) exponent = exponent * 10 + (*r - '0');
      scale += negative ? -exponent : exponent;
    }
    if (simple && (mantissa == 0 || (scale >= -22 && scale <= 22))) {
      constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      double v = static_cast<double>(mantissa);
      if (mantissa != 0) v = scale < 0 ? v / kPowers[-scale] : v * kPowers[scale];
      value = *first == '-' ? -v : v;
      return {p, std::errc()};
    }
  }
  const std::string text(first, p);
  errno = 0;
  const double read = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(read) || read == 0.0)) return {p, std::errc::result_out_of_range};
  value = read;
  return {p, std::errc()};
}

// std::to_chars with a format (fixed, scientific or general) and a
// precision: as printf's %.*f, %.*e and %.*g in the C locale, which is how
// the standard defines it.
inline std::to_chars_result precisionChars(char* first, char* last, double value, std::chars_format format,
                                           int precision) {
  const char* form = format == std::chars_format::fixed ? "%.*f" : format == std::chars_format::scientific ? "%.*e" : "%.*g";
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), form, precision, value);
  if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
  return {first + n, std::errc()};
}

}  // namespace fallback

// std::to_chars(first, last, value): the shortest text that reads back to value.
inline std::to_chars_result shortestChars(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value);
#else
  return fallback::shortestChars(first, last, value);
#endif
}

// std::from_chars(first, last, value, std::chars_format::general).
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  return fallback::fromChars(first, last, value);
#endif
}

// std::to_chars(first, last, value, format, precision), format fixed, scientific or general.
inline std::to_chars_result precisionChars(char* first, char* last, double value, std::chars_format format,
                                           int precision) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, format, precision);
#else
  return fallback::precisionChars(first, last, value, format, precision);
#endif
}

}  // namespace eoscore::portable
