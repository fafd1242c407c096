// Pressure standards and optical gauges: each thermal law and gauge form
// against its formula evaluated at 40 digits (tests/reference/
// standards_reference.py: Debye energy by quadrature, theta by the integral
// of gamma), the analytic slopes against central differences, the volume
// and line inverses as round trips, volume bases and reflection rules.
#include "eoscore/gauges.h"
#include "eoscore/standards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eoscore/debye.h"

namespace {

using eos::GammaLaw;
using eos::PressureStandard;
using eos::StandardIsotherm;
using eos::ThermalForm;

// Fills the fields that the Debye cases share. The constants of one gamma law alone (q, a and b,
// q0 and q1, and so on) keep their defaults, so a caller sets them on the returned standard before
// using it. Eight of the arguments are neighbouring doubles, and swapped ones would still compile.
PressureStandard mgdStandard(StandardIsotherm iso, double V0, double K0, double Kp, double Z, double n, double Tref,
                             GammaLaw law, double theta0, double gamma0) {
  PressureStandard s;
  s.isotherm = iso;
  s.V0 = V0;
  s.K0 = K0;
  s.Kp = Kp;
  s.Z = Z;
  s.n = n;
  s.Tref = Tref;
  s.thermal.form = ThermalForm::Mgd;
  s.thermal.law = law;
  s.thermal.theta0 = theta0;
  s.thermal.gamma0 = gamma0;
  return s;
}

// One standard with the state at which its pressure is known. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct LawCase {
  std::string name;
  PressureStandard s;
  double V, T, P;  // P at 40 digits
};

// Each change of law starts from a fresh mgdStandard, so the constants of the previous law do not
// leak into the next. The Fei case has to stay first: other tests take lawCases()[0] and rely on
// its V0 of 67.85 and its Vinet isotherm.
std::vector<LawCase> lawCases() {
  using enum StandardIsotherm;
  std::vector<LawCase> c;
  PressureStandard s = mgdStandard(Vinet, 67.85, 167, 6, 4, 1, 300, GammaLaw::Fei, 170, 2.97);
  s.thermal.q = 0.6;
  c.push_back({"Fei", s, 55.0, 2000, 77.986009038458730971});
  s = mgdStandard(BirchMurnaghan3, 67.847, 166.65, 5.4833, 4, 1, 300, GammaLaw::PowerLaw, 170, 2.95);
  s.thermal.q = 1.7;
  c.push_back({"PowerLaw", s, 50.0, 3000, 132.98380220603177017});
  s = mgdStandard(Vinet, 74.698, 160.63, 4.367, 4, 2, 300, GammaLaw::Tange, 761, 1.442);
  s.thermal.a = 0.138;
  s.thermal.b = 5.4;
  c.push_back({"Tange", s, 52.0, 2500, 140.25814407886932196});
  // The same standard as the Tange case, now at V/V0 = 80/74.698 = 1.071. In expansion the
  // isotherm is in tension, and the total stays negative even at 1500.
  c.push_back({"Expanded", s, 80.0, 1500, -2.231630898375550562});
  s = mgdStandard(BirchMurnaghan3, 74.71, 160.2, 3.99, 4, 2, 300, GammaLaw::Speziale, 773, 1.524);
  s.thermal.q0 = 1.65;
  s.thermal.q1 = 11.8;
  c.push_back({"Speziale", s, 58.0, 1800, 77.636209006035337493});
  s = mgdStandard(Vinet, 60.38, 277.3, 5.12, 4, 1, 298.15, GammaLaw::Altshuler, 220, 2.82);
  s.thermal.gammaInf = 1.83;
  s.thermal.beta = 8.11;
  s.thermal.a0 = -166.9e-6;
  s.thermal.m = 4.32;
  s.thermal.e0 = 260e-6;
  s.thermal.g = 2.4;
  c.push_back({"Altshuler", s, 48.0, 2200, 126.16102515873572857});
  // T lies below Tref here, so the thermal term, a difference of energies between T and Tref, is
  // negative and lowers the pressure of the isotherm.
  s = mgdStandard(Vinet, 88.967, 1.16, 8.23, 4, 1, 300, GammaLaw::Fei, 75.1, 2.05);
  s.thermal.q = 0.6;
  c.push_back({"BelowTref", s, 40.0, 100, 16.549727724271765012});
  return c;
}

class ThermalLaw : public testing::TestWithParam<LawCase> {};

TEST_P(ThermalLaw, AgreesWithHighPrecisionFormula) {
  const LawCase& c = GetParam();
  // The bound is relative above a pressure of 1 and absolute below it: about 1.4e-11 for the Tange
  // case at 140.
  EXPECT_NEAR(eos::standardPressure(c.s, c.V, c.T).P, c.P, 1e-13 * std::max(1.0, std::abs(c.P)));
}

// Central differences in V and T, steps near the optimum for a smooth function.
TEST_P(ThermalLaw, SlopesAgreeWithCentralDifferences) {
  const LawCase& c = GetParam();
  const eos::StandardPressure p = eos::standardPressure(c.s, c.V, c.T);
  const double hV = 1e-5 * c.V, hT = 1e-5 * c.T;
  const double dV = (eos::standardPressure(c.s, c.V + hV, c.T).P - eos::standardPressure(c.s, c.V - hV, c.T).P) / (2 * hV);
  const double dT = (eos::standardPressure(c.s, c.V, c.T + hT).P - eos::standardPressure(c.s, c.V, c.T - hT).P) / (2 * hT);
  EXPECT_NEAR(p.dPdV, dV, 1e-7 * std::abs(dV));
  EXPECT_NEAR(p.dPdT, dT, 1e-7 * std::abs(dT));
}

TEST_P(ThermalLaw, VolumeAtPressureRoundTrips) {
  const LawCase& c = GetParam();
  // The pressure comes from the library and not from the reference value, so an error in the
  // forward formula does not show up here as an error of the inverse.
  const double P = eos::standardPressure(c.s, c.V, c.T).P;
  const std::optional<double> V = eos::standardVolume(c.s, P, c.T);
  ASSERT_TRUE(V.has_value());
  EXPECT_NEAR(*V, c.V, 1e-14 * c.V);
}

INSTANTIATE_TEST_SUITE_P(Standards, ThermalLaw, testing::ValuesIn(lawCases()),
                         [](const auto& i) { return i.param.name; });

TEST(ThermalLaw, IsothermAtTrefAndLinearForms) {
  PressureStandard s = lawCases()[0].s;
  // At Tref the thermal term vanishes: the Vinet isotherm, and P(V0) = 0 exactly.
  EXPECT_EQ(eos::standardPressure(s, s.V0, s.Tref).P, 0.0);
  EXPECT_NEAR(eos::standardPressure(s, 55.0, 300).P, 64.672745100862958007, 1e-13);  // mpmath Vinet
  // Anderson: [alphaK + dKdT ln(V0/V)] (T - Tref) on the isotherm.
  s.thermal = {};
  s.thermal.form = ThermalForm::Anderson;
  s.thermal.alphaK = 0.00714;
  s.thermal.dKdT = -0.0115;
  const double iso = eos::standardPressure(s, 55.0, 300).P;
  // With ln(67.85/55) = 0.20997 the bracket is 0.00714 - 0.0115 * 0.20997 = 0.004725, so 1000
  // degrees above Tref add about 4.725 to the pressure.
  EXPECT_NEAR(eos::standardPressure(s, 55.0, 1300).P - iso, (0.00714 - 0.0115 * std::log(67.85 / 55.0)) * 1000, 1e-12);
  const eos::StandardPressure a = eos::standardPressure(s, 55.0, 1300);
  const double h = 1e-4;
  // The logarithm makes the thermal term depend on volume: it adds -dKdT (T - Tref)/V = 0.0115 *
  // 1000/55 = 0.209 to the slope, so a dPdV of the isotherm alone would miss this bound by far.
  EXPECT_NEAR(a.dPdV, (eos::standardPressure(s, 55 + h, 1300).P - eos::standardPressure(s, 55 - h, 1300).P) / (2 * h),
              1e-7);
}

// The thermal form keeps its default, which leaves the standard valid at Tref only. Even 2 degrees
// away it gives NaN or no volume, and not the value of the isotherm at Tref.
TEST(ThermalLaw, IsothermOnlyStandardRefusesOtherTemperatures) {
  PressureStandard s;
  s.V0 = 67.848;
  s.K0 = 167;
  s.Kp = 6;
  s.Tref = 298;
  EXPECT_TRUE(eos::acceptsTemperature(s, 298));
  EXPECT_FALSE(eos::acceptsTemperature(s, 300));
  EXPECT_TRUE(std::isnan(eos::standardPressure(s, 60, 300).P));
  EXPECT_FALSE(eos::standardVolume(s, 10, 1500).has_value());
  EXPECT_EQ(eos::standardPressure(s, 60, 298).dPdT, 0.0);
}

TEST(ThermalLaw, NoVolumeBeyondTheBranch) {
  PressureStandard s = lawCases()[0].s;
  // Tension just above the isotherm's pressure minimum still has its volume,
  // even where the bracket's step passes the minimum.
  double Vmin = s.V0, Pmin = 0.0;
  // Finds the minimum by sampling. Near a minimum the error goes with the square of the step, so a
  // step of 1e-4 V0 places Pmin far closer than the 0.1% margins used below.
  for (double V = s.V0; V < 2 * s.V0; V += 1e-4 * s.V0) {
    const double P = eos::standardPressure(s, V, 300).P;
    if (P < Pmin) Pmin = P, Vmin = V;
  }
  // Pmin is negative, so 0.999 Pmin is slightly less tension than the minimum. Two volumes have
  // that pressure, one on each side of Vmin; the one wanted is the smaller, on the branch through
  // V0.
  const std::optional<double> near = eos::standardVolume(s, 0.999 * Pmin, 300);
  ASSERT_TRUE(near.has_value());
  EXPECT_LT(*near, Vmin);
  EXPECT_NEAR(eos::standardPressure(s, *near, 300).P, 0.999 * Pmin, 1e-12 * std::abs(Pmin));
  // Slightly more tension than the minimum, which no volume reaches.
  EXPECT_FALSE(eos::standardVolume(s, 1.001 * Pmin, 300).has_value());
  // The Vinet isotherm's pressure minimum lies near -13 GPa here.
  EXPECT_FALSE(eos::standardVolume(s, -100.0, 300).has_value());
  EXPECT_FALSE(eos::standardVolume(s, std::nan(""), 300).has_value());
  EXPECT_TRUE(std::isnan(eos::standardPressure(s, -1.0, 300).P));
  EXPECT_TRUE(std::isnan(eos::standardPressure(s, 60.0, 0.0).P));
}

// The integrated laws are theta = theta0 exp(-integral of gamma dln x): their
// dln(theta)/dx is -gamma/x, and Fei's printed law is not of that kind.
TEST(GammaTheta, SlopesOfEveryLaw) {
  for (const LawCase& c : lawCases()) {
    const eos::ThermalParameters& t = c.s.thermal;
    const double x = 0.8, h = 1e-6;
    const eos::GammaTheta g = eos::gammaTheta(t, x);
    const double dGamma = (eos::gammaTheta(t, x + h).gamma - eos::gammaTheta(t, x - h).gamma) / (2 * h);
    const double dLnTheta =
        (std::log(eos::gammaTheta(t, x + h).theta) - std::log(eos::gammaTheta(t, x - h).theta)) / (2 * h);
    // Both slopes are held against differences of the gamma and theta that the function itself
    // returns, not against -gamma/x, so the check covers Fei's law as well.
    EXPECT_NEAR(g.dGammaDx, dGamma, 1e-8 * std::abs(dGamma)) << c.name;
    EXPECT_NEAR(g.dLnThetaDx, dLnTheta, 1e-8 * std::abs(dLnTheta)) << c.name;
    EXPECT_DOUBLE_EQ(eos::gammaTheta(t, 1.0).theta, t.theta0) << c.name;
  }
}

TEST(DebyeEnergyTerms, DerivativesAgreeWithDifferencesAcrossTheSeriesSwitch) {
  // theta/T runs from 10 down to 0.003, with T = 2999 placing it just above 0.1.
  for (double T : {30.0, 100.0, 300.0, 2999.0, 1e5}) {
    const double theta = 300.0, n = 2.0;
    const eos::DebyeEnergyTerms d = eos::debyeThermalEnergyTerms(n, T, theta);
    EXPECT_DOUBLE_EQ(d.E, eos::debyeThermalEnergy(n, T, theta));
    const double hT = 1e-5 * T, hq = 1e-5 * theta;
    const double dT = (eos::debyeThermalEnergy(n, T + hT, theta) - eos::debyeThermalEnergy(n, T - hT, theta)) / (2 * hT);
    const double dq = (eos::debyeThermalEnergy(n, T, theta + hq) - eos::debyeThermalEnergy(n, T, theta - hq)) / (2 * hq);
    EXPECT_NEAR(d.dEdT, dT, 1e-8 * std::abs(dT)) << T;
    // The bound is looser than the one for T. At high T the energy is nearly 3 n R T, which does
    // not depend on theta, so the difference in theta cancels most of its digits.
    EXPECT_NEAR(d.dEdTheta, dq, 1e-7 * std::abs(dq) + 1e-12) << T;
  }
  // Classical limit: the heat capacity 3 n R (1 - x^2/20), x = theta/T.
  const double x = 300.0 / 1e7;
  EXPECT_NEAR(eos::debyeThermalEnergyTerms(1.0, 1e7, 300.0).dEdT, 3 * eos::kGasConstant * (1 - x * x / 20), 1e-13);
}

TEST(VolumeBasis, ConversionsOfEachUnit) {
  PressureStandard s;
  s.Z = 1;
  s.n = 2;  // a CsCl-type cell of one NaCl
  // Z n = 2 atoms per cell, hence 20 * 2 = 40.
  EXPECT_DOUBLE_EQ(eos::volumeToCell(s, 20.0, eos::VolumeUnit::A3PerAtom), 40.0);
  s.Z = 2;
  s.n = 1;  // hcp Re: 8.8726 cm^3/mol is 29.4666 A^3 per 2-atom cell
  // Volumes per mole count formula units, so only Z enters: 8.8726 * 2 / 0.602214 = 29.4666. The
  // bound is half a unit of the last digit given.
  EXPECT_NEAR(eos::volumeToCell(s, 8.8726, eos::VolumeUnit::Cm3PerMol), 29.4666, 5e-5);
  s.Z = 4;  // Pt: 101.9 bohr^3 per atom is 60.4001 A^3 per cell
  EXPECT_NEAR(eos::volumeToCell(s, 101.9, eos::VolumeUnit::Bohr3PerAtom), 60.4001, 5e-5);
  // Runs with the Z = 4 and n = 1 left by the Pt case.
  for (auto u : {eos::VolumeUnit::A3PerCell, eos::VolumeUnit::A3PerAtom, eos::VolumeUnit::Cm3PerMol,
                 eos::VolumeUnit::Bohr3PerAtom})
    EXPECT_DOUBLE_EQ(eos::volumeFromCell(s, eos::volumeToCell(s, 17.3, u), u), 17.3);
}

TEST(Reflections, RulesOfEachStructure) {
  using enum eos::Lattice;
  struct Case {
    eos::Lattice l;
    int h, k, lh;
    bool allowed;
  };
  // Fcc and B1 want indices all odd or all even, Bcc an even sum, and B2 takes mixed ones. 0 0 0
  // passes the parity rules but is no reflection, so it is refused explicitly. The row with -1
  // covers negative indices.
  const Case cases[] = {{Fcc, 1, 1, 1, true},  {Fcc, 2, 0, 0, true},  {Fcc, 1, 1, 0, false}, {Fcc, 0, 0, 0, false},
                        {B1, 3, 1, 1, true},   {B1, 2, 1, 0, false},  {Bcc, 1, 1, 0, true},  {Bcc, 1, 0, 0, false},
                        {Bcc, -1, 1, 0, true}, {B2, 1, 0, 0, true},   {B2, 0, 0, 0, false},  {Hcp, 1, 0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(eos::reflectionAllowed(c.l, c.h, c.k, c.lh), c.allowed) << c.h << c.k << c.lh;
  // The edge of a cubic cell is d sqrt(h^2 + k^2 + l^2), so 2 0 0 doubles the spacing.
  EXPECT_DOUBLE_EQ(eos::cellEdgeFromSpacing(2.0, 1, 1, 1), 2.0 * std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(eos::cellEdgeFromSpacing(2.0, 2, 0, 0), 4.0);
}

struct GaugeCase {
  std::string name;
  eos::OpticalGauge g;
  double line, P;  // P at 40 digits
};

std::vector<GaugeCase> gaugeCases() {
  using enum eos::GaugeForm;
  auto gauge = [](eos::GaugeForm f, double A, double B, double C, double L0) {
    eos::OpticalGauge g;
    g.form = f;
    g.A = A;
    g.B = B;
    g.C = C;
    g.line0 = L0;
    return g;
  };
  // PowerLaw is A/B ((L/L0)^B - 1). Quadratic uses the relative shift x: (730.1 - 694.25)/694.25 =
  // 0.051638 gives 1870 x (1 + 5.63 x) = 124.637. Rational uses the shift itself, d = 14.59: 4.032
  // d (1 + 0.00929 d)/(1 + 0.0232 d) = 49.907, so its constants depend on the unit of the line.
  // Edge is the Quadratic form with other constants.
  return {{"PowerLaw", gauge(PowerLaw, 1904, 7.665, 0, 694.24), 710.5, 48.233001348636540818},
          {"Quadratic", gauge(Quadratic, 1870, 5.63, 0, 694.25), 730.1, 124.63741685373020758},
          {"Holzapfel", gauge(Holzapfel, 1845, 14.7, 7.5, 694.24), 720.0, 85.549960084587982738},
          {"Rational", gauge(Rational, 4.032, 0.00929, 0.0232, 685.41), 700.0, 49.90731334518352051},
          {"Edge", gauge(Quadratic, 547, 1.375, 0, 1334), 1800.0, 282.86141290299378047}};
}

class GaugeFormula : public testing::TestWithParam<GaugeCase> {};

TEST_P(GaugeFormula, PressureSlopeAndInverse) {
  const GaugeCase& c = GetParam();
  const eos::GaugePressure p = eos::gaugePressure(c.g, c.line);
  EXPECT_NEAR(p.P, c.P, 4e-15 * c.P);
  const double h = 1e-4;
  const double d = (eos::gaugePressure(c.g, c.line + h).P - eos::gaugePressure(c.g, c.line - h).P) / (2 * h);
  EXPECT_NEAR(p.dPdLine, d, 1e-8 * d);
  EXPECT_NEAR(*eos::gaugeLine(c.g, p.P, c.g.line0), c.line, 1e-13 * c.line);
  // At its own reference a gauge reads 0, and a tiny pressure is a line
  // within the rounding of L0 from L0 + P/(dP/dL).
  const double L0 = c.g.line0 * 1.0001;
  // The third argument replaces the gauge's own line0. A reference slightly off line0 would give a
  // pressure other than 0 if the argument were ignored.
  EXPECT_EQ(eos::gaugePressure(c.g, L0, L0).P, 0.0);
  // For PowerLaw the slope at L0 is A/L0 = 2.74, so the line moves by 3.6e-10 while the bound is
  // 3.1e-13. An inverse that stopped at a coarser tolerance, or returned L0 itself, would fail.
  EXPECT_NEAR(*eos::gaugeLine(c.g, 1e-9, L0) - L0, 1e-9 / eos::gaugePressure(c.g, L0, L0).dPdLine,
              2 * L0 * std::numeric_limits<double>::epsilon());
}

TEST_P(GaugeFormula, LineBelowReferenceAndNegativePressureHaveNoValue) {
  const GaugeCase& c = GetParam();
  EXPECT_TRUE(std::isnan(eos::gaugePressure(c.g, c.g.line0 - 0.01).P));
  EXPECT_FALSE(eos::gaugeLine(c.g, -1.0, c.g.line0).has_value());
  // 700 lies above this reference, so the NaN comes from the reference of 0 and not from the rule
  // on lines below it.
  EXPECT_TRUE(std::isnan(eos::gaugePressure(c.g, 700, 0.0).P));
}

INSTANTIATE_TEST_SUITE_P(Gauges, GaugeFormula, testing::ValuesIn(gaugeCases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
