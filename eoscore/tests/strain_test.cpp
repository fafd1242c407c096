// Finite strain f and normalised pressure F, and their inverses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"

namespace eoscore {
namespace {

EosModel implied(EosModel m) {
  applyImpliedValues(m);
  return m;
}

struct StrainModelCase {
  const char* name;
  EosModel model;
};

const StrainModelCase kStrainModels[] = {
    {"BirchOrder3", implied({2, 3, 0, 100, 160, 5.5, 0})},
    {"BirchOrder4", {2, 4, 0, 100, 160, 5.5, -0.05}},
    {"VinetOrder3", implied({3, 3, 0, 100, 160, 5.5, 0})},
    {"NaturalOrder3", implied({4, 3, 0, 100, 160, 5.5, 0})},
    {"NaturalOrder4", {4, 4, 0, 100, 160, 5.5, -0.05}},
};

class StrainModel : public testing::TestWithParam<StrainModelCase> {};

// A point on the model: the F of the point is the model's F at the point's
// strain (for Vinet, the logarithm of the normalised pressure).
TEST_P(StrainModel, PointOnTheModelHasTheModelsNormalisedPressure) {
  const EosModel& m = GetParam().model;
  for (double V : {70.0, 90.0, 99.0, 105.0}) {
    SCOPED_TRACE(V);
    double f = -7;
    double F = -7;
    strainAndNormalisedPressure(m.type, V / m.Vo, pressureAtVolume(m, V), f, F);
    EXPECT_RELATIVELY_NEAR(f, strainAtVolume(m, V), 1e-15);
    EXPECT_RELATIVELY_NEAR(F, normalisedPressureAtStrain(m, f), 1e-6);
  }
}

TEST_P(StrainModel, StrainAndVolumeAreInverses) {
  const EosModel& m = GetParam().model;
  for (double V : {60.0, 80.0, 99.5, 100.0, 120.0}) {
    EXPECT_RELATIVELY_NEAR(volumeAtStrain(m, strainAtVolume(m, V)), V,
                           testing_support::kExponentTolerance);
  }
}

// Orders 3 and 4 determine f from F, within the strains the model is used at.
TEST_P(StrainModel, NormalisedPressureAndStrainAreInverses) {
  const EosModel& m = GetParam().model;
  const double strains[] = {-0.02, 0.01, 0.08, 0.15};
  const double vinetStrains[] = {0.85, 0.95, 1.02};
  if (m.type == kVinet) {
    for (double f : vinetStrains) {
      EXPECT_RELATIVELY_NEAR(strainAtNormalisedPressure(m, normalisedPressureAtStrain(m, f)), f,
                             1e-14);
    }
    return;
  }
  for (double f : strains) {
    EXPECT_RELATIVELY_NEAR(strainAtNormalisedPressure(m, normalisedPressureAtStrain(m, f)), f,
                           1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Strain, StrainModel, testing::ValuesIn(kStrainModels),
                         [](const auto& i) { return std::string(i.param.name); });

// Where F does not determine f, the inverse gives 0.
struct UndeterminedCase {
  const char* name;
  EosModel model;
  double F;
};

const UndeterminedCase kUndetermined[] = {
    {"BirchOrder2", implied({2, 2, 0, 100, 160, 0, 0}), 170},
    {"NaturalOrder2", implied({4, 2, 0, 100, 160, 0, 0}), 170},
    {"BirchOrder3WithKp4HasNoFirstOrderTerm", implied({2, 3, 0, 100, 160, 4, 0}), 170},
    {"NaturalOrder3WithKp2HasNoFirstOrderTerm", implied({4, 3, 0, 100, 160, 2, 0}), 170},
    {"VinetOrder2HasKp1", implied({3, 2, 0, 100, 160, 0, 0}), 5},
    {"QuadraticWithoutRealRoot", {2, 4, 0, 100, 160, 5.5, 0.5}, 10},
    {"Murnaghan", {1, 3, 0, 100, 160, 5.5, 0}, 170},
    {"UnknownType", {7, 3, 0, 100, 160, 5.5, 0}, 170},
};

class UndeterminedStrain : public testing::TestWithParam<UndeterminedCase> {};

TEST_P(UndeterminedStrain, IsZero) {
  const UndeterminedCase& c = GetParam();
  EXPECT_SAME_DOUBLE(strainAtNormalisedPressure(c.model, c.F), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Strain, UndeterminedStrain, testing::ValuesIn(kUndetermined),
                         [](const auto& i) { return std::string(i.param.name); });

// A fourth-order coefficient below 1.0E-5 (single precision) is no quadratic.
TEST(Strain, TinyQuadraticCoefficientUsesLinearSolution) {
  EosModel m{2, 4, 0, 100, 160, 5.5, 0};
  // beta = 1.5 (Ko Kpp + 1.5 * 2.5 + 35/9) set just below the threshold.
  m.Kpp = (5e-6 / 1.5 - (1.5 * 2.5 + 3.8888888359069824)) / 160;
  const double alpha = 1.5 * 1.5;
  EXPECT_EQ(strainAtNormalisedPressure(m, 200), (200.0 / 160 - 1) / alpha);
}

TEST(Strain, MurnaghanAndUnknownTypesHaveNoStrain) {
  for (int type : {1, 0, 5}) {
    const EosModel m{type, 3, 0, 100, 160, 5.5, 0};
    EXPECT_EQ(strainAtVolume(m, 80), 0.0);
    EXPECT_EQ(normalisedPressureAtStrain(m, 0.1), 0.0);
    EXPECT_EQ(volumeAtStrain(m, 0.1), 0.0);
    double f = 1.25;
    double F = -3.5;
    strainAndNormalisedPressure(type, 0.8, 20, f, F);
    EXPECT_EQ(f, 1.25);
    EXPECT_EQ(F, -3.5);
  }
}

// At V = Vo, F has no value; f is what the formula gives.
struct ZeroStrainCase {
  const char* name;
  int type;
  double P;
  double wantF;
};

const ZeroStrainCase kZeroStrain[] = {
    {"BirchAtZeroPressure", kBirchMurnaghan, 0, 0},
    {"BirchUnderPressure", kBirchMurnaghan, 5, 0},
    {"Vinet", kVinet, 5, 1},
    {"NaturalStrain", kNaturalStrain, 5, -0.0},
};

class ZeroStrain : public testing::TestWithParam<ZeroStrainCase> {};

TEST_P(ZeroStrain, NormalisedPressureIsNotANumber) {
  const ZeroStrainCase& c = GetParam();
  double f = -7;
  double F = -7;
  strainAndNormalisedPressure(c.type, 1.0, c.P, f, F);
  EXPECT_SAME_DOUBLE(f, c.wantF);
  EXPECT_TRUE(std::isnan(F));
}

INSTANTIATE_TEST_SUITE_P(Strain, ZeroStrain, testing::ValuesIn(kZeroStrain),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Strain, NaturalStrainPointNearZeroPressureHasFCloseToKo) {
  const EosModel m = implied({4, 3, 0, 100, 160, 5.5, 0});
  double f = 0;
  double F = 0;
  strainAndNormalisedPressure(m.type, 0.999, pressureAtVolume(m, 99.9), f, F);
  EXPECT_GT(f, 0.0);
  EXPECT_RELATIVELY_NEAR(F, 160.0, 1e-2);
}

}  // namespace
}  // namespace eoscore
