// Output statements and the field rules, one row per rule.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/layout.h"

namespace {

using layout::Value;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FixedCase {
  const char* name;
  double v;
  int w, d;
  const char* want;
};

const FixedCase kFixed[] = {
    {"PadsOnTheLeft", 2.5, 6, 2, "  2.50"},
    {"FitsExactly", 5.0, 3, 1, "5.0"},
    {"ZeroBeforePointWhenRoom", 0.5, 4, 2, "0.50"},
    {"ZeroDroppedWithoutRoom", 0.5, 3, 2, ".50"},
    {"NegativeZeroDroppedWithoutRoom", -0.5, 4, 2, "-.50"},
    {"TooWide", 150.0, 4, 1, "****"},
    {"HundredInF52", 100.0, 5, 2, "*****"},
    {"TieGoesToEvenDown", 0.125, 5, 2, " 0.12"},
    {"TieGoesToEvenUp", 0.375, 5, 2, " 0.38"},
    {"ExactBinaryValueRounds", 2.675, 6, 2, "  2.67"},
    {"NegativeRoundingToZeroKeepsSign", -0.001, 6, 2, " -0.00"},
    {"NegativeZeroHasNoSign", -0.0, 6, 2, "  0.00"},
    {"NoDecimalsKeepsThePoint", 12.0, 5, 0, "  12."},
    {"RoundsUpIntoNewDigit", 9.9996, 6, 3, "10.000"},
    {"RoundsUpPastWidth", 9.999996, 7, 5, "*******"},
    {"NaNRightAligned", kNaN, 6, 2, "   NaN"},
    {"NaNTooNarrow", kNaN, 2, 0, "**"},
    {"InfinityWide", kInf, 10, 3, "  Infinity"},
    {"InfinityShort", kInf, 5, 2, "  Inf"},
    {"InfinityTooNarrow", kInf, 2, 0, "**"},
    {"MinusInfinityWide", -kInf, 9, 2, "-Infinity"},
    {"MinusInfinityShort", -kInf, 8, 2, "    -Inf"},
    {"MinusInfinityTooNarrow", -kInf, 3, 1, "***"},
    {"LargeValue", 1.0e20, 25, 2, " 100000000000000000000.00"},
};

class FixedRule : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedRule, Renders) {
  const auto& c = GetParam();
  EXPECT_EQ(layout::fixed(c.v, c.w, c.d), c.want);
}

INSTANTIATE_TEST_SUITE_P(Layout, FixedRule, testing::ValuesIn(kFixed),
                         [](const auto& i) { return std::string(i.param.name); });

struct StatementCase {
  const char* name;
  const char* layout;
  std::vector<Value> values;
  const char* want;
};

std::vector<StatementCase> statementCases() {
  return {
      {"PromptLeavesLineOpen", "(/,A11,$)", {"TALVOR5.0> "}, "\nTALVOR5.0> "},
      {"LiteralsOnlyWrittenWhole", "(10X,' ***Unrecognised',/,10X,' ***Type HELP',/)", {},
       "           ***Unrecognised\n           ***Type HELP\n\n"},
      {"FirstValueItemWithoutValueEndsAtOnce", "(A11,'never')", {}, "\n"},
      {"DoubledApostrophe", "(5X,'( ESD''S RESCALED BY W-CHI^2)')", {}, "     ( ESD'S RESCALED BY W-CHI^2)\n"},
      {"QuotationMarksInsideLiteral", "(11X,'TRY AGAIN OR TYPE \"EXIT\"')", {},
       "           TRY AGAIN OR TYPE \"EXIT\"\n"},
      {"IntegerTooWide", "(I2)", {100}, "**\n"},
      {"IntegerNegative", "(I5)", {-42}, "  -42\n"},
      {"TextShorterIsRightAligned", "(A5)", {"ab"}, "   ab\n"},
      {"TextLongerIsCut", "(A10)", {"INPUT-EOS> "}, "INPUT-EOS>\n"},
      {"RepeatCount", "(4F6.1)", {1.0, 2.0, 3.0, 4.0}, "   1.0   2.0   3.0   4.0\n"},
      {"GroupOfLiterals", "(3('*'),2X,'|')", {}, "***  |\n"},
      {"GroupWithLineEnds", "(2('*',3X,'*',/))", {}, "*   *\n*   *\n\n"},
      {"ReusesLastOutermostGroup", "('head',/,1(2X,2(1X,A2)))", {"a", "b", "c", "d", "e"},
       "head\n    a  b\n    c  d\n    e \n"},
      {"ReusesWholeLayoutWithoutGroup", "(I3)", {1, 2, 3}, "  1\n  2\n  3\n"},
      {"BlanksWrittenBeforeMissingValue", "(6(10X,A3,F6.1,/))", {"Vo ", 1.0},
       "          Vo    1.0\n          \n"},
      {"SlashAfterGroupNotReachedWhenValuesRunOut", "(/,2(I2,/),/)", {1},
       "\n 1\n\n"},
      {"TrailingSlashGivesEmptyLine", "(/,A3,I2,/)", {"abc", 7}, "\nabc 7\n\n"},
      {"DollarAfterValues", "(A10,'VALUE OF ',A3,' (',F10.3,'):',$)", {"INPUT-EOS> ", "Vo ", 12.5},
       "INPUT-EOS>VALUE OF Vo  (    12.500):"},
      {"TabInsideLiteral", "(10X,'***\tnot valid')", {}, "          ***\tnot valid\n"},
      {"RealGivenToIntegerItem", "(I3)", {7.9}, "  7\n"},
  };
}

class Statement : public testing::TestWithParam<StatementCase> {};

TEST_P(Statement, Renders) {
  const auto& c = GetParam();
  EXPECT_EQ(layout::format(c.layout, std::span<const Value>(c.values)), c.want);
}

INSTANTIATE_TEST_SUITE_P(Layout, Statement, testing::ValuesIn(statementCases()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Statement, HelpListsNineteenNamesOnFourLines) {
  const std::vector<Value> names = {"HELP  ", "EXIT  ", "READ  ", "INPUT ", "LOG   ", "FIT   ", "PCAL  ",
                                    "VCAL  ", "PVCAL ", "FFCAL ", "FFCON ", "CONF  ", "ESD   ", "ERROR ",
                                    "VDP   ", "PARAM ", "LIST  ", "KCAL  ", "FCAL  "};
  const std::string text =
      layout::format("(' The Following commands are available:',/,1(7X,5(3X,A6)))", std::span<const Value>(names));
  EXPECT_EQ(text,
            " The Following commands are available:\n"
            "          HELP     EXIT     READ     INPUT    LOG   \n"
            "          FIT      PCAL     VCAL     PVCAL    FFCAL \n"
            "          FFCON    CONF     ESD      ERROR    VDP   \n"
            "          PARAM    LIST     KCAL     FCAL     \n");
}

TEST(Statement, BannerLinesAreSeventyEightWide) {
  const std::string text = layout::format(
      "(/,78('*'),/,3('*',76X,'*',/),'*',29X,'TALVOR V',F3.1,35X,' *',/,'*',76X,'*',/,"
      "'*',25X,'LAST UPDATE  ',A11,27X,'*',/,3('*',76X,'*',/),78('*'),/,/)",
      {5.0, "09-JAN-2001"});
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 14u);
  EXPECT_EQ(all[0], "");
  for (std::size_t i = 1; i <= 11; ++i) EXPECT_EQ(all[i].size(), 78u) << i;
  EXPECT_EQ(all[5], "*" + std::string(29, ' ') + "TALVOR V5.0" + std::string(35, ' ') + " *");
  EXPECT_EQ(all[7], "*" + std::string(25, ' ') + "LAST UPDATE  09-JAN-2001" + std::string(27, ' ') + "*");
  EXPECT_EQ(all[12], "");
  EXPECT_EQ(all[13], "");
}

TEST(Statement, FreeFormOutputLeadsWithABlank) {
  std::ostringstream out;
  layout::writeFree(out, "CALL KERROR");
  EXPECT_EQ(out.str(), " CALL KERROR\n");
}

}  // namespace
