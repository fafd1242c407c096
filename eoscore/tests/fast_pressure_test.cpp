// The fast pressures against pressureAtVolume, and their derivatives
// against central differences of pressureAtVolume, for every type and order
// from strong compression to tension.
#include <gtest/gtest.h>

#include <cmath>

#include "eos_test_support.h"
#include "fast_pressure.h"

namespace eoscore {
namespace {

using testing_support::pressureDifferenceInParameter;

struct ModelCase {
  const char* name;
  EosModel model;
};

// Models with ordinary and far-out parameters; implied values applied below.
constexpr ModelCase kModels[] = {
    {"Murnaghan", {kMurnaghan, 3, 0, 46.56, 296.0, 4.2, 0.0}},
    {"MurnaghanSoft", {kMurnaghan, 3, 0, 1200.0, 8.5, 9.5, 0.0}},
    {"Birch2", {kBirchMurnaghan, 2, 0, 46.56, 296.0, 4.0, 0.0}},
    {"Birch3", {kBirchMurnaghan, 3, 0, 162.5, 124.8, 3.97, 0.0}},
    {"Birch3LowKp", {kBirchMurnaghan, 3, 0, 3.2e-5, 1.5, 0.6, 0.0}},
    {"Birch4", {kBirchMurnaghan, 4, 0, 255.5, 248.5, 4.26, -0.027}},
    {"Vinet2", {kVinet, 2, 0, 46.56, 296.0, 1.0, 0.0}},
    {"Vinet3", {kVinet, 3, 0, 255.4, 253.9, 4.01, 0.0}},
    {"Vinet3HighKp", {kVinet, 3, 0, 17.0, 40.0, 11.0, 0.0}},
    {"NaturalStrain2", {kNaturalStrain, 2, 0, 46.56, 296.0, 2.0, 0.0}},
    {"NaturalStrain3", {kNaturalStrain, 3, 0, 46.56, 296.0, 4.4, 0.0}},
    {"NaturalStrain4", {kNaturalStrain, 4, 0, 46.47, 347.9, 0.006, 0.19}},
};

// Volumes as fractions of Vo, from strong compression to tension.
constexpr double kVolumeRatios[] = {0.55, 0.7, 0.85, 0.95, 0.999, 0.9999999, 1.0000001, 1.001, 1.05, 1.15};

class FastPressure : public testing::TestWithParam<ModelCase> {};

// The pressures agree to about 1e-13 of their size; near Vo, where the
// pressure is a small difference, to a few parts in 1e15 of Ko.
TEST_P(FastPressure, AgreesWithPressureAtVolume) {
  EosModel m = GetParam().model;
  applyImpliedValues(m);
  const detail::FastModel f = detail::fastModel(m);
  for (const double ratio : kVolumeRatios) {
    const double V = ratio * m.Vo;
    const double exact = pressureAtVolume(m, V);
    const double fast = detail::fastPressure(f, detail::volumeTerms(V));
    EXPECT_NEAR(fast, exact, 1e-13 * std::fabs(exact) + 1e-14 * m.Ko) << "V/Vo " << ratio;
  }
}

// The derivatives in every parameter, with those of parameters the pressure
// does not read exactly 0.
TEST_P(FastPressure, DerivativesAgreeWithCentralDifferences) {
  EosModel m = GetParam().model;
  applyImpliedValues(m);
  const detail::FastModel f = detail::fastModel(m);
  const double scales[4] = {m.Ko / m.Vo, 1.0, m.Ko, m.Ko * m.Ko};
  for (const double ratio : kVolumeRatios) {
    const double V = ratio * m.Vo;
    double d[4];
    detail::fastPressure(f, detail::volumeTerms(V), d);
    for (int k = 0; k < 4; ++k) {
      const bool reads = k < 2 || (k == 2 && (m.order >= 3 || m.type == kMurnaghan || m.type == kVinet)) ||
                         (k == 3 && m.order == 4 && m.type != kMurnaghan && m.type != kVinet);
      if (!reads) {
        EXPECT_EQ(d[k], 0.0) << "parameter " << k << " V/Vo " << ratio;
        continue;
      }
      const double difference = pressureDifferenceInParameter(m, k, V);
      EXPECT_NEAR(d[k], difference, 1e-6 * std::fabs(difference) + 1e-9 * scales[k])
          << "parameter " << k << " V/Vo " << ratio;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, FastPressure, testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FastPressure, InverseCubeRootToTheLastBitsOverTheWholeRange) {
  for (const double V : {1e-300, 3e-200, 1e-150, 2.5e-7, 0.3, 1.0, 46.56, 1234.5, 7e150, 5e250}) {
    EXPECT_RELATIVELY_NEAR(detail::inverseCubeRoot(V), 1.0 / std::cbrt(V), 4e-16) << V;
  }
}

}  // namespace
}  // namespace eoscore
