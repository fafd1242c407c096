// Pressure derivatives in the parameters, the packed row, and the
// cell-edge/volume conversion.
#include <gtest/gtest.h>

#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"

namespace eoscore {
namespace {

using testing_support::kDifferenceTolerance;
using testing_support::pressureDifferenceInParameter;
using testing_support::relativeDifference;

EosModel implied(EosModel m) {
  applyImpliedValues(m);
  return m;
}

struct DerivativeCase {
  const char* name;
  EosModel model;
  // Parameters whose formula is that of a parameter the order implies, never
  // refined, and so not the derivative of this model's pressure.
  bool implied[4];
};

const DerivativeCase kDerivatives[] = {
    {"Murnaghan", {1, 3, 0, 100, 160, 5.5, -0.05}, {}},
    {"BirchOrder2", implied({2, 2, 0, 100, 160, 0, 0}), {false, false, true, false}},
    {"BirchOrder3", implied({2, 3, 0, 100, 160, 5.5, 0}), {}},
    {"BirchOrder4", {2, 4, 0, 100, 160, 5.5, -0.05}, {}},
    {"VinetOrder2", implied({3, 2, 0, 100, 160, 0, 0}), {}},
    {"VinetOrder3", implied({3, 3, 0, 100, 160, 5.5, 0}), {}},
    {"NaturalOrder2", implied({4, 2, 0, 100, 160, 0, 0}), {false, false, true, true}},
    {"NaturalOrder3", implied({4, 3, 0, 100, 160, 5.5, 0}), {false, false, false, true}},
    {"NaturalOrder4", {4, 4, 0, 100, 160, 5.5, -0.05}, {}},
    {"UnknownType", {6, 4, 0, 100, 160, 5.5, -0.05}, {}},
};

class ParameterDerivatives : public testing::TestWithParam<DerivativeCase> {};

// Each derivative against a central difference of the pressure in that
// parameter (relative step 1e-6), under compression and in tension. A
// derivative that is 0 must be exactly 0 (Kpp of Murnaghan and Vinet, and of
// Birch-Murnaghan below order 4).
TEST_P(ParameterDerivatives, AgreeWithCentralDifferences) {
  const DerivativeCase& c = GetParam();
  const int none[4] = {0, 0, 0, 0};
  for (double V : {62.0, 80.0, 97.0, 108.0}) {
    double d[4];
    double row[4] = {-1, -1, -1, -1};
    pressureDerivatives(c.model, none, V, d, row);
    for (int k = 0; k < 4; ++k) {
      if (c.implied[k]) continue;
      SCOPED_TRACE(testing::Message() << "V " << V << " parameter " << k);
      const double numerical = pressureDifferenceInParameter(c.model, k, V);
      if (numerical == 0.0) {
        EXPECT_EQ(d[k], 0.0);
      } else {
        EXPECT_LT(relativeDifference(d[k], numerical), kDifferenceTolerance)
            << d[k] << " against " << numerical;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Derivatives, ParameterDerivatives, testing::ValuesIn(kDerivatives),
                         [](const auto& i) { return std::string(i.param.name); });

struct PackingCase {
  const char* name;
  int refine[4];
  double wantRow[4];
};

// Derivatives stand in for themselves as 10, 20, 30, 40; -1 marks a position
// the call must leave alone.
const PackingCase kPacking[] = {
    {"VoAndKp", {1, 0, 1, 0}, {10, 30, -1, -1}},
    {"All", {1, 1, 1, 1}, {10, 20, 30, 40}},
    {"KppOnly", {0, 0, 0, 1}, {40, -1, -1, -1}},
    {"OnlyFlagOneRefines", {2, -1, 1, 1}, {30, 40, -1, -1}},
    {"None", {0, 0, 0, 0}, {-1, -1, -1, -1}},
};

class Packing : public testing::TestWithParam<PackingCase> {};

TEST_P(Packing, RefinedDerivativesInParameterOrder) {
  const PackingCase& c = GetParam();
  const EosModel m{4, 4, 0, 100, 160, 5.5, -0.05};
  double d[4];
  double all[4];
  const int refineAll[4] = {1, 1, 1, 1};
  pressureDerivatives(m, refineAll, 80, d, all);
  double row[4] = {-1, -1, -1, -1};
  pressureDerivatives(m, c.refine, 80, d, row);
  for (int i = 0; i < 4; ++i) {
    const double want = c.wantRow[i] < 0 ? -1.0 : all[static_cast<int>(c.wantRow[i]) / 10 - 1];
    EXPECT_EQ(row[i], want) << "position " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Derivatives, Packing, testing::ValuesIn(kPacking),
                         [](const auto& i) { return std::string(i.param.name); });

struct LinearCase {
  const char* name;
  double value;
  double esd;
  bool toVolume;
  double want;
  double wantEsd;
};

const LinearCase kLinear[] = {
    {"EdgeToVolume", 4, 0.01, true, 64, 0.48},
    {"VolumeToEdgeWithSinglePrecisionCubeRoot", 64, 0.48, false, 4, 0.01},
    {"VolumeAtThresholdHasNoEdge", 9.999999747378752e-06, 0.5, false, 0, 0},
    {"TinyVolumeHasNoEdge", 1e-6, 0.5, false, 0, 0},
};

class LinearValue : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearValue, Converts) {
  const LinearCase& c = GetParam();
  double out = -1;
  double outEsd = -1;
  convertLinearValue(c.value, c.esd, c.toVolume, out, outEsd);
  // The cube root's exponent is 1/3 held in single precision: about 1e-7.
  EXPECT_RELATIVELY_NEAR(out, c.want, 1e-7);
  EXPECT_RELATIVELY_NEAR(outEsd, c.wantEsd, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Derivatives, LinearValue, testing::ValuesIn(kLinear),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace eoscore
