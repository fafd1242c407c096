// Propagated uncertainties of the double-precision library against
// gradients taken independently, by central differences of the public
// functions, and the confidence regions against their defining equations.
#include "eoscore/propagation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "eos_test_support.h"

namespace eos {
namespace {

using eoscore::testing_support::relativelyNear;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A five-point difference with a relative step of 1e-3 is good to about 1e-9.
constexpr double kDifference = 1e-8;

// Parameter slots run Vo, Ko, Kp, Kpp. A zero in a slot the order implies is only a filler, which
// the tests that loop over the table replace through applyImpliedValues. Two later tests take the
// third-order Birch-Murnaghan row as kModels[2], so new rows belong after it.
const Isotherm kModels[] = {
    {EosType::Murnaghan, 3, false, {100, 160, 5.5, 0}},
    {EosType::BirchMurnaghan, 2, false, {100, 160, 0, 0}},
    {EosType::BirchMurnaghan, 3, false, {100, 160, 5.5, 0}},
    {EosType::BirchMurnaghan, 4, false, {100, 160, 5.5, -0.05}},
    {EosType::Vinet, 2, false, {100, 160, 0, 0}},
    {EosType::Vinet, 3, false, {100, 160, 5.5, 0}},
    {EosType::NaturalStrain, 2, false, {100, 160, 0, 0}},
    {EosType::NaturalStrain, 3, false, {100, 160, 5.5, 0}},
    {EosType::NaturalStrain, 4, false, {100, 160, 5.5, -0.05}},
};

// A covariance of every slot the order frees, with correlations of either
// sign, so that a wrong sign in a gradient shows.
Covariance covarianceFor(const Isotherm& m) {
  Covariance c;
  // The refined slots are the complement of the implied ones: Vo and Ko at order 2, Kp as well at
  // order 3, all four at order 4.
  c.refined = ~impliedParameters(m);
  // In slot order. Later tests expect 0.05, 3.0 and 0.01 back as the sigmas of Vo, Ko and Kpp, so
  // changing a number here changes their literals too. An off-diagonal entry is rho times both
  // sigmas: cov(Ko, Kp) = -0.9 * 3.0 * 0.2 = -0.54.
  const double sigma[4] = {0.05, 3.0, 0.2, 0.01};
  const double rho[4][4] = {{1, -0.8, 0.6, -0.3}, {-0.8, 1, -0.9, 0.4}, {0.6, -0.9, 1, -0.7}, {-0.3, 0.4, -0.7, 1}};
  for (Param i : kAllParams) {
    for (Param j : kAllParams) {
      if (c.refined.test(i) && c.refined.test(j)) {
        c(i, j) = rho[static_cast<int>(i)][static_cast<int>(j)] * sigma[static_cast<int>(i)] * sigma[static_cast<int>(j)];
      }
    }
  }
  return c;
}

// sqrt(g^T C g) with g the five-point differences of q in each refined slot,
// the implied values following each displaced parameter.
double sigmaByDifferences(const Isotherm& m, const Covariance& c, const std::function<double(const Isotherm&)>& q) {
  Parameters g;
  for (Param k : kAllParams) {
    if (!c.refined.test(k)) continue;
    // The step is a thousandth of the parameter, with a floor for values near zero: 0.16 for Ko =
    // 160. Kpp has its own lower floor because it is small: at -0.05 the step is 5e-5, where a
    // floor of 1 would make it 1e-3, or 2 % of the value.
    const double h = 1e-3 * std::fmax(std::fabs(m.p[k]), k == Param::Kpp ? 0.01 : 1.0);
    double values[4];
    const double offsets[4] = {-2, -1, 1, 2};
    for (int i = 0; i < 4; ++i) {
      Isotherm d = m;
      d.p[k] += offsets[i] * h;
      // Makes each difference a total derivative. At order 3 a q that returns Kpp would otherwise
      // not move with Ko or Kp, and its sigma would come out as 0.
      applyImpliedValues(d);
      values[i] = q(d);
    }
    // The weights cancel the error terms below h^4. For q equal to the parameter itself the
    // bracket is (-2 + 8 + 8 - 2) h = 12 h, which gives a gradient of 1.
    g[k] = (values[0] - 8 * values[1] + 8 * values[2] - values[3]) / (12 * h);
  }
  double variance = 0;
  // Runs over the skipped slots too, and relies on their untouched entries adding nothing.
  for (Param i : kAllParams)
    for (Param j : kAllParams) variance += g[i] * c(i, j) * g[j];
  return std::sqrt(variance);
}

TEST(Propagation, SigmasAtAVolumeAndAPressureMatchDifferences) {
  for (Isotherm m : kModels) {
    applyImpliedValues(m);
    // Type and order in one number: third-order Birch-Murnaghan, with enum value 1, is traced as
    // 13.
    SCOPED_TRACE(static_cast<int>(m.type) * 10 + m.order);
    const Covariance c = covarianceFor(m);
    // Two volumes under compression and one under tension, as Vo is 100 in every row.
    for (double V : {70.0, 97.0, 108.0}) {
      const StateAtVolume s = stateAtVolume(m, c, V);
      EXPECT_TRUE(relativelyNear(s.P.sigma, sigmaByDifferences(m, c, [V](const Isotherm& e) { return pressure(e, V); }), kDifference));
      EXPECT_TRUE(relativelyNear(s.K.sigma, sigmaByDifferences(m, c, [V](const Isotherm& e) { return bulkModulus(e, V); }), kDifference));
      EXPECT_TRUE(relativelyNear(s.Kp.sigma, sigmaByDifferences(m, c, [V](const Isotherm& e) { return bulkModulusDerivative(e, V); }), kDifference));
      // Exact equality: the propagated state has to carry the same bits as the public function,
      // not a second evaluation of the formula.
      EXPECT_EQ(s.K.value, bulkModulus(m, V));
    }
    for (double P : {40.0, 2.0, -5.0}) {
      const std::optional<StateAtPressure> s = stateAtPressure(m, c, P);
      ASSERT_TRUE(s.has_value());
      // Solves the volume again for each displaced model. K and Kp at fixed pressure therefore
      // change both directly and through V, and the propagated sigmas must contain both parts.
      auto V = [P](const Isotherm& e) { return *volumeAtPressure(e, P); };
      EXPECT_TRUE(relativelyNear(s->V.sigma, sigmaByDifferences(m, c, V), kDifference));
      EXPECT_TRUE(relativelyNear(s->K.sigma, sigmaByDifferences(m, c, [&](const Isotherm& e) { return bulkModulus(e, V(e)); }), kDifference));
      EXPECT_TRUE(relativelyNear(s->Kp.sigma, sigmaByDifferences(m, c, [&](const Isotherm& e) { return bulkModulusDerivative(e, V(e)); }), kDifference));
      // The cell edge exists for linear models only, and no row of the table is linear.
      EXPECT_TRUE(std::isnan(s->a.value));
      EXPECT_EQ(s->K.value, bulkModulus(m, s->V.value));
      EXPECT_EQ(s->Kp.value, bulkModulusDerivative(m, s->V.value));
    }
    if (m.type != EosType::Murnaghan) {
      const Uncertain F = modelNormalisedPressure(m, c, 0.03);
      EXPECT_EQ(F.value, normalisedPressure(m, 0.03));
      EXPECT_TRUE(relativelyNear(F.sigma, sigmaByDifferences(m, c, [](const Isotherm& e) { return normalisedPressure(e, 0.03); }), kDifference));
    }
  }
}

TEST(Propagation, AtZeroPressureTheSigmasAreThoseOfVoAndKo) {
  // The linear flag is set, and Vo = 1000 makes the edge a round 10. At P = 0 the volume is Vo and
  // the modulus Ko whatever the other parameters are, so each sigma reduces to a single diagonal
  // entry and the correlations drop out.
  Isotherm m{EosType::Vinet, 3, true, {1000, 160, 5.5, 0}};
  const Covariance c = covarianceFor(m);
  const std::optional<StateAtPressure> s = stateAtPressure(m, c, 0.0);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->V.value, 1000.0);
  EXPECT_DOUBLE_EQ(s->V.sigma, 0.05);
  EXPECT_DOUBLE_EQ(s->K.sigma, 3.0);
  // The cell edge of a linear model: a = V^(1/3), sigma(a) = sigma(V) / (3 a^2).
  EXPECT_DOUBLE_EQ(s->a.value, 10.0);
  EXPECT_DOUBLE_EQ(s->a.sigma, 0.05 / 300.0);
  EXPECT_FALSE(stateAtPressure(m, c, -1e6).has_value());
}

// The implied Kpp follows Ko and Kp through its rule; constants have no
// sigma; a fixed parameter has none to give.
TEST(Propagation, ParameterSigmas) {
  for (Isotherm m : kModels) {
    applyImpliedValues(m);
    SCOPED_TRACE(static_cast<int>(m.type) * 10 + m.order);
    const Covariance c = covarianceFor(m);
    EXPECT_DOUBLE_EQ(parameterSigma(m, c, Param::Ko), 3.0);
    const double kpp = parameterSigma(m, c, Param::Kpp);
    if (m.order == 4) {
      EXPECT_DOUBLE_EQ(kpp, 0.01);
    } else if (m.type == EosType::Murnaghan) {
      EXPECT_EQ(kpp, 0.0);
    } else {
      EXPECT_TRUE(relativelyNear(kpp, sigmaByDifferences(m, c, [](const Isotherm& e) { return e.p.Kpp; }), kDifference));
    }
    if (m.order == 2) {
      EXPECT_EQ(parameterSigma(m, c, Param::Kp), 0.0);
    }
    // Clears only the mask bit and leaves the variance of Ko in place, so the NaN must come from
    // the mask. A fixed parameter is thus told apart from an implied constant, whose sigma is 0.
    Covariance fixedKo = c;
    fixedKo.refined.reset(Param::Ko);
    EXPECT_TRUE(std::isnan(parameterSigma(m, fixedKo, Param::Ko)));
  }
  // A covariance of nothing refined gives 0, one holding NaN gives NaN.
  const Isotherm m = kModels[2];
  EXPECT_EQ(stateAtVolume(m, Covariance{}, 90.0).K.sigma, 0.0);
  Covariance broken = covarianceFor(m);
  broken(Param::Vo, Param::Vo) = kNaN;
  EXPECT_TRUE(std::isnan(stateAtVolume(m, broken, 90.0).K.sigma));
}

TEST(Propagation, StrainPointSigmasMatchDifferences) {
  struct Point {
    double P, sigP, V, sigV, Vo, sigVo;
  };
  const Point points[] = {{12.0, 0.1, 93.0, 0.05, 100.0, 0.08}, {-2.0, 0.05, 101.5, 0.02, 100.0, 0.03}};
  for (EosType type : {EosType::BirchMurnaghan, EosType::Vinet, EosType::NaturalStrain}) {
    for (const Point& p : points) {
      SCOPED_TRACE(static_cast<int>(type));
      const StrainPoint s = strainPoint(type, p.P, p.sigP, p.V, p.sigV, p.Vo, p.sigVo);
      // Ko = 1 and Kp = 4 merely complete a usable model. strainPoint receives neither, so the
      // exact match of f also shows that strain does not depend on them.
      const Isotherm shape{type, 3, false, {p.Vo, 1, 4, 0}};
      EXPECT_EQ(s.f, strain(shape, p.V));
      EXPECT_EQ(s.F, normalisedPressureOf(type, p.Vo, p.V, p.P));
      // Differences in P, V and Vo, taken as independent.
      auto diff = [](const std::function<double(double)>& q, double x) {
        // The step scales with x alone, without a floor, so x must not be 0. At V = 101.5 the
        // outermost points lie about 0.02 away and stay on the same side of Vo = 100.
        const double h = 1e-4 * std::fabs(x);
        return (q(x - 2 * h) - 8 * q(x - h) + 8 * q(x + h) - q(x + 2 * h)) / (12 * h);
      };
      auto f = [&](double V, double Vo) { return strain(Isotherm{type, 3, false, {Vo, 1, 4, 0}}, V); };
      auto F = [&](double P, double V, double Vo) { return normalisedPressureOf(type, Vo, V, P); };
      // P has no part in f, so only the V and Vo contributions are added in quadrature.
      const double sigf = std::hypot(diff([&](double V) { return f(V, p.Vo); }, p.V) * p.sigV,
                                     diff([&](double Vo) { return f(p.V, Vo); }, p.Vo) * p.sigVo);
      EXPECT_TRUE(relativelyNear(s.sigf, sigf, kDifference));
      if (std::isnan(s.F)) {
        EXPECT_TRUE(type == EosType::Vinet && p.P < 0);  // ln of a negative number
        EXPECT_TRUE(std::isnan(s.sigF));
        continue;
      }
      const double dP = diff([&](double P) { return F(P, p.V, p.Vo); }, p.P);
      const double dV = diff([&](double V) { return F(p.P, V, p.Vo); }, p.V);
      const double dVo = diff([&](double Vo) { return F(p.P, p.V, Vo); }, p.Vo);
      const double sigF = std::sqrt(dP * dP * p.sigP * p.sigP + dV * dV * p.sigV * p.sigV + dVo * dVo * p.sigVo * p.sigVo);
      EXPECT_TRUE(relativelyNear(s.sigF, sigF, kDifference));
    }
  }
  const StrainPoint none = strainPoint(EosType::Murnaghan, 1, 0.1, 90, 0.1, 100, 0.1);
  EXPECT_TRUE(std::isnan(none.f) && std::isnan(none.sigF));
}

TEST(Propagation, ConfidenceRegions) {
  // 1 and 2 parameters at 68.27 % and 95.45 %: chi^2 quantiles (tables of
  // the chi^2 distribution; -2 ln(1 - level) for two).
  EXPECT_NEAR(confidenceChiSquare(0.682689492137086, 1), 1.0, 1e-12);
  EXPECT_NEAR(confidenceChiSquare(0.954499736103642, 1), 4.0, 1e-12);
  EXPECT_NEAR(confidenceChiSquare(0.682689492137086, 2), 2.29574893, 1e-8);
  EXPECT_NEAR(confidenceChiSquare(0.954499736103642, 2), 6.18007431, 1e-8);
  // A level of 1 would need an infinite quantile, and only one or two parameters are supported;
  // both cases answer NaN.
  EXPECT_TRUE(std::isnan(confidenceChiSquare(1.0, 1)));
  EXPECT_TRUE(std::isnan(confidenceChiSquare(0.5, 3)));

  const Isotherm m = kModels[2];
  const Covariance c = covarianceFor(m);
  // Two sigma for one parameter: sqrt(4) * 3.0 = 6.
  EXPECT_NEAR(confidenceHalfWidth(m, c, Param::Ko, 0.954499736103642), 6.0, 1e-10);
  std::vector<double> x(41), y(41);
  ASSERT_TRUE(confidenceEllipse(m, c, Param::Ko, Param::Kp, 0.9, x, y));
  const double a = c(Param::Ko, Param::Ko), b = c(Param::Ko, Param::Kp), d = c(Param::Kp, Param::Kp);
  // Each point is put into the quadratic form of the inverse 2x2 covariance, which must equal the
  // chi^2 quantile all round the curve. Here a = 9, b = -0.54 and d = 0.04, so det = 0.36 - 0.2916
  // = 0.0684.
  const double det = a * d - b * b;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double u = x[i] - m.p.Ko, v = y[i] - m.p.Kp;
    EXPECT_NEAR((d * u * u - 2 * b * u * v + a * v * v) / det, confidenceChiSquare(0.9, 2), 1e-9);
  }
  // The curve closes to the bit, so the 41 points hold 40 steps around the ellipse.
  EXPECT_EQ(x.front(), x.back());
  EXPECT_FALSE(confidenceEllipse(m, c, Param::Ko, Param::Kpp, 0.9, x, y));  // Kpp implied at order 3
  // A parameter paired with itself has a * a - a * a = 0 as determinant, so there is no ellipse.
  EXPECT_FALSE(confidenceEllipse(m, c, Param::Ko, Param::Ko, 0.9, x, y));
}

}  // namespace
}  // namespace eos
