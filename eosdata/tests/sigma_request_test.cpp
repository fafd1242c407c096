// One sigma for every row: the forms a user types, and the sigma each gives.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "eosdata/fit_table.h"

namespace eosdata {
namespace {

struct SigmaCase {
  const char* name;
  const char* text;
  bool read;
  double atOne, atHundred;  // the sigma at |x| = 1 and at x = -100
};

constexpr SigmaCase kSigmas[] = {
    {"Value", "0.05", true, 0.05, 0.05},
    {"Percent", "2%", true, 0.02, 2.0},
    {"PercentWithFloor", "2%,0.1", true, 0.1, 2.0},
    {"ZeroIsAValue", "0", true, 0.0, 0.0},
    {"Negative", "-1", false, 0, 0},
    {"FloorWithoutPercent", "0.1,0.2", false, 0, 0},
    {"EmptyFloor", "2%,", false, 0, 0},
    {"NotANumber", "abc%", false, 0, 0},
    {"Infinite", "inf", false, 0, 0},
    {"Empty", "", false, 0, 0},
};

class SigmaForm : public testing::TestWithParam<SigmaCase> {};

TEST_P(SigmaForm, ReadsAndGives) {
  const SigmaCase& c = GetParam();
  SigmaRequest s;
  ASSERT_EQ(parseSigmaRequest(c.text, s), c.read);
  if (!c.read) {
    EXPECT_FALSE(s.given);
    return;
  }
  EXPECT_TRUE(s.given);
  EXPECT_DOUBLE_EQ(requestedSigma(s, 1.0), c.atOne);
  EXPECT_DOUBLE_EQ(requestedSigma(s, -100.0), c.atHundred);
}

INSTANTIATE_TEST_SUITE_P(FitRequest, SigmaForm, testing::ValuesIn(kSigmas),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace eosdata
