// The double-precision isothermal EoS against 60-digit mpmath values of the
// textbook formulas (isotherm_reference.py), and its domains and failures.
#include "eoscore/isotherm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "eos_test_support.h"

namespace eos {
namespace {

using eoscore::testing_support::relativelyNear;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ReferenceRow {
  EosType type;
  int order;
  double Vo, Ko, Kp, Kpp, V;
  double P, K, Kprime, f, Pd, F, Vsolved, integral, Fmodel, dVo, dKo, dKp, dKpp;
};

const ReferenceRow kReference[] = {
#include "isotherm_reference.inc"
};

// Tolerances, relative to the 60-digit values.
constexpr double kTight = 1e-14;
// P and f within 2 % of Vo, and F near f = 0, are small differences.
constexpr double kSmallDifference = 1e-13;
constexpr double kModulusDerivative = 1e-12;
// Far below the physical range (V/Vo < 1/2, down to 1e-9) a value is as
// sensitive to the last bit of ln(Vo/V) as |Kp ln(Vo/V)| times: a few 1e-15.
constexpr double kStrongCompression = 1e-13;
constexpr double kVolumeIntegral = 1e-12;

Isotherm modelOf(const ReferenceRow& r) { return {r.type, r.order, false, {r.Vo, r.Ko, r.Kp, r.Kpp}}; }

::testing::AssertionResult matches(double got, double want, double tolerance) {
  if (std::isnan(want)) {
    if (std::isnan(got)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " where NaN was expected";
  }
  return relativelyNear(got, want, tolerance);
}

std::string rowName(const ReferenceRow& r) {
  const char* names[] = {"Murnaghan", "BirchMurnaghan", "Vinet", "NaturalStrain"};
  return std::string(names[static_cast<int>(r.type)]) + std::to_string(r.order) + " Kp=" + std::to_string(r.Kp) +
         " V/Vo=" + std::to_string(r.V / r.Vo);
}

TEST(IsothermReference, EveryTypeAndOrderAgreesWithHighPrecision) {
  for (const ReferenceRow& r : kReference) {
    SCOPED_TRACE(rowName(r));
    const Isotherm m = modelOf(r);
    const bool nearVo = std::fabs(r.V / r.Vo - 1.0) < 0.02;
    const double small = nearVo ? kSmallDifference : r.V < 0.5 * r.Vo ? kStrongCompression : kTight;
    const double tight = r.V < 0.5 * r.Vo ? kStrongCompression : kTight;
    EXPECT_TRUE(matches(pressure(m, r.V), r.P, small)) << "P";
    EXPECT_TRUE(matches(bulkModulus(m, r.V), r.K, tight)) << "K";
    EXPECT_TRUE(matches(bulkModulusDerivative(m, r.V), r.Kprime, kModulusDerivative)) << "K'";
    EXPECT_TRUE(matches(strain(m, r.V), r.f, small)) << "f";
    EXPECT_TRUE(matches(normalisedPressureOf(r.type, r.Vo, r.V, r.Pd), r.F, small)) << "F of the point";
    EXPECT_TRUE(matches(normalisedPressure(m, r.f), r.Fmodel, small)) << "F(f)";

    const std::optional<double> V = volumeAtPressure(m, r.Pd);
    ASSERT_TRUE(V.has_value());
    EXPECT_TRUE(matches(*V, r.Vsolved, tight)) << "V(P)";
    const std::optional<double> integral = volumeIntegral(m, r.Pd);
    ASSERT_TRUE(integral.has_value());
    EXPECT_TRUE(matches(*integral, r.integral, kVolumeIntegral)) << "integral of V dP";

    const PressureTerms t = pressureTerms(m, r.V);
    EXPECT_TRUE(matches(t.P, r.P, small)) << "terms P";
    EXPECT_TRUE(matches(t.dPdV, -r.K / r.V, tight)) << "dP/dV";
    EXPECT_TRUE(matches(t.dP.Vo, r.dVo, tight)) << "dP/dVo";
    EXPECT_TRUE(matches(t.dP.Ko, r.dKo, small)) << "dP/dKo";
    EXPECT_TRUE(matches(t.dP.Kp, r.dKp, small)) << "dP/dKp";
    EXPECT_TRUE(matches(t.dP.Kpp, r.dKpp, small)) << "dP/dKpp";
  }
}

// At Vo every model has P = 0, K = Ko and K' = Kp (the implied one at
// order 2), its volume at P = 0 is Vo to the bit, and the integral is 0.
TEST(IsothermAtVo, TakesTheReferenceValues) {
  struct Case {
    Isotherm m;
    double Kprime;
  };
  const Case cases[] = {
      {{EosType::Murnaghan, 3, false, {10, 50, 6.5, 0}}, 6.5},
      {{EosType::BirchMurnaghan, 2, false, {10, 50, 0, 0}}, 4.0},
      {{EosType::BirchMurnaghan, 4, false, {10, 50, 6.5, -0.2}}, 6.5},
      {{EosType::Vinet, 2, false, {10, 50, 0, 0}}, 1.0},
      {{EosType::Vinet, 3, false, {10, 50, 6.5, 0}}, 6.5},
      {{EosType::NaturalStrain, 2, false, {10, 50, 0, 0}}, 2.0},
      {{EosType::NaturalStrain, 4, false, {10, 50, 6.5, -0.2}}, 6.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.m.type) * 10 + c.m.order);
    EXPECT_EQ(pressure(c.m, 10.0), 0.0);
    EXPECT_EQ(bulkModulus(c.m, 10.0), 50.0);
    EXPECT_DOUBLE_EQ(bulkModulusDerivative(c.m, 10.0), c.Kprime);
    EXPECT_EQ(volumeAtPressure(c.m, 0.0), 10.0);
    EXPECT_EQ(volumeIntegral(c.m, 0.0), 0.0);
  }
}

// The implied Kpp is the one that makes the fourth-order term vanish: a
// fourth-order model given it is the third-order model.
TEST(IsothermImplied, FourthOrderWithTheImpliedKppIsTheThirdOrder) {
  for (EosType type : {EosType::BirchMurnaghan, EosType::NaturalStrain}) {
    Isotherm third{type, 3, false, {100, 160, 5.5, 0}};
    applyImpliedValues(third);
    Isotherm fourth = third;
    fourth.order = 4;
    for (double V : {60.0, 90.0, 110.0}) {
      EXPECT_TRUE(relativelyNear(pressure(fourth, V), pressure(third, V), 1e-15));
      EXPECT_TRUE(relativelyNear(bulkModulusDerivative(fourth, V), bulkModulusDerivative(third, V), 1e-15));
    }
  }
}

TEST(IsothermImplied, ValuesAndMasksOfEachOrder) {
  struct Case {
    EosType type;
    int order;
    double Kp, Kpp;  // after applyImpliedValues from Ko = 160, Kp = 5.5, Kpp = -0.05
    ParamMask implied;
  };
  const Case cases[] = {
      {EosType::Murnaghan, 3, 5.5, 0.0, {Param::Kpp}},
      {EosType::BirchMurnaghan, 2, 4.0, -(35.0 / 9.0) / 160.0, {Param::Kp, Param::Kpp}},
      {EosType::BirchMurnaghan, 3, 5.5, -(2.5 * 1.5 + 35.0 / 9.0) / 160.0, {Param::Kpp}},
      {EosType::BirchMurnaghan, 4, 5.5, -0.05, {}},
      {EosType::Vinet, 2, 1.0, -(0.25 + 0.5 - 19.0 / 36.0) / 160.0, {Param::Kp, Param::Kpp}},
      {EosType::Vinet, 3, 5.5, -(2.75 * 2.75 + 2.75 - 19.0 / 36.0) / 160.0, {Param::Kpp}},
      {EosType::NaturalStrain, 2, 2.0, -1.0 / 160.0, {Param::Kp, Param::Kpp}},
      {EosType::NaturalStrain, 3, 5.5, -(3.5 * 3.5 + 3.5 + 1.0) / 160.0, {Param::Kpp}},
      {EosType::NaturalStrain, 4, 5.5, -0.05, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.order);
    Isotherm m{c.type, c.order, false, {100, 160, 5.5, -0.05}};
    applyImpliedValues(m);
    EXPECT_EQ(m.p.Vo, 100.0);
    EXPECT_EQ(m.p.Ko, 160.0);
    EXPECT_EQ(m.p.Kp, c.Kp);
    EXPECT_DOUBLE_EQ(m.p.Kpp, c.Kpp);
    EXPECT_EQ(impliedParameters(m), c.implied);
    EXPECT_TRUE(isUsable(m));
  }
}

// What no function computes on: every function says so rather than giving a
// number.
TEST(IsothermDomain, UnusableModelsAndVolumesGiveNoValue) {
  const Isotherm good{EosType::BirchMurnaghan, 3, false, {100, 160, 5.5, 0}};
  Isotherm bad[6] = {good, good, good, good, good, good};
  bad[0].p.Vo = 0.0;
  bad[1].p.Ko = -1.0;
  bad[2].p.Kp = kNaN;
  bad[3].p.Kpp = std::numeric_limits<double>::infinity();
  bad[4].order = 5;
  bad[5].type = EosType::Vinet;
  bad[5].order = 4;
  for (const Isotherm& m : bad) {
    EXPECT_FALSE(isUsable(m));
    EXPECT_TRUE(std::isnan(pressure(m, 90.0)));
    EXPECT_TRUE(std::isnan(bulkModulus(m, 90.0)));
    EXPECT_TRUE(std::isnan(pressureTerms(m, 90.0).dP.Ko));
    EXPECT_TRUE(std::isnan(strain(m, 90.0)));
    EXPECT_TRUE(std::isnan(normalisedPressure(m, 0.01)));
    EXPECT_FALSE(volumeAtPressure(m, 1.0).has_value());
    EXPECT_FALSE(volumeIntegral(m, 1.0).has_value());
  }
  for (double V : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(std::isnan(pressure(good, V)));
    EXPECT_TRUE(std::isnan(bulkModulusDerivative(good, V)));
  }
  EXPECT_FALSE(volumeAtPressure(good, kNaN).has_value());
  EXPECT_FALSE(volumeAtPressure(good, std::numeric_limits<double>::infinity()).has_value());
  const Isotherm murnaghan{EosType::Murnaghan, 3, false, {100, 160, 5.5, 0}};
  EXPECT_TRUE(std::isnan(strain(murnaghan, 90.0)));
  EXPECT_TRUE(std::isnan(normalisedPressureOf(EosType::Murnaghan, 100.0, 90.0, 10.0)));
  EXPECT_TRUE(std::isnan(normalisedPressureOf(EosType::BirchMurnaghan, 100.0, 100.0, 0.0)));
}

// The branch through Vo ends where K reaches 0: a third-order
// Birch-Murnaghan model with Kp = 2 has a pressure maximum under compression,
// and every model here a minimum under tension; beyond them no volume.
TEST(IsothermVolumeAtPressure, SaysWhenNoVolumeHasThePressure) {
  const Isotherm soft{EosType::BirchMurnaghan, 3, false, {100, 160, 2.0, 0}};
  // The maximum of P on the branch, by a fine scan.
  double maximum = 0.0, atMaximum = 100.0;
  for (double V = 100.0; V > 20.0; V -= 0.001) {
    if (pressure(soft, V) > maximum) maximum = pressure(soft, V), atMaximum = V;
  }
  ASSERT_GT(bulkModulus(soft, 20.0), -1e300);  // the scan passed the maximum
  const std::optional<double> below = volumeAtPressure(soft, 0.999 * maximum);
  ASSERT_TRUE(below.has_value());
  EXPECT_GT(*below, atMaximum);
  EXPECT_TRUE(relativelyNear(pressure(soft, *below), 0.999 * maximum, 1e-14));
  EXPECT_FALSE(volumeAtPressure(soft, 1.001 * maximum).has_value());

  const Isotherm models[] = {soft,
                             {EosType::Vinet, 3, false, {100, 160, 5.5, 0}},
                             {EosType::NaturalStrain, 3, false, {100, 160, 5.5, 0}}};
  for (const Isotherm& m : models) {
    double minimum = 0.0;
    for (double V = 100.0; V < 400.0; V += 0.01) minimum = std::fmin(minimum, pressure(m, V));
    EXPECT_TRUE(volumeAtPressure(m, 0.999 * minimum).has_value());
    EXPECT_FALSE(volumeAtPressure(m, 1.001 * minimum).has_value());
  }
  const Isotherm murnaghan{EosType::Murnaghan, 3, false, {100, 160, 4.0, 0}};
  EXPECT_TRUE(volumeAtPressure(murnaghan, -39.9).has_value());
  EXPECT_FALSE(volumeAtPressure(murnaghan, -40.0).has_value());
  EXPECT_FALSE(volumeIntegral(murnaghan, -40.0).has_value());
}

// volumeAtStrain undoes strain, and says where a strain has no volume.
TEST(IsothermStrain, VolumeAtStrainIsTheInverse) {
  for (EosType type : {EosType::BirchMurnaghan, EosType::Vinet, EosType::NaturalStrain}) {
    const Isotherm m{type, 3, false, {100, 160, 5.5, 0}};
    for (double V : {55.0, 99.9, 100.0, 115.0}) {
      EXPECT_TRUE(relativelyNear(volumeAtStrain(m, strain(m, V)), V, 1e-15)) << static_cast<int>(type) << " " << V;
    }
  }
  EXPECT_TRUE(std::isnan(volumeAtStrain({EosType::BirchMurnaghan, 3, false, {100, 160, 5.5, 0}}, -0.5)));
  EXPECT_TRUE(std::isnan(volumeAtStrain({EosType::Vinet, 3, false, {100, 160, 5.5, 0}}, 0.0)));
  EXPECT_TRUE(std::isnan(volumeAtStrain({EosType::Murnaghan, 3, false, {100, 160, 5.5, 0}}, 0.01)));
}

// Murnaghan with Kp = 0 is the constant modulus Ko: P = Ko ln(Vo/V), and the
// integral of V dP = Vo e^(-P/Ko) dP is Vo Ko (1 - e^(-P/Ko)).
TEST(IsothermMurnaghan, ConstantModulusLimit) {
  const Isotherm m{EosType::Murnaghan, 3, false, {100, 160, 0.0, 0}};
  EXPECT_DOUBLE_EQ(pressure(m, 80.0), 160.0 * std::log(100.0 / 80.0));
  EXPECT_DOUBLE_EQ(bulkModulus(m, 80.0), 160.0);
  EXPECT_DOUBLE_EQ(*volumeAtPressure(m, 10.0), 100.0 * std::exp(-10.0 / 160.0));
  EXPECT_DOUBLE_EQ(*volumeIntegral(m, 10.0), -100.0 * 160.0 * std::expm1(-10.0 / 160.0));
  // dP/dKp at Kp = 0 is Ko L^2 / 2.
  const double L = std::log(100.0 / 80.0);
  EXPECT_DOUBLE_EQ(pressureTerms(m, 80.0).dP.Kp, 160.0 * L * L / 2.0);
}

TEST(ParamMask, SetsCountsAndPositions) {
  ParamMask m{Param::Ko, Param::Kpp};
  EXPECT_EQ(m.count(), 2);
  EXPECT_TRUE(m.test(Param::Ko));
  EXPECT_FALSE(m.test(Param::Vo));
  EXPECT_EQ(m.position(Param::Kpp), 1);
  EXPECT_EQ(m.position(Param::Kp), -1);
  m.set(Param::Vo).reset(Param::Kpp);
  EXPECT_EQ(m, ParamMask::firstSlots(2));
  EXPECT_EQ(~m, (ParamMask{Param::Kp, Param::Kpp}));
  EXPECT_TRUE(ParamMask::allSlots().all());
  EXPECT_TRUE(ParamMask().none());
  Parameters p{1, 2, 3, 4};
  p[Param::Kp] = 7;
  EXPECT_EQ(p.Kp, 7.0);
  EXPECT_EQ(static_cast<const Parameters&>(p)[Param::Kpp], 4.0);
}

}  // namespace
}  // namespace eos
