// Propagated uncertainties: against central differences of the same
// quantity, against a seeded Monte-Carlo of parameters drawn from the
// covariance, the values at zero pressure, and the ESDs of implied
// parameters against differences of the implied-value rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "eos_test_support.h"
#include "eoscore/uncertainty.h"

namespace eoscore {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double& slot(EosModel& m, int k) {
  double EosModel::*const fields[4] = {&EosModel::Vo, &EosModel::Ko, &EosModel::Kp, &EosModel::Kpp};
  return m.*fields[k];
}
double slot(const EosModel& m, int k) { return slot(const_cast<EosModel&>(m), k); }

// The model with one parameter moved by delta, the implied values following.
EosModel displaced(const EosModel& m, int k, double delta) {
  EosModel d = m;
  slot(d, k) += delta;
  applyImpliedValues(d);
  return d;
}

// g^T C g over the covariance's positions, g indexed by position.
template <class Gradient>
double quadraticForm(const ParameterCovariance& c, Gradient g) {
  double variance = 0.0;
  for (int i = 0; i < c.count; ++i)
    for (int j = 0; j < c.count; ++j) variance += g(i) * c.matrix[i][j] * g(j);
  return variance;
}

// A covariance of the first `count` slots from sigmas and correlations of the
// size a good fit of 20-50 points gives (Ko and Kp strongly anticorrelated).
ParameterCovariance covarianceOf(const EosModel& m, int count) {
  const double sigma[4] = {2e-4 * m.Vo, 0.012 * m.Ko, 0.04 * std::fabs(m.Kp), 0.2 / m.Ko};
  const double rho[4][4] = {{1.0, -0.6, 0.45, -0.3},
                            {-0.6, 1.0, -0.92, 0.7},
                            {0.45, -0.92, 1.0, -0.85},
                            {-0.3, 0.7, -0.85, 1.0}};
  ParameterCovariance c;
  c.count = count;
  for (int i = 0; i < count; ++i) {
    c.slots[i] = i;
    for (int j = 0; j < count; ++j) c.matrix[i][j] = rho[i][j] * sigma[i] * sigma[j];
  }
  return c;
}

struct Case {
  const char* name;
  EosModel m;
  double V;  // volume of the state at a volume
  double P;  // pressure of the state at a pressure
};

const Case kCases[] = {
    {"Murnaghan", {kMurnaghan, 3, 0, 100.0, 160.0, 4.5, 0.0}, 82.0, 30.0},
    {"BirchMurnaghan2", {kBirchMurnaghan, 2, 0, 46.56, 296.0, 4.0, 0.0}, 43.0, 25.0},
    {"BirchMurnaghan3", {kBirchMurnaghan, 3, 0, 46.56, 296.0, 4.2, 0.0}, 43.0, 25.0},
    {"BirchMurnaghan4", {kBirchMurnaghan, 4, 0, 162.5, 125.0, 4.6, -0.04}, 130.0, 30.0},
    {"Vinet2", {kVinet, 2, 0, 255.45, 254.1, 1.0, 0.0}, 190.0, 120.0},
    {"Vinet3", {kVinet, 3, 0, 255.45, 254.1, 4.0, 0.0}, 190.0, 120.0},
    {"NaturalStrain3", {kNaturalStrain, 3, 0, 46.51, 309.9, 4.59, 0.0}, 41.0, 50.0},
    {"NaturalStrain4", {kNaturalStrain, 4, 0, 46.51, 309.9, 4.59, -0.02}, 41.0, 50.0},
    // Cell edges of corundum's a axis: Vo = ao^3.
    {"LinearBirchMurnaghan3", {kBirchMurnaghan, 3, 1, 107.6, 140.0, 5.0, 0.0}, 95.0, 40.0},
};

EosModel prepared(const Case& c) {
  EosModel m = c.m;
  applyImpliedValues(m);
  return m;
}

int refinedCount(const EosModel& m) {
  return (m.type == kMurnaghan || m.type == kVinet) ? std::min(m.order, 3) : m.order;
}

// The quantities compared, each a plain function of the parameters.
struct Quantities {
  double P, K, Kp, V, KatP, KpAtP, a;
};

Quantities evaluate(const EosModel& m, double Vfixed, double Pfixed) {
  Quantities q{};
  q.P = pressureAtVolume(m, Vfixed);
  q.K = bulkModulusAtVolume(m, Vfixed);
  q.Kp = bulkModulusDerivativeAtVolume(m, Vfixed);
  double V = kNaN;
  if (!solveVolume(m, Pfixed, V)) V = kNaN;
  q.V = V;
  q.KatP = bulkModulusAtVolume(m, V);
  q.KpAtP = bulkModulusDerivativeAtVolume(m, V);
  q.a = std::cbrt(V);
  return q;
}

constexpr int kQuantityCount = 7;
double component(const Quantities& q, int k) {
  const double v[kQuantityCount] = {q.P, q.K, q.Kp, q.V, q.KatP, q.KpAtP, q.a};
  return v[k];
}
const char* const kQuantityNames[kQuantityCount] = {"P(V)", "K(V)", "K'(V)", "V(P)",
                                                    "K(P)", "K'(P)", "a(P)"};

void propagatedSigmas(const Case& c, const EosModel& m, const ParameterCovariance& cov,
                      double out[kQuantityCount]) {
  const StateAtVolume v = stateAtVolume(m, cov, c.V);
  StateAtPressure p;
  ASSERT_TRUE(stateAtPressure(m, cov, c.P, p));
  const double s[kQuantityCount] = {v.P.sigma, v.K.sigma, v.Kp.sigma, p.V.sigma,
                                    p.K.sigma, p.Kp.sigma, p.a.sigma};
  for (int k = 0; k < kQuantityCount; ++k) out[k] = s[k];
}

class Propagation : public testing::TestWithParam<Case> {};

// sigma^2 = g^T C g with g from central differences of each quantity in each
// refined parameter (the implied values following), the volume at a
// pressure found again for every displaced model. The step is 1e-3 relative:
// the K' of Vinet and Natural Strain, a difference of differences, carries
// rounding that smaller steps magnify.
TEST_P(Propagation, MatchesCentralDifferences) {
  const Case& c = GetParam();
  const EosModel m = prepared(c);
  const ParameterCovariance cov = covarianceOf(m, refinedCount(m));
  double g[4][kQuantityCount] = {};
  for (int i = 0; i < cov.count; ++i) {
    const double h = 1e-3 * std::fmax(std::fabs(slot(m, i)), i == 3 ? 1.0 / m.Ko : 1.0);
    const Quantities qu = evaluate(displaced(m, i, h), c.V, c.P);
    const Quantities qd = evaluate(displaced(m, i, -h), c.V, c.P);
    for (int k = 0; k < kQuantityCount; ++k) g[i][k] = (component(qu, k) - component(qd, k)) / (2.0 * h);
  }
  double sigmas[kQuantityCount];
  propagatedSigmas(c, m, cov, sigmas);
  for (int k = 0; k < kQuantityCount; ++k) {
    if (k == 6 && m.linear != 1) continue;
    const double variance = quadraticForm(cov, [&](int i) { return g[i][k]; });
    EXPECT_RELATIVELY_NEAR(sigmas[k], std::sqrt(variance), 2e-4) << kQuantityNames[k];
  }
}

// The standard deviation of each quantity over 20000 parameter sets drawn
// from the covariance (Cholesky factor times normal deviates) agrees with the
// propagated sigma within 3 % (the sampling error of the deviation is 0.5 %).
TEST_P(Propagation, MatchesMonteCarlo) {
  const Case& c = GetParam();
  const EosModel m = prepared(c);
  const ParameterCovariance cov = covarianceOf(m, refinedCount(m));
  const int n = cov.count;
  double L[4][4] = {};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double s = cov.matrix[i][j];
      for (int k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  }
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  constexpr int kDraws = 20000;
  double sum[kQuantityCount] = {};
  double sumSquares[kQuantityCount] = {};
  for (int draw = 0; draw < kDraws; ++draw) {
    double z[4];
    for (int i = 0; i < n; ++i) z[i] = normal(rng);
    EosModel d = m;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= i; ++j) slot(d, i) += L[i][j] * z[j];
    }
    applyImpliedValues(d);
    const Quantities q = evaluate(d, c.V, c.P);
    for (int k = 0; k < kQuantityCount; ++k) {
      sum[k] += component(q, k);
      sumSquares[k] += component(q, k) * component(q, k);
    }
  }
  double sigmas[kQuantityCount];
  propagatedSigmas(c, m, cov, sigmas);
  for (int k = 0; k < kQuantityCount; ++k) {
    if (k == 6 && m.linear != 1) continue;
    const double mean = sum[k] / kDraws;
    const double deviation = std::sqrt((sumSquares[k] / kDraws - mean * mean) * kDraws / (kDraws - 1));
    EXPECT_RELATIVELY_NEAR(sigmas[k], deviation, 0.03) << kQuantityNames[k];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, Propagation, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// At zero pressure V is Vo and K is Ko whatever the other parameters: their
// sigmas are the ESDs of Vo and Ko, and K' is Kp with the ESD of Kp.
TEST(StateAtPressure, ZeroPressureGivesTheEsdsOfVoKoAndKp) {
  for (const Case& c : kCases) {
    const EosModel m = prepared(c);
    const ParameterCovariance cov = covarianceOf(m, refinedCount(m));
    StateAtPressure s;
    ASSERT_TRUE(stateAtPressure(m, cov, 0.0, s)) << c.name;
    EXPECT_EQ(s.V.value, m.Vo) << c.name;
    EXPECT_EQ(s.V.sigma, std::sqrt(cov.matrix[0][0])) << c.name;
    EXPECT_RELATIVELY_NEAR(s.K.value, m.Ko, 1e-7) << c.name;
    EXPECT_RELATIVELY_NEAR(s.K.sigma, std::sqrt(cov.matrix[1][1]), 1e-6) << c.name;
    if (cov.count > 2) {
      EXPECT_RELATIVELY_NEAR(s.Kp.sigma, std::sqrt(cov.matrix[2][2]), 1e-5) << c.name;
    }
  }
}

TEST(StateAtPressure, CellEdgeIsTheExactCubeRootAndOnlyForCellEdgeModels) {
  EosModel m{kBirchMurnaghan, 3, 1, 107.6, 140.0, 5.0, 0.0};
  applyImpliedValues(m);
  const ParameterCovariance cov = covarianceOf(m, 3);
  StateAtPressure s;
  ASSERT_TRUE(stateAtPressure(m, cov, 40.0, s));
  EXPECT_EQ(s.a.value, std::cbrt(s.V.value));
  m.linear = 0;
  ASSERT_TRUE(stateAtPressure(m, cov, 40.0, s));
  EXPECT_TRUE(std::isnan(s.a.value) && std::isnan(s.a.sigma));
}

TEST(StateAtPressure, NoVolumeLeavesTheResultUntouched) {
  EosModel m{kBirchMurnaghan, 3, 0, 100.0, 100.0, -2.0, 0.0};
  applyImpliedValues(m);
  StateAtPressure s;
  s.V = {1.0, 2.0};
  EXPECT_FALSE(stateAtPressure(m, covarianceOf(m, 3), 30.0, s));
  EXPECT_EQ(s.V.value, 1.0);
  EXPECT_EQ(s.V.sigma, 2.0);
}

// Only refined parameters carry uncertainty: with Vo and Kp fixed, the sigma
// of P comes from Ko alone, |dP/dKo| sigma(Ko), and P at Vo has none.
TEST(StateAtVolume, FixedParametersAddNothing) {
  EosModel m{kBirchMurnaghan, 3, 0, 46.56, 296.0, 4.2, 0.0};
  applyImpliedValues(m);
  ParameterCovariance cov;
  cov.count = 1;
  cov.slots[0] = 1;
  cov.matrix[0][0] = 25.0;
  const double V = 43.0;
  const double dPdKo = testing_support::pressureDifferenceInParameter(m, 1, V);
  EXPECT_RELATIVELY_NEAR(stateAtVolume(m, cov, V).P.sigma, std::fabs(dPdKo) * 5.0, 1e-6);
  EXPECT_EQ(stateAtVolume(m, cov, m.Vo).P.sigma, 0.0);
  EXPECT_EQ(stateAtVolume(m, ParameterCovariance{}, V).K.sigma, 0.0);
}

// The ESD of an implied Kpp against central differences of the implied-value
// rule in Ko and Kp; the implied Kp of order 2 and the Murnaghan Kpp are
// constants; a fixed parameter has no ESD.
TEST(ParameterSigma, RefinedImpliedAndFixed) {
  const EosModel models[] = {{kBirchMurnaghan, 3, 0, 46.56, 296.0, 4.2, 0.0},
                             {kVinet, 3, 0, 255.45, 254.1, 4.0, 0.0},
                             {kNaturalStrain, 3, 0, 46.51, 309.9, 4.59, 0.0},
                             {kBirchMurnaghan, 2, 0, 46.56, 296.0, 4.0, 0.0}};
  for (EosModel m : models) {
    applyImpliedValues(m);
    const ParameterCovariance cov = covarianceOf(m, m.order);
    double g[4] = {};
    for (int i = 1; i < m.order; ++i) {
      const double h = 1e-6 * slot(m, i);
      g[i] = (displaced(m, i, h).Kpp - displaced(m, i, -h).Kpp) / (2.0 * h);
    }
    const double variance = quadraticForm(cov, [&](int i) { return g[i]; });
    EXPECT_RELATIVELY_NEAR(parameterSigma(m, cov, 3), std::sqrt(variance), 1e-6) << m.type << m.order;
    for (int i = 0; i < cov.count; ++i) EXPECT_EQ(parameterSigma(m, cov, i), std::sqrt(cov.matrix[i][i]));
  }
  EosModel bm2{kBirchMurnaghan, 2, 0, 46.56, 296.0, 4.0, 0.0};
  EXPECT_EQ(parameterSigma(bm2, covarianceOf(bm2, 2), 2), 0.0);
  EosModel murnaghan{kMurnaghan, 3, 0, 100.0, 160.0, 4.5, 0.0};
  EXPECT_EQ(parameterSigma(murnaghan, covarianceOf(murnaghan, 3), 3), 0.0);
  // Kp fixed in a third-order fit.
  ParameterCovariance voKo = covarianceOf(models[0], 2);
  EXPECT_TRUE(std::isnan(parameterSigma(models[0], voKo, 2)));
  EXPECT_TRUE(std::isnan(parameterSigma(models[0], voKo, 4)));
  EXPECT_TRUE(std::isnan(parameterSigma(models[0], voKo, -1)));
}

TEST(ModelNormalisedPressure, SigmaMatchesDifferencesOfTheLine) {
  EosModel m{kBirchMurnaghan, 4, 0, 162.5, 125.0, 4.6, -0.04};
  const ParameterCovariance cov = covarianceOf(m, 4);
  const double f = 0.04;
  double g[4] = {};
  for (int i = 0; i < 4; ++i) {
    const double h = 1e-6 * std::fabs(slot(m, i));
    g[i] = (normalisedPressureAtStrain(displaced(m, i, h), f) -
            normalisedPressureAtStrain(displaced(m, i, -h), f)) /
           (2.0 * h);
  }
  const double variance = quadraticForm(cov, [&](int i) { return g[i]; });
  const Uncertain F = modelNormalisedPressure(m, cov, f);
  EXPECT_EQ(F.value, normalisedPressureAtStrain(m, f));
  EXPECT_RELATIVELY_NEAR(F.sigma, std::sqrt(variance), 1e-6);
  EXPECT_TRUE(std::isnan(modelNormalisedPressure({kMurnaghan, 3, 0, 1.0, 1.0, 4.0, 0.0}, cov, f).value));
}

}  // namespace
}  // namespace eoscore
