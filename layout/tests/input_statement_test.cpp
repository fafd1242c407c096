// Input statements, line reading and the free-form integer input.
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "layout/layout.h"

namespace {

struct RealCase {
  const char* name;
  const char* line;
  const char* layout;
  int status;
  double want;  // checked only when status is 0
};

const RealCase kReal[] = {
    {"EmptyLineIsZero", "", "(F10.0)", 0, 0.0},
    {"ImpliedDecimals", "25", "(F10.3)", 0, 0.025},
    {"TypedPointOverridesImpliedDecimals", "25.", "(F10.3)", 0, 25.0},
    {"NoImpliedDecimalsWithF100", "25", "(F10.0)", 0, 25.0},
    {"Exponent", "1.5E2", "(F10.0)", 0, 150.0},
    {"LowerCaseDExponent", "1.5d2", "(F10.0)", 0, 150.0},
    {"ImpliedDecimalsWithExponent", "25E2", "(F10.3)", 0, 2.5},
    {"BlanksAnywhereIgnored", " 1 2 . 5 ", "(F10.0)", 0, 12.5},
    {"TabCountsAsBlank", "\t3.5", "(F10.0)", 0, 3.5},
    {"NegativeWithSign", "-4.25", "(F10.0)", 0, -4.25},
    {"SignOnlyIsZero", "-", "(F10.0)", 0, 0.0},
    {"PointOnlyIsZero", ".", "(F10.0)", 0, 0.0},
    {"ColumnsAfterFieldIgnored", "       1.5XYZ", "(F10.0)", 0, 1.5},
    {"CorrectlyRoundedImpliedDecimals", "1", "(F10.1)", 0, 0.1},
    {"TooLargeIsInfinity", "1e999", "(F10.0)", 0, HUGE_VAL},
    {"TooSmallIsZero", "1e-999", "(F10.0)", 0, 0.0},
    {"LettersAreBad", "abc", "(F10.0)", 1, 0.0},
    {"NaNIsBad", "NaN", "(F10.0)", 1, 0.0},
    {"InfIsBad", "inf", "(F10.0)", 1, 0.0},
    {"PlusInsideIsBad", "5+2", "(F10.0)", 1, 0.0},
    {"ExponentWithoutDigitsIsBad", "1e", "(F10.0)", 1, 0.0},
    {"TwoPointsAreBad", "1.2.3", "(F10.0)", 1, 0.0},
    {"TwoSignsAreBad", "--1", "(F10.0)", 1, 0.0},
    {"SkippedColumnsNotRead", "abcde 2.5", "(5X,F5.0)", 0, 2.5},
};

class RealField : public testing::TestWithParam<RealCase> {};

TEST_P(RealField, Reads) {
  const auto& c = GetParam();
  double v = -99.0;
  EXPECT_EQ(layout::parse(c.line, c.layout, {v}), c.status);
  if (c.status == 0) EXPECT_EQ(v, c.want);
  else EXPECT_EQ(v, -99.0) << "a failed read must leave the variable untouched";
}

INSTANTIATE_TEST_SUITE_P(Layout, RealField, testing::ValuesIn(kReal),
                         [](const auto& i) { return std::string(i.param.name); });

struct IntegerCase {
  const char* name;
  const char* line;
  const char* layout;
  int status;
  int want;
};

const IntegerCase kInteger[] = {
    {"EmptyLineIsZero", "", "(I5)", 0, 0},
    {"Digits", "  42", "(I5)", 0, 42},
    {"Negative", "-3", "(I5)", 0, -3},
    {"OnlyFirstColumnWithI1", "12", "(I1)", 0, 1},
    {"PointIsBad", "1.0", "(I5)", 1, 0},
    {"LetterIsBad", "x", "(I5)", 1, 0},
    {"CommaEndsField", "7,", "(I5)", 0, 7},
    {"TooLargeIsBad", "9999999999", "(I10)", 1, 0},
};

class IntegerField : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerField, Reads) {
  const auto& c = GetParam();
  int v = -99;
  EXPECT_EQ(layout::parse(c.line, c.layout, {v}), c.status);
  EXPECT_EQ(v, c.status == 0 ? c.want : -99);
}

INSTANTIATE_TEST_SUITE_P(Layout, IntegerField, testing::ValuesIn(kInteger),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(InputStatement, CommaEndsARealFieldAndTheNextStartsAfterIt) {
  double p = -1, v = -1;
  EXPECT_EQ(layout::parse("1.5,2", "(2F10.0)", {p, v}), 0);
  EXPECT_EQ(p, 1.5);
  EXPECT_EQ(v, 2.0);
}

TEST(InputStatement, DataLineOfFourFields) {
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(layout::parse("    10.000    73.500     0.100     0.05", "(4F10.3)", {a, b, c, d}), 0);
  EXPECT_EQ(a, 10.0);
  EXPECT_EQ(b, 73.5);
  EXPECT_EQ(c, 0.1);
  EXPECT_EQ(d, 0.05);
  EXPECT_EQ(layout::parse("1.,2.,3.,4.", "(4F10.3)", {a, b, c, d}), 0);
  EXPECT_EQ(d, 4.0);
}

TEST(InputStatement, BadFieldLeavesEveryVariableUntouched) {
  double a = -1, b = -1;
  EXPECT_EQ(layout::parse("       1.0       abc", "(2F10.0)", {a, b}), 1);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

TEST(InputStatement, TextKeepsItsLength) {
  std::string command(6, ' ');
  EXPECT_EQ(layout::parse("help", "(A6)", {command}), 0);
  EXPECT_EQ(command, "help  ");
  EXPECT_EQ(layout::parse("LIST  further words", "(A6)", {command}), 0);
  EXPECT_EQ(command, "LIST  ");
  std::string answer(1, '?');
  EXPECT_EQ(layout::parse(" y", "(A1)", {answer}), 0);
  EXPECT_EQ(answer, " ");
  EXPECT_EQ(layout::parse("", "(A1)", {answer}), 0);
  EXPECT_EQ(answer, " ");
  EXPECT_EQ(layout::parse("y,es", "(A1)", {answer}), 0);
  EXPECT_EQ(answer, "y");
  std::string name(30, ' ');
  EXPECT_EQ(layout::parse("data, with comma.dat", "(A30)", {name}), 0);
  EXPECT_EQ(name, "data, with comma.dat          ");
  std::string shortVariable(2, ' ');
  EXPECT_EQ(layout::parse("abcd", "(A4)", {shortVariable}), 0);
  EXPECT_EQ(shortVariable, "cd");
}

// An A item without a width takes its text variable's length; given a
// variable of another kind it takes no columns, and the next item reads on.
TEST(InputStatement, AWithoutWidthTakesTheVariablesLength) {
  std::string word(3, ' ');
  int n = -1;
  EXPECT_EQ(layout::parse("abc  42", "(A,I4)", {word, n}), 0);
  EXPECT_EQ(word, "abc");
  EXPECT_EQ(n, 42);
  EXPECT_EQ(layout::parse("  7", "(A,I3)", {n, n}), 0);
  EXPECT_EQ(n, 7);
}

TEST(InputStatement, RemainingCharactersWithQ) {
  int n = -1;
  EXPECT_EQ(layout::parse("", "(Q)", {n}), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(layout::parse("anything", "(Q)", {n}), 0);
  EXPECT_EQ(n, 8);
}

TEST(ReadLine, LineEndsAndTheLastLine) {
  std::istringstream in("one\r\ntwo\n\nthree\r");
  std::string line;
  ASSERT_TRUE(layout::readLine(in, line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(layout::readLine(in, line));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(layout::readLine(in, line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(layout::readLine(in, line));
  EXPECT_EQ(line, "three\r") << "a CR not followed by LF is part of the line";
  EXPECT_FALSE(layout::readLine(in, line));
}

TEST(ReadStatement, EndOfInputIsNegative) {
  std::istringstream in("");
  double v = 0;
  EXPECT_LT(layout::read(in, "(F10.0)", {v}), 0);
}

struct FreeCase {
  const char* name;
  const char* input;
  int status;
  int want;  // the variable afterwards (it starts at 9)
};

const FreeCase kFree[] = {
    {"PlainValue", "3\n", 0, 3},
    {"LeadingBlanks", "   2  \n", 0, 2},
    {"EmptyLinesPassedOver", "\n\n  4\n", 0, 4},
    {"EndsAtComma", "1,2\n", 0, 1},
    {"EndsAtSlash", "2/\n", 0, 2},
    {"SlashLeavesVariable", " /\n", 0, 9},
    {"CommaBeforeValueIsBad", ",3\n", 1, 9},
    {"DecimalIsBad", "3.0\n", 1, 9},
    {"RepeatCountIsBad", "2*3\n", 1, 9},
    {"TrailingLetterIsBad", "3x\n", 1, 9},
    {"EndOfInput", "\n\n", -1, 9},
};

class FreeInteger : public testing::TestWithParam<FreeCase> {};

TEST_P(FreeInteger, Reads) {
  const auto& c = GetParam();
  std::istringstream in(c.input);
  int v = 9;
  EXPECT_EQ(layout::readFreeInteger(in, v), c.status);
  EXPECT_EQ(v, c.want);
}

INSTANTIATE_TEST_SUITE_P(Layout, FreeInteger, testing::ValuesIn(kFree),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
