// LIST, ROWS and NAME=VALUE forms of talvor's options.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "value_lists.h"

namespace {

using talvor::batch::parseValueList;

struct ListCase {
  const char* name;
  const char* text;
  std::vector<double> want;
};

const ListCase kLists[] = {
    {"CommaList", "1,2,5", {1, 2, 5}},
    {"NegativeValues", "-5,0,5", {-5, 0, 5}},
    {"RangeIncludesStop", "0:10:2.5", {0, 2.5, 5, 7.5, 10}},
    {"RangeStopNotReached", "0:1:0.3", {0, 0.3, 0.6, 0.9}},
    {"RangeValuesRoundedToTheirDecimals", "0:0.5:0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5}},
    {"RangeStopReachedThroughRounding", "0:1:0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
    {"DescendingRange", "10:0:-5", {10, 5, 0}},
    {"RangesAndValuesMixed", "0:2:1,5,1e1", {0, 1, 2, 5, 10}},
    {"SingleValueRange", "3:3:1", {3}},
};

class ValueList : public testing::TestWithParam<ListCase> {};

TEST_P(ValueList, Reads) {
  std::vector<double> values;
  std::string error;
  ASSERT_TRUE(parseValueList(GetParam().text, values, error)) << error;
  EXPECT_EQ(values, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Options, ValueList, testing::ValuesIn(kLists),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Options, BadListsSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"1,,2", "cannot read '' as a number"},
      {"1,x", "cannot read 'x' as a number"},
      {"0:10", "cannot read '0:10' as start:stop:step"},
      {"0:10:0", "the step of '0:10:0' does not lead from start to stop"},
      {"10:0:1", "the step of '10:0:1' does not lead from start to stop"},
      {"0:1e9:1e-3", "'0:1e9:1e-3' gives too many values"},
      {"nan", "cannot read 'nan' as a number"},
  };
  for (const auto& [text, message] : cases) {
    std::vector<double> values;
    std::string error;
    EXPECT_FALSE(parseValueList(text, values, error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(Options, RowsAreOneBasedWithRanges) {
  std::vector<talvor::batch::RowRange> ranges;
  std::string error;
  ASSERT_TRUE(talvor::batch::parseRowList("3,7-9", ranges, error));
  std::vector<int> rows;
  std::uint64_t beyond = 0;
  ASSERT_TRUE(talvor::batch::rowsWithin(ranges, 9, rows, beyond));
  EXPECT_EQ(rows, (std::vector<int>{2, 6, 7, 8}));
  for (const char* bad : {"0", "3-1", "-2", "2-", "a", "1,,2", "1.5", "99999999999999999999999"}) {
    EXPECT_FALSE(talvor::batch::parseRowList(bad, ranges, error)) << bad;
  }
}

// Rows past the table are named before anything is expanded: the largest
// int looped on a signed overflow, and repeated long ranges filled the
// memory.
TEST(Options, RowsBeyondTheTableAreNamedNeverExpanded) {
  std::string many;
  for (int i = 0; i < 60; ++i) many += (i ? ",1-" : "1-") + std::to_string(9999999);
  const struct {
    const char* name;
    std::string text;
    std::uint64_t beyond;
  } cases[] = {{"LargestInt", "2147483647", 2147483647},
               {"RangeToTheLargestInt", "2147483646-2147483647", 2147483646},
               {"RangeThatStartsInside", "4-12", 11},
               {"LargestRow", "18446744073709551615", 18446744073709551615u},
               {"ManyLongRanges", many, 11}};
  for (const auto& c : cases) {
    std::vector<talvor::batch::RowRange> ranges;
    std::string error;
    ASSERT_TRUE(talvor::batch::parseRowList(c.text, ranges, error)) << c.name << ": " << error;
    std::vector<int> rows;
    std::uint64_t beyond = 0;
    EXPECT_FALSE(talvor::batch::rowsWithin(ranges, 10, rows, beyond)) << c.name;
    EXPECT_EQ(beyond, c.beyond) << c.name;
  }
  // Overlapping ranges over the whole table name each row once.
  std::vector<talvor::batch::RowRange> ranges;
  std::string error;
  ASSERT_TRUE(talvor::batch::parseRowList("1-10,1-10,5", ranges, error));
  std::vector<int> rows;
  std::uint64_t beyond = 0;
  ASSERT_TRUE(talvor::batch::rowsWithin(ranges, 10, rows, beyond));
  EXPECT_EQ(rows.size(), 10u);
}

TEST(Options, AssignmentsRepeatedOrCommaSeparated) {
  std::vector<talvor::batch::Assignment> list;
  std::string error;
  ASSERT_TRUE(talvor::batch::parseAssignments("Vo=100,K'=4.5", list, error));
  ASSERT_TRUE(talvor::batch::parseAssignments("Ko=-1e2", list, error));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].name, "K'");
  EXPECT_EQ(list[1].value, 4.5);
  EXPECT_EQ(list[2].value, -100);
  for (const char* bad : {"Vo", "=3", "Vo=", "Vo=1x", "Vo=1,"}) {
    EXPECT_FALSE(talvor::batch::parseAssignments(bad, list, error)) << bad;
  }
}

}  // namespace
