// The fixed-point digits by exact integer rounding against the general
// conversion, std::to_chars, on millions of values: a seeded random sweep
// and the hard cases (exact ties, the values on either side of a rounding
// boundary, powers of ten, the edge of the integer range, huge and tiny
// values, both zeros). Where the integer rounding takes a value, the two must
// write the same characters.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exact_fixed.h"
#include "layout/layout.h"

namespace {

using layout::detail::exactFixedChars;
using layout::detail::kExactFixedRoom;

constexpr int kMostDecimals = 19;

// Fewer random values under the sanitizers, which slow every conversion.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSweep = 600'000;
constexpr int kPerDecimals = 4'000;
#else
constexpr int kSweep = 3'000'000;
constexpr int kPerDecimals = 20'000;
#endif

// Runs values through both conversions and keeps the first few differences.
struct Comparison {
  long long taken = 0;  // values the integer rounding wrote
  long long seen = 0;
  std::vector<std::string> differences;

  void check(double v, int d) {
    ++seen;
    char fast[kExactFixedRoom];
    char* end = exactFixedChars(fast, v, d);
    if (end == nullptr) return;
    ++taken;
    char general[400];
    const auto r = std::to_chars(general, general + sizeof general, v, std::chars_format::fixed, d);
    const std::string_view a(fast, static_cast<std::size_t>(end - fast));
    const std::string_view b(general, static_cast<std::size_t>(r.ptr - general));
    if (a != b && differences.size() < 10) {
      char exact[64];
      const auto e = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::hex);
      differences.push_back(std::string(exact, e.ptr) + " d=" + std::to_string(d) + ": " + std::string(a) +
                            " instead of " + std::string(b));
    }
  }
  // The value, its negative and its neighbours one and two steps away.
  void around(double v, int d) {
    double up = v, down = v;
    for (int k = 0; k <= 2; ++k) {
      check(up, d);
      check(-up, d);
      if (k > 0) {
        check(down, d);
        check(-down, d);
      }
      up = std::nextafter(up, HUGE_VAL);
      down = std::nextafter(down, -HUGE_VAL);
    }
  }
  void expectNoDifference() const {
    EXPECT_TRUE(differences.empty()) << differences.size() << " or more differences, the first: "
                                     << differences.front();
  }
};

// 10^k as the nearest double (read from its decimal text, so correctly rounded).
double powerOfTen(int k) {
  static const std::vector<double> powers = [] {
    std::vector<double> p;
    for (int e = -30; e <= 30; ++e) p.push_back(std::stod("1e" + std::to_string(e)));
    return p;
  }();
  return powers.at(static_cast<std::size_t>(k + 30));
}

TEST(ExactFixed, AgreesWithTheGeneralConversionOnARandomSweep) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-14, 19);
  std::uniform_int_distribution<int> decimals(0, kMostDecimals);
  Comparison c;
  for (int i = 0; i < kSweep; ++i) {
    const double v = mantissa(random) * powerOfTen(decade(random));
    c.check((i & 1) != 0 ? -v : v, decimals(random));
  }
  c.expectNoDifference();
  // Most of these values are small enough for the integer rounding: it must
  // not quietly hand everything to the general conversion.
  EXPECT_GT(c.taken, c.seen / 2);
}

TEST(ExactFixed, AgreesOnExactTiesAndAroundEveryRoundingBoundary) {
  std::mt19937_64 random(7);
  Comparison c;
  for (int d = 0; d <= kMostDecimals; ++d) {
    // value * 10^d = odd * 5^d / 2 is an exact tie when value = odd / 2^(d+1).
    const double scale = std::ldexp(1.0, -(d + 1));
    const double fitting = std::ldexp(1.0, 62) / powerOfTen(d) / scale;  // keeps value * 10^d below 2^62
    std::uniform_int_distribution<std::uint64_t> odd(0, static_cast<std::uint64_t>(std::min(fitting, 0x1p52)));
    for (int i = 0; i < kPerDecimals; ++i) c.around(static_cast<double>(odd(random) | 1) * scale, d);
    // Halfway points n + 1/2 in units of 10^-d, and the doubles nearest them.
    std::uniform_int_distribution<std::int64_t> units(0, std::int64_t{1} << 55);
    for (int i = 0; i < kPerDecimals; ++i) {
      const double n = static_cast<double>(units(random) >> (i % 56));
      c.around((n + 0.5) / powerOfTen(d), d);
    }
  }
  c.expectNoDifference();
  EXPECT_GT(c.taken, c.seen / 2);
}

TEST(ExactFixed, AgreesNearPowersOfTenAndAtTheEdgesOfItsRange) {
  Comparison c;
  const double edges[] = {0.0,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(),
                          1e-300,
                          1e300,
                          0x1p52,
                          0x1p53,
                          0x1p62,
                          0x1p63,
                          0x1p64};
  for (int d = 0; d <= kMostDecimals; ++d) {
    for (int k = -25; k <= 22; ++k) {
      c.around(powerOfTen(k), d);
      c.around(powerOfTen(k) - 0.5 / powerOfTen(d), d);  // 9.99..95: rounds up into a new digit
    }
    for (double e : edges) c.around(e, d);
    // Where value * 10^d reaches 2^63, the integer rounding hands over.
    c.around(0x1p63 / powerOfTen(d), d);
    c.around(std::nextafter(0x1p63, 0.0) / powerOfTen(d), d);
  }
  c.check(-0.0, 2);
  c.expectNoDifference();
}

TEST(ExactFixed, LeavesWhatItCannotTakeToTheGeneralConversion) {
  char out[kExactFixedRoom];
  EXPECT_EQ(exactFixedChars(out, 1.5, 20), nullptr);
  EXPECT_EQ(exactFixedChars(out, 1.5, -1), nullptr);
  EXPECT_EQ(exactFixedChars(out, 1e19, 0), nullptr);
  EXPECT_EQ(exactFixedChars(out, 1e14, 5), nullptr);
  EXPECT_EQ(exactFixedChars(out, HUGE_VAL, 2), nullptr);
  EXPECT_EQ(exactFixedChars(out, std::nan(""), 2), nullptr);
  char* end = exactFixedChars(out, -0.0, 2);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(out, end), "-0.00");
}

// The F rule around the digits (the point of F w.0, the 0 dropped without
// room, the sign kept, asterisks) as an independent rendering from
// std::to_chars, against layout::fixed over many widths and values.
std::string fixedByGeneralConversion(double v, int w, int d) {
  if (v == 0.0) v = 0.0;
  char digits[400];
  std::string s(digits, std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, d).ptr);
  if (d == 0) s += '.';
  if (static_cast<int>(s.size()) > w) {
    if (s.starts_with("0.")) s.erase(0, 1);
    else if (s.starts_with("-0.")) s.erase(1, 1);
  }
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

TEST(ExactFixed, TheFixedRuleIsUnchangedOverWidthsAndValues) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-6, 12);
  std::uniform_int_distribution<int> decimals(0, 12);
  std::uniform_int_distribution<int> width(1, 22);
  int differences = 0;
  std::string first;
  for (int i = 0; i < 300'000; ++i) {
    const double v = mantissa(random) * powerOfTen(decade(random));
    const int d = decimals(random), w = width(random);
    const std::string got = layout::fixed(v, w, d), want = fixedByGeneralConversion(v, w, d);
    if (got != want && differences++ == 0) first = std::to_string(v) + ": " + got + " instead of " + want;
  }
  EXPECT_EQ(differences, 0) << first;
}

}  // namespace
