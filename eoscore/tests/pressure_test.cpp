// Pressure, bulk modulus and its pressure derivative at a volume.
#include <gtest/gtest.h>

#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"

namespace eoscore {
namespace {

using testing_support::relativeDifference;

EosModel implied(EosModel m) {
  applyImpliedValues(m);
  return m;
}

// Every type and order the programs offer, plus two unknown types.
struct ModelCase {
  const char* name;
  EosModel model;
};

const ModelCase kModels[] = {
    {"Murnaghan", {1, 3, 0, 100, 160, 5.5, 0}},
    {"BirchOrder2", implied({2, 2, 0, 100, 160, 0, 0})},
    {"BirchOrder3", implied({2, 3, 0, 100, 160, 5.5, 0})},
    {"BirchOrder4", {2, 4, 0, 100, 160, 5.5, -0.05}},
    {"VinetOrder2", implied({3, 2, 0, 100, 160, 0, 0})},
    {"VinetOrder3", implied({3, 3, 0, 100, 160, 5.5, 0})},
    {"NaturalOrder2", implied({4, 2, 0, 100, 160, 0, 0})},
    {"NaturalOrder3", implied({4, 3, 0, 100, 160, 5.5, 0})},
    {"NaturalOrder4", {4, 4, 0, 100, 160, 5.5, -0.05}},
    {"UnknownType5", {5, 3, 0, 100, 160, 5.5, 0}},
    {"UnknownType0", {0, 3, 0, 100, 160, 5.5, 0}},
};

bool byDifference(const EosModel& m) {
  return m.type == kVinet || m.type == kNaturalStrain;
}

class EveryModel : public testing::TestWithParam<ModelCase> {};

// At V = Vo the pressure is 0, K is Ko and K' is Kp (4 for Birch-Murnaghan of
// order 2); the central differences of Vinet and Natural Strain come within
// 2e-7 relative of Ko and 5e-7 of Kp.
TEST_P(EveryModel, ZeroPressureVolumeGivesTheZeroPressureParameters) {
  const EosModel& m = GetParam().model;
  EXPECT_EQ(pressureAtVolume(m, m.Vo), 0.0);
  if (byDifference(m)) {
    EXPECT_LT(relativeDifference(bulkModulusAtVolume(m, m.Vo), m.Ko), 2e-7);
    EXPECT_NEAR(bulkModulusDerivativeAtVolume(m, m.Vo), m.Kp, 5e-7);
  } else {
    EXPECT_EQ(bulkModulusAtVolume(m, m.Vo), m.Ko);
    EXPECT_DOUBLE_EQ(bulkModulusDerivativeAtVolume(m, m.Vo), m.Kp);
  }
}

// K = -V dP/dV and K' = dK/dP, against central differences with a step
// smaller than the library's own, under compression and in tension.
TEST_P(EveryModel, ModuliAreTheDerivativesOfThePressure) {
  const EosModel& m = GetParam().model;
  for (double V : {70.0, 85.0, 97.0, 104.0}) {
    SCOPED_TRACE(V);
    const double h = V * 1e-5;
    const double dPdV = (pressureAtVolume(m, V + h) - pressureAtVolume(m, V - h)) / (2 * h);
    EXPECT_RELATIVELY_NEAR(bulkModulusAtVolume(m, V), -V * dPdV, 1e-6);
    const double dK = bulkModulusAtVolume(m, V - h) - bulkModulusAtVolume(m, V + h);
    const double dP = pressureAtVolume(m, V - h) - pressureAtVolume(m, V + h);
    EXPECT_RELATIVELY_NEAR(bulkModulusDerivativeAtVolume(m, V), dK / dP, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(Pressure, EveryModel, testing::ValuesIn(kModels),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Pressure, PressureFallsAsVolumeGrows) {
  for (const ModelCase& c : kModels) {
    SCOPED_TRACE(c.name);
    double previous = pressureAtVolume(c.model, 60.0);
    for (double V = 62.0; V <= 110.0; V += 2.0) {
      const double P = pressureAtVolume(c.model, V);
      EXPECT_LT(P, previous) << "at V = " << V;
      previous = P;
    }
  }
}

// Types outside 1-4 are Murnaghan models for pressure and moduli.
TEST(Pressure, UnknownTypeIsMurnaghan) {
  const EosModel murnaghan{1, 3, 0, 100, 160, 5.5, 0};
  for (int type : {0, 5, -1}) {
    EosModel m = murnaghan;
    m.type = type;
    EXPECT_EQ(pressureAtVolume(m, 80), pressureAtVolume(murnaghan, 80));
    EXPECT_EQ(bulkModulusAtVolume(m, 80), 160 + 5.5 * pressureAtVolume(murnaghan, 80));
    EXPECT_EQ(bulkModulusDerivativeAtVolume(m, 80), 5.5);
  }
}

// With the implied Kpp the fourth-order coefficient vanishes, so a model of
// order 4 carrying it is the model of order 3 to rounding. This holds only
// when the implied value and the pressure use the same single-precision 35/9.
TEST(Pressure, ImpliedKppMakesOrderFourTheLowerOrder) {
  for (int type : {kBirchMurnaghan, kNaturalStrain}) {
    for (int order : {2, 3}) {
      const EosModel lower = implied({type, order, 0, 100, 160, 5.5, 0});
      EosModel fourth = lower;
      fourth.order = 4;
      for (double V : {60.0, 80.0, 110.0}) {
        EXPECT_LT(relativeDifference(pressureAtVolume(fourth, V), pressureAtVolume(lower, V)),
                  1e-13)
            << "type " << type << " order " << order << " V " << V;
      }
    }
  }
}

// The Birch-Murnaghan K' formula against a numerical dK/dP of the model.
TEST(Pressure, BirchKPrimeAgreesWithNumericalDerivative) {
  const EosModel m = implied({2, 3, 0, 100, 160, 5.5, 0});
  const double V = 75;
  const double h = V * 1e-4;
  const double numerical = (bulkModulusAtVolume(m, V - h) - bulkModulusAtVolume(m, V + h)) /
                           (pressureAtVolume(m, V - h) - pressureAtVolume(m, V + h));
  EXPECT_LT(relativeDifference(bulkModulusDerivativeAtVolume(m, V), numerical), 1e-5);
}

TEST(Pressure, BirchOrderTwoKPrimeFallsBelowFourUnderCompression) {
  const EosModel m = implied({2, 2, 0, 100, 160, 0, 0});
  double previous = 4.0;
  for (double V = 98.0; V >= 60.0; V -= 2.0) {
    const double kPrime = bulkModulusDerivativeAtVolume(m, V);
    EXPECT_LT(kPrime, previous) << "at V = " << V;
    previous = kPrime;
  }
}

}  // namespace
}  // namespace eoscore
