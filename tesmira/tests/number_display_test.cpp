// The display form of numbers: decimals chosen to fill the width exactly.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "number_display.h"

namespace tesmira {
namespace {

// Compares valueText with exact strings for chosen values and widths. The rows show how decimals
// fill what the integer digits, point and sign leave of the width, when rounding turns a number
// that seemed to fit into asterisks, and how values that are not finite are written. Whole strings
// are compared, so the length and trailing blanks are checked too.
struct DisplayCase {
  const char* name;
  double x;
  int n;
  std::string_view want;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
// The implied K''o of the start model: -((4-3)(4-4) + 35/9) / 100.
constexpr double kStartKpp = -3.8888888359069824 / 100.0;

// Digits are counted before rounding. At width 7, 9.999996 has one integer digit and so 7 - 1 - 1
// = 5 decimals, but it rounds to 10.00000, which is eight characters, and asterisks fill the
// field. A minus sign costs one decimal, leaving four for -0.5. At width 1 the decimals come to
// -1, so valueText returns the asterisk without formatting.
const DisplayCase kCases[] = {
    {"StartVoAtWidth6HasThreeDecimals", 10.0, 6, "10.000"},
    {"StartKoAtWidth6HasTwoDecimals", 100.0, 6, "100.00"},
    {"StartKpAtWidth6HasFourDecimals", 4.0, 6, "4.0000"},
    {"TenAtWidth7", 10.0, 7, "10.0000"},
    {"HundredAtWidth7", 100.0, 7, "100.000"},
    {"FourAtWidth7", 4.0, 7, "4.00000"},
    {"OneAtWidth7HasFiveDecimals", 1.0, 7, "1.00000"},
    {"ZeroAtWidth7HasFiveDecimals", 0.0, 7, "0.00000"},
    {"NegativeZeroShowsAsZero", -0.0, 7, "0.00000"},
    {"NegativeHalfLosesOneDecimal", -0.5, 7, "-0.5000"},
    {"NegativeFourLosesOneDecimal", -4.0, 7, "-4.0000"},
    {"ImpliedStartKppAtWidth7", kStartKpp, 7, "-0.0389"},
    {"NegativeRoundingToZeroKeepsSign", -0.00001, 7, "-0.0000"},
    {"SixDigitsAtWidth7HaveNoDecimals", 123456.4, 7, "123456."},
    {"SixDigitsRoundingToSevenFill", 999999.6, 7, "*******"},
    {"SevenDigitsAtWidth7Fill", 1234567.0, 7, "*******"},
    {"JustBelowTenRoundingToTenFills", 9.999996, 7, "*******"},
    {"FiveDigitsRoundingToSixFill", 99999.96, 7, "*******"},
    {"RoundsToNearest", 2.718281828, 8, "2.718282"},
    {"WidthOneIsAlwaysAnAsterisk", 0.0, 1, "*"},
    {"WidthOneOfALargeValue", 5000.0, 1, "*"},
    {"FiveAtWidth2IsDigitAndPoint", 5.0, 2, "5."},
    {"JustBelowNineAndAHalfAtWidth2", 9.49, 2, "9."},
    {"NineAndAHalfAtWidth2Fills", 9.5, 2, "**"},
    {"NegativeAtWidth2Fills", -1.0, 2, "**"},
    {"TenAtWidth2Fills", 10.0, 2, "**"},
    {"NotANumberStartsTheText", std::nan(""), 7, "NaN    "},
    {"InfinityAtWidth7", kInf, 7, "Inf    "},
    {"InfinityAtWidth8", kInf, 8, "Infinity"},
    {"NegativeInfinityCountsNoSign", -kInf, 7, "-Inf   "},
    {"NotANumberAtWidth1", std::nan(""), 1, "*"},
    {"NotANumberAtWidth2", std::nan(""), 2, "**"},
};

class DisplayForm : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayForm, FillsTheWidth) {
  const DisplayCase& c = GetParam();
  // Comparing texts lets the NaN and negative zero rows be checked, which == on doubles could not
  // do.
  EXPECT_EQ(valueText(c.x, c.n), c.want);
}

INSTANTIATE_TEST_SUITE_P(NumberDisplay, DisplayForm, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesmira
