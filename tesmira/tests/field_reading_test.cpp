// Free-form reading of a number from a field's text.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "field_reading.h"

namespace tesmira {
namespace {

// Feeds readNumber a table of texts and checks both its result and the value it leaves behind.
// Leading blanks are skipped, a blank or comma ends the number, D works as an exponent letter like
// E, and letters straight after a number make the text unreadable. A separate test covers the sign
// of an underflowed negative, which the table's comparison cannot see because -0.0 equals 0.0.
struct ReadCase {
  const char* name;
  std::string text;
  bool readable;
  double want;
};

// Only the first 256 characters count: after 255 blanks the 5 of 56 is the last one read, and
// after 256 blanks no digit is left. Too small a number reads as zero, but too large a one is
// refused.
const ReadCase kCases[] = {
    {"PlainNumber", "12.5", true, 12.5},
    {"LeadingBlanksSkipped", "   3", true, 3.0},
    {"PlusSign", "+4", true, 4.0},
    {"MinusSign", "-4.25", true, -4.25},
    {"NoDigitBeforePoint", ".5", true, 0.5},
    {"NoDigitAfterPoint", "5.", true, 5.0},
    {"ExponentE", "1.5e2", true, 150.0},
    {"ExponentCapitalD", "1.5D2", true, 150.0},
    {"ExponentSmallDNegative", "25d-3", true, 0.025},
    {"ExponentWithPlus", "1.5E+2", true, 150.0},
    {"EndsAtBlank", "7 junk", true, 7.0},
    {"EndsAtComma", "7,8", true, 7.0},
    {"UnderflowIsZero", "1e-400", true, 0.0},
    {"Empty", "", false, 0.0},
    {"Blank", "    ", false, 0.0},
    {"Letters", "abc", false, 0.0},
    {"NumberFollowedByLetters", "2.5abc", false, 0.0},
    {"LeadingComma", ",5", false, 0.0},
    {"Slash", "/", false, 0.0},
    {"SignAlone", "-", false, 0.0},
    {"PointAlone", ".", false, 0.0},
    {"ExponentWithoutDigits", "1e", false, 0.0},
    {"ExponentWithoutMantissa", "e5", false, 0.0},
    {"RepeatCount", "2*5", false, 0.0},
    {"Overflow", "1e400", false, 0.0},
    {"InfinityIsNoNumber", "inf", false, 0.0},
    {"NotANumberIsNoNumber", "nan", false, 0.0},
    {"NumberBeyondTheFirst256Characters", std::string(256, ' ') + "5", false, 0.0},
    {"NumberEndingAtCharacter256", std::string(255, ' ') + "56", true, 5.0},
};

class FreeFormNumber : public testing::TestWithParam<ReadCase> {};

TEST_P(FreeFormNumber, Reads) {
  const ReadCase& c = GetParam();
  // No row expects -99, so a failed read that still wrote to value is caught.
  double value = -99.0;
  EXPECT_EQ(readNumber(c.text, value), c.readable);
  EXPECT_EQ(value, c.readable ? c.want : -99.0);  // untouched when unreadable
}

INSTANTIATE_TEST_SUITE_P(FieldReading, FreeFormNumber, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldReading, UnderflowKeepsTheSign) {
  double value = 1.0;
  ASSERT_TRUE(readNumber("-1e-400", value));
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
}  // namespace tesmira
