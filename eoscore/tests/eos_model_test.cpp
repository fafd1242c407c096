// Implied parameter values and the validity test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"

namespace eoscore {
namespace {

// Both suites are table-driven: each row carries a model's input and the exact result wanted. The
// first runs applyImpliedValues on a copy of the row's model and compares every field afterwards,
// those it may fill and those it must keep. The second builds a fixed third-order model around the
// row's Vo and Ko and asks parametersValid for a verdict. The rows share no state, so they can run
// in any order.
struct ImpliedCase {
  const char* name;
  // Kpp is 7 wherever it must be overwritten, so a value left behind shows up as a mismatch.
  EosModel typed;
  double wantKp;
  // Written as the formula; NaturalOrder3GeneralKp gives -(12.25 + 3.5 + 1) / 160 = -0.1046875.
  double wantKpp;
};

// The implied Kpp uses 35/9 and 19/36 held in single precision.
const ImpliedCase kImplied[] = {
    {"BirchOrder2ResetsKpAndUsesSinglePrecision35Ninths",
     {2, 2, 0, 100, 100, 5.5, 7}, 4.0, -3.8888888359069824 / 100},
    {"BirchOrder3KeepsKp", {2, 3, 0, 100, 100, 4, 7}, 4.0, -(0.0 + 3.8888888359069824) / 100},
    {"BirchOrder3GeneralKp", {2, 3, 0, 100, 160, 5.5, 7}, 5.5,
     -((5.5 - 3) * (5.5 - 4) + 3.8888888359069824) / 160},
    {"BirchOrder4KeepsTyped", {2, 4, 0, 100, 160, 5.5, -0.05}, 5.5, -0.05},
    {"NaturalOrder2ResetsKp", {4, 2, 0, 100, 100, 7, 7}, 2.0, -1.0 / 100},
    {"NaturalOrder3GeneralKp", {4, 3, 0, 100, 160, 5.5, 7}, 5.5,
     -((3.5 * 3.5) + 3.5 + 1) / 160},
    {"NaturalOrder4KeepsTyped", {4, 4, 0, 100, 160, 5.5, -0.05}, 5.5, -0.05},
    {"VinetOrder2ResetsKpAndUsesSinglePrecision19Over36",
     {3, 2, 0, 100, 100, 4, 7}, 1.0, -(0.25 + 0.5 - 0.5277777910232544) / 100},
    {"VinetOrder3GeneralKp", {3, 3, 0, 100, 160, 5.5, 7}, 5.5,
     -(2.75 * 2.75 + 2.75 - 0.5277777910232544) / 160},
    {"MurnaghanClearsKpp", {1, 3, 0, 100, 100, 4, 7}, 4.0, 0.0},
    {"UnknownTypeClearsKpp", {5, 4, 0, 100, 100, 4, 7}, 4.0, 0.0},
};

class ImpliedValues : public testing::TestWithParam<ImpliedCase> {};

TEST_P(ImpliedValues, FillsWhatTheOrderLeavesOpen) {
  const ImpliedCase& c = GetParam();
  EosModel m = c.typed;
  applyImpliedValues(m);
  EXPECT_EQ(m.Kp, c.wantKp);
  // Exact equality is deliberate: 35/9 in double precision differs from the single-precision
  // constant in the eighth decimal and would fail here.
  EXPECT_EQ(m.Kpp, c.wantKpp);
  EXPECT_EQ(m.type, c.typed.type);
  EXPECT_EQ(m.order, c.typed.order);
  EXPECT_EQ(m.linear, c.typed.linear);
  EXPECT_EQ(m.Vo, c.typed.Vo);
  EXPECT_EQ(m.Ko, c.typed.Ko);
}

INSTANTIATE_TEST_SUITE_P(EosModel, ImpliedValues, testing::ValuesIn(kImplied),
                         [](const auto& i) { return std::string(i.param.name); });

struct ValidityCase {
  const char* name;
  double Vo;
  double Ko;
  bool valid;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The threshold itself passes and the next double below it fails, so the comparison is inclusive.
// NaN passes because every ordered comparison with it is false, which a check written as "Vo >=
// limit" would turn into a rejection.
const ValidityCase kValidity[] = {
    {"DoubleOneE5IsAboveSinglePrecisionThreshold", 1e-5, 100, true},
    {"ExactThreshold", 9.999999747378752e-06, 9.999999747378752e-06, true},
    {"OneUlpBelowThresholdVo", std::nextafter(9.999999747378752e-06, 0.0), 100, false},
    {"SmallVo", 9e-6, 100, false},
    {"SmallKo", 100, 9e-6, false},
    {"NegativeKo", 100, -160, false},
    {"ZeroVo", 0, 100, false},
    {"NotANumberPasses", kNaN, kNaN, true},
    {"InfinityPasses", std::numeric_limits<double>::infinity(), 100, true},
};

class Validity : public testing::TestWithParam<ValidityCase> {};

TEST_P(Validity, ComparesVoAndKoWithSinglePrecisionOneE5) {
  const ValidityCase& c = GetParam();
  EXPECT_EQ(parametersValid(EosModel{2, 3, 0, c.Vo, c.Ko, 4, 0}), c.valid);
}

INSTANTIATE_TEST_SUITE_P(EosModel, Validity, testing::ValuesIn(kValidity),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace eoscore
