// The replacements of std::to_chars and std::from_chars that builds without
// them use, checked here against the standard library's own.
#include <eoscore/portable.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using eoscore::portable::bitCast;
namespace fallback = eoscore::portable::fallback;

std::string standardText(double v) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

std::string fallbackText(double v) {
  char buffer[64];
  const auto r = fallback::shortestChars(buffer, buffer + sizeof buffer, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buffer, r.ptr);
}

TEST(PortableShortest, WritesWhatToCharsWritesForChosenValues) {
  const double kValues[] = {0.0,     -0.0,     1.0,      46.5566, 1e-05,   0.0001,   123456789012345680.0,
                            1e21,    1.5e300,  5e-324,   -2.5e-7, 100.0,   1e16,     0.1 + 0.2,
                            1234.5,  1e-4,     12e3,     1.0 / 3, 2.0 / 3, 255.2718437553144,
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double v : kValues) EXPECT_EQ(fallbackText(v), standardText(v)) << standardText(v);
  // Powers of two, where the interval below is half the one above, and their neighbours.
  for (int k = -1074; k <= 1023; ++k) {
    const double p = std::ldexp(1.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p)}) ASSERT_EQ(fallbackText(v), standardText(v));
  }
}

TEST(PortableShortest, WritesWhatToCharsWritesForRandomBits) {
  std::mt19937_64 random(26);
  for (int i = 0; i < 20000; ++i) {
    const double v = bitCast<double>(random());
    if (std::isnan(v)) continue;
    ASSERT_EQ(fallbackText(v), standardText(v));
  }
  // Values of the sizes data and results have.
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 8);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(mantissa(random), exponent(random) * 3);
    ASSERT_EQ(fallbackText(v), standardText(v));
  }
}

TEST(PortableShortest, ReportsTooSmallBuffer) {
  char buffer[3];
  EXPECT_EQ(fallback::shortestChars(buffer, buffer + sizeof buffer, 46.5566).ec, std::errc::value_too_large);
}

TEST(PortablePrecision, WritesWhatToCharsWritesInEachFormat) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> precision(0, 30);
  char a[800], b[800];
  for (int i = 0; i < 20000; ++i) {
    const double v = bitCast<double>(random());
    if (!std::isfinite(v)) continue;
    for (auto format : {std::chars_format::fixed, std::chars_format::scientific, std::chars_format::general}) {
      const int p = precision(random);
      const auto want = std::to_chars(a, a + sizeof a, v, format, p);
      const auto got = fallback::precisionChars(b, b + sizeof b, v, format, p);
      ASSERT_EQ(std::string(b, got.ptr), std::string(a, want.ptr));
    }
  }
}

// What from_chars (general) makes of a text: how much it reads, its status
// and value, for the replacement and the standard alike.
TEST(PortableFromChars, ReadsWhatFromCharsReads) {
  const std::string_view kTexts[] = {
      "46.56", "-0", "0", "1e-05", "1.5E+300", "12.3.4", ".5", "5.", "-.5e2", "1e", "1e+", "e5", "",
      "-", ".", "+1", " 1", "0x1p3", "inf", "-Infinity", "nan", "1e400", "-1e400", "1e-400",
      "4.9406564584124654e-324", "2.2250738585072014e-308", "00012", "1,5", "7 8", "123456789012345678901234567890",
      "0.000000000000000000000000000000000000000000000001", "1e0001"};
  for (std::string_view text : kTexts) {
    double want = -7.0, got = -7.0;
    const auto a = std::from_chars(text.data(), text.data() + text.size(), want, std::chars_format::general);
    const auto b = fallback::fromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(b.ptr - text.data(), a.ptr - text.data()) << "'" << text << "'";
    EXPECT_EQ(b.ec, a.ec) << "'" << text << "'";
    if (!std::isnan(want)) {
      EXPECT_EQ(bitCast<std::uint64_t>(got), bitCast<std::uint64_t>(want)) << "'" << text << "'";
    } else {
      EXPECT_TRUE(std::isnan(got)) << "'" << text << "'";
    }
  }
}

// Texts of up to 15 digits, as data files write them: the exact short way.
TEST(PortableFromChars, ReadsShortDecimalsAsFromCharsDoes) {
  std::mt19937_64 random(15);
  std::uniform_int_distribution<int> precision(0, 16), power(-30, 30);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  char text[64];
  for (int i = 0; i < 50000; ++i) {
    const double v = mantissa(random) * std::pow(10.0, power(random));
    const int n = i % 2 ? std::snprintf(text, sizeof text, "%.*e", precision(random), v)
                        : std::snprintf(text, sizeof text, "%.*f", precision(random) % 8, v);
    double want = 0.0, got = 0.0;
    std::from_chars(text, text + n, want, std::chars_format::general);
    fallback::fromChars(text, text + n, got);
    ASSERT_EQ(bitCast<std::uint64_t>(got), bitCast<std::uint64_t>(want)) << text;
  }
}

TEST(PortableFromChars, ReadsBackEveryShortestText) {
  std::mt19937_64 random(62);
  for (int i = 0; i < 20000; ++i) {
    const double v = bitCast<double>(random());
    if (!std::isfinite(v)) continue;
    const std::string text = standardText(v);
    double got = 0.0;
    const auto r = fallback::fromChars(text.data(), text.data() + text.size(), got);
    ASSERT_EQ(r.ptr, text.data() + text.size());
    ASSERT_EQ(bitCast<std::uint64_t>(got), bitCast<std::uint64_t>(v)) << text;
  }
}

}  // namespace
