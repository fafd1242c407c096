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

#if defined(__EMSCRIPTEN__)
// The host's shortest round-trip digits (JavaScript's Number conversion,
// which picks the closest of the shortest), written as "d.ddde+x" into `out`
// (eoscore/src/portable_host.cpp). Much faster there than the printf loop
// below, whose long double arithmetic is emulated in WebAssembly.
void hostShortestExponential(double value, char* out, int size);
#endif

// Splits "-d.ddde+x" into its digits and the decimal exponent of the first.
inline void splitExponential(const char* p, std::string& digits, int& exponent) {
  if (*p == '-') ++p;
  digits.clear();
  for (; *p != 'e' && *p != 'E'; ++p) {
    if (*p != '.') digits += *p;
  }
  exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// The decimal digits of the shortest correctly rounded %e form of a finite
// value that reads back to it (the closest such when there are several),
// with the decimal exponent of the first digit.
inline void shortestDigits(double value, std::string& digits, int& exponent) {
  char buffer[40];
#if defined(__EMSCRIPTEN__)
  hostShortestExponential(value, buffer, sizeof buffer);
#else
  // Reading back is exact when the correctly rounded p-digit form is, for
  // every p beyond the first that is: a search of the precisions.
  int lo = 0, hi = 16;  // 17 significant digits always read back
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    std::snprintf(buffer, sizeof buffer, "%.*e", mid, value);
    if (std::strtod(buffer, nullptr) == value) hi = mid;
    else lo = mid + 1;
  }
  std::snprintf(buffer, sizeof buffer, "%.*e", lo, value);
#endif
  splitExponential(buffer, digits, exponent);
}

}  // namespace detail

// The shortest round-trip text, fixed or scientific, whichever is shorter
// (fixed on a tie), as std::to_chars writes it.
inline std::to_chars_result shortestChars(char* first, char* last, double value) {
  std::string text;
  if (std::signbit(value)) text = "-";
  if (std::isnan(value)) {
    text += "nan";
  } else if (std::isinf(value)) {
    text += "inf";
  } else if (value == 0.0) {
    text += "0";
  } else {
    std::string digits;
    int e = 0;
    detail::shortestDigits(value, digits, e);
    const int n = static_cast<int>(digits.size());
    std::string fixed;
    if (e >= n - 1 && std::fabs(value) >= 0x1p53) {
      // An integer beyond 2^53: to_chars writes its exact digits (%.0f), not
      // zeros after the shortest ones. Below 2^53 the shortest digits are the
      // integer's own.
      char integer[320];
      std::snprintf(integer, sizeof integer, "%.0f", std::fabs(value));
      fixed = integer;
    } else if (e >= n - 1) {
      fixed = digits + std::string(static_cast<std::size_t>(e - n + 1), '0');
    } else if (e >= 0) {
      fixed = digits.substr(0, static_cast<std::size_t>(e + 1)) + "." + digits.substr(static_cast<std::size_t>(e + 1));
    } else {
      fixed = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    }
    std::string scientific = digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    const int magnitude = e < 0 ? -e : e;  // below 400
    scientific += e < 0 ? "e-" : "e+";
    if (magnitude >= 100) scientific += static_cast<char>('0' + magnitude / 100);
    scientific += static_cast<char>('0' + magnitude / 10 % 10);
    scientific += static_cast<char>('0' + magnitude % 10);
    text += fixed.size() <= scientific.size() ? fixed : scientific;
  }
  if (static_cast<std::ptrdiff_t>(text.size()) > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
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

// std::to_chars with a format (fixed or scientific) and a precision: as
// printf's %.*f and %.*e in the C locale, which is how the standard defines it.
inline std::to_chars_result precisionChars(char* first, char* last, double value, std::chars_format format,
                                           int precision) {
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), format == std::chars_format::fixed ? "%.*f" : "%.*e",
                              precision, value);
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

// std::to_chars(first, last, value, format, precision), format fixed or scientific.
inline std::to_chars_result precisionChars(char* first, char* last, double value, std::chars_format format,
                                           int precision) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, format, precision);
#else
  return fallback::precisionChars(first, last, value, format, precision);
#endif
}

}  // namespace eoscore::portable
