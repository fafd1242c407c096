// Values with ESDs in the notation of papers.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "eosdata/paper_notation.h"

namespace {

struct NotationCase {
  const char* name;
  double value, esd;
  const char* want;
};

const NotationCase kCases[] = {
    {"OneDigitWhenItIsNotOne", 112.981, 0.002, "112.981(2)"},
    {"TwoDigitsWhenTheFirstIsOne", 37.1, 0.10, "37.10(10)"},
    {"ValueRoundedToTheEsdsPlace", 46.55660, 0.0113, "46.557(11)"},
    {"IntegerPlace", 296.1, 4.7, "296(5)"},
    {"TwoDigitEsdAboveTen", 296.1, 12.3, "296(12)"},
    {"EsdRoundingUpToALeadingOne", 4.2357, 0.096, "4.24(10)"},
    {"EsdRoundingToTwentyTakesOneDigit", 4.2357, 0.0196, "4.24(2)"},
    {"EsdInTheHundreds", 12345.0, 260.0, "12300(300)"},
    {"NegativeValue", -0.013802, 0.00137, "-0.0138(14)"},
    {"SmallEsd", 46.5126, 0.0000061, "46.512600(6)"},
};

class PaperNotation : public testing::TestWithParam<NotationCase> {};

TEST_P(PaperNotation, Writes) {
  EXPECT_EQ(eosdata::withEsd(GetParam().value, GetParam().esd), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Report, PaperNotation, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Report, ValueFarAboveItsEsdIsWrittenInFull) {
  const std::string text = eosdata::withEsd(1e100, 3e-300);
  EXPECT_EQ(text.size(), 101u + 1u + 300u + 3u);
  EXPECT_EQ(text.substr(0, 20), "10000000000000000159");
  EXPECT_EQ(text.substr(101, 4), ".000");
  EXPECT_EQ(text.substr(text.size() - 4), "0(3)");
}

TEST(Report, NoEsdGivesNoNotation) {
  for (double esd : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(eosdata::withEsd(1.0, esd), "");
}

}  // namespace
