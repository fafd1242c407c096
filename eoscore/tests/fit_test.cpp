// The least-squares engine on data made in the test: it must recover the
// parameters and agree with an independent weighted least-squares solution,
// take any number of points, and say why a fit stopped.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"
#include "eoscore/fit.h"

namespace eoscore {
namespace {

// Relative agreement of the fitted parameters with the independent solution
// (both converged; differences are rounding), and of the ESDs and matrices
// (the independent solution uses central differences for its derivatives).
constexpr double kParameterTolerance = 1e-7;
constexpr double kEsdTolerance = 1e-4;

double slot(const EosModel& m, int k) {
  const double v[4] = {m.Vo, m.Ko, m.Kp, m.Kpp};
  return v[k];
}

void setSlot(EosModel& m, int k, double value) {
  double* v[4] = {&m.Vo, &m.Ko, &m.Kp, &m.Kpp};
  *v[k] = value;
}

// Observations with their four columns.
struct Observations {
  std::vector<double> P, V, sigP, sigV;
  FitData data() const { return {P, V, sigP, sigV}; }
};

struct Solution {
  double values[4];
  double esd[4];
  double covariance[4][4];
  double weightedSumSquares;
  int n;
};

// Gauss-Jordan inverse of the leading n x n block.
void invert(double a[4][4], int n) {
  double inv[4][4] = {};
  for (int j = 0; j < n; ++j) inv[j][j] = 1.0;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    }
    for (int k = 0; k < n; ++k) {
      std::swap(a[c][k], a[p][k]);
      std::swap(inv[c][k], inv[p][k]);
    }
    const double d = a[c][c];
    for (int k = 0; k < n; ++k) {
      a[c][k] /= d;
      inv[c][k] /= d;
    }
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (int k = 0; k < n; ++k) {
        a[r][k] -= f * a[c][k];
        inv[r][k] -= f * inv[c][k];
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) a[j][k] = inv[j][k];
  }
}

// Weighted least squares with numerical derivatives of the model pressure,
// written from the textbook, not from the engine.
Solution independentFit(EosModel m, const int refine[4], int scheme, const Observations& o) {
  int slots[4];
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    if (refine[k] == 1) slots[n++] = k;
  }
  const int count = static_cast<int>(o.P.size());
  double inverse[4][4] = {};
  double wss = 0.0;
  for (int iteration = 0; iteration < 60; ++iteration) {
    double a[4][4] = {}, b[4] = {};
    wss = 0.0;
    for (int i = 0; i < count; ++i) {
      const double pc = pressureAtVolume(m, o.V[i]);
      const double dV = std::fabs(pressureAtVolume(m, o.V[i] + o.sigV[i]) - pc);
      const double w = scheme == 1   ? 1.0
                       : scheme == 2 ? 1.0 / (o.sigP[i] * o.sigP[i])
                       : scheme == 3 ? 1.0 / (dV * dV)
                                     : 1.0 / (dV * dV + o.sigP[i] * o.sigP[i]);
      double J[4];
      for (int j = 0; j < n; ++j) {
        EosModel up = m, down = m;
        const double h = 1e-6 * std::fabs(slot(m, slots[j]));
        setSlot(up, slots[j], slot(m, slots[j]) + h);
        setSlot(down, slots[j], slot(m, slots[j]) - h);
        applyImpliedValues(up);
        applyImpliedValues(down);
        J[j] = (pressureAtVolume(up, o.V[i]) - pressureAtVolume(down, o.V[i])) / (2 * h);
      }
      const double r = o.P[i] - pc;
      wss += w * r * r;
      for (int j = 0; j < n; ++j) {
        b[j] += w * J[j] * r;
        for (int k = 0; k < n; ++k) a[j][k] += w * J[j] * J[k];
      }
    }
    invert(a, n);
    for (int j = 0; j < n; ++j) {
      double shift = 0.0;
      for (int k = 0; k < n; ++k) shift += a[j][k] * b[k];
      setSlot(m, slots[j], slot(m, slots[j]) + shift);
    }
    applyImpliedValues(m);
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) inverse[j][k] = a[j][k];
    }
  }
  const double chi2 = wss / (count - n);
  const double scale = (scheme == 1 || chi2 > 1.0) ? chi2 : 1.0;
  Solution s{{}, {}, {}, wss, n};
  for (int j = 0; j < n; ++j) {
    s.values[j] = slot(m, slots[j]);
    s.esd[j] = std::sqrt(scale * inverse[j][j]);
    for (int k = 0; k < n; ++k) s.covariance[j][k] = scale * inverse[j][k];
  }
  return s;
}

struct FitCase {
  const char* name;
  EosModel truth;
  double start[4];
  int refine[4];
  int scheme;
  double noise, sigP, sigV;
  double vMin, vMax;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

// Pressures of the true model at evenly spaced volumes, with a fixed
// pseudo-random error so that the residuals are not rounding noise.
Observations observe(const FitCase& c, int count) {
  EosModel truth = c.truth;
  applyImpliedValues(truth);
  Observations o;
  for (int i = 0; i < count; ++i) {
    const double V = c.vMax - (c.vMax - c.vMin) * i / (count - 1);
    o.V.push_back(V);
    o.P.push_back(pressureAtVolume(truth, V) + c.noise * std::sin(1.7 * i + 0.3));
    o.sigP.push_back(c.sigP * (1.0 + 0.5 * std::cos(0.9 * i)));
    o.sigV.push_back(c.sigV * (1.0 + 0.3 * std::sin(1.3 * i)));
  }
  return o;
}

EosModel startModel(const FitCase& c) {
  EosModel m = c.truth;
  for (int k = 0; k < 4; ++k) setSlot(m, k, c.start[k]);
  applyImpliedValues(m);
  return m;
}

FitOptions optionsOf(const FitCase& c) {
  FitOptions options;
  for (int k = 0; k < 4; ++k) options.refine[k] = c.refine[k];
  options.weighting = static_cast<Weighting>(c.scheme);
  return options;
}

const FitCase kFitCases[] = {
    {"BirchMurnaghan3UnitWeights", {2, 3, 0, 100, 160, 4.5, 0}, {101, 150, 4, 0}, {1, 1, 1, 0}, 1, 0.01, 0, 0, 80, 100},
    {"BirchMurnaghan2", {2, 2, 0, 100, 160, 4, 0}, {99, 170, 4, 0}, {1, 1, 0, 0}, 1, 0.01, 0, 0, 80, 100},
    {"BirchMurnaghan4", {2, 4, 0, 100, 160, 5, -0.05}, {100.5, 150, 4.5, -0.03}, {1, 1, 1, 1}, 1, 0.001, 0, 0, 65, 100},
    {"BirchMurnaghan3VoAndKpOnly", {2, 3, 0, 100, 160, 4.5, 0}, {101, 160, 4, 0}, {1, 0, 1, 0}, 1, 0.01, 0, 0, 80, 100},
    {"Murnaghan", {1, 3, 0, 50, 100, 5, 0}, {51, 90, 4, 0}, {1, 1, 1, 0}, 1, 0.01, 0, 0, 40, 50},
    {"Vinet", {3, 3, 0, 60, 250, 4, 0}, {61, 230, 5, 0}, {1, 1, 1, 0}, 1, 0.02, 0, 0, 45, 60},
    {"NaturalStrain2", {4, 2, 0, 100, 160, 2, 0}, {99, 150, 2, 0}, {1, 1, 0, 0}, 1, 0.01, 0, 0, 80, 100},
    {"NaturalStrain3", {4, 3, 0, 100, 160, 4.5, 0}, {101, 150, 4, 0}, {1, 1, 1, 0}, 1, 0.01, 0, 0, 80, 100},
    {"NaturalStrain4", {4, 4, 0, 100, 160, 5.5, -0.05}, {100.5, 150, 5, -0.03}, {1, 1, 1, 1}, 1, 0.001, 0, 0, 65, 100},
    {"WeightsFromSigmaOfPressure", {2, 3, 0, 100, 160, 4.5, 0}, {101, 150, 4, 0}, {1, 1, 1, 0}, 2, 0.2, 0.05, 0, 80, 100},
    {"WeightsFromSigmaOfPressureNotRescaled", {2, 3, 0, 100, 160, 4.5, 0}, {101, 150, 4, 0}, {1, 1, 1, 0}, 2, 0.01, 0.05, 0, 80, 100},
    {"WeightsFromSigmaOfVolume", {2, 3, 0, 100, 160, 4.5, 0}, {101, 150, 4, 0}, {1, 1, 1, 0}, 3, 0.05, 0, 0.02, 80, 100},
    {"WeightsFromBothSigmas", {3, 3, 0, 100, 160, 4.5, 0}, {101, 150, 4, 0}, {1, 1, 1, 0}, 4, 0.05, 0.03, 0.02, 80, 100},
    {"LinearBirchMurnaghan3", {2, 3, 1, 64, 160, 4.5, 0}, {66, 150, 4, 0}, {1, 1, 1, 0}, 1, 0.01, 0, 0, 55, 64},
};

class FitRecovers : public testing::TestWithParam<FitCase> {};

TEST_P(FitRecovers, AgreesWithAnIndependentSolution) {
  const FitCase& c = GetParam();
  const Observations o = observe(c, 12);
  const Solution want = independentFit(startModel(c), c.refine, c.scheme, o);
  const FitResult r = fitEos(startModel(c), optionsOf(c), o.data());
  EXPECT_EQ(r.status, FitStatus::Converged);
  EXPECT_LT(r.cycles, 10);
  EXPECT_EQ(r.rescaled, c.scheme == 1 || r.chi2w > 1.0);
  EXPECT_EQ(r.varianceScale, r.rescaled ? r.chi2w : 1.0);
  ASSERT_EQ(r.nRefined, want.n);
  ASSERT_EQ(r.covariance.count, want.n);
  for (int j = 0, k = 0; k < 4; ++k) {
    EXPECT_EQ(r.value[k], slot(r.model, k));
    if (c.refine[k] != 1) {
      if (k < c.truth.order) {
        EXPECT_EQ(slot(r.model, k), c.start[k]) << "slot " << k << " held fixed";
      }
      EXPECT_EQ(r.esd[k], 0.0);
      continue;
    }
    EXPECT_EQ(r.covariance.slots[j], k);
    EXPECT_NEAR(slot(r.model, k), want.values[j], kParameterTolerance * std::fabs(want.values[j])) << k;
    EXPECT_NEAR(r.esd[k], want.esd[j], kEsdTolerance * want.esd[j]) << k;
    for (int m = 0; m < want.n; ++m) {
      const double scale = std::sqrt(want.covariance[j][j] * want.covariance[m][m]);
      EXPECT_NEAR(r.covariance.matrix[j][m], want.covariance[j][m], kEsdTolerance * scale) << k << m;
      EXPECT_NEAR(r.correlation[j][m], want.covariance[j][m] / scale, kEsdTolerance) << k << m;
    }
    // with small errors the refined values are near the true ones
    EXPECT_NEAR(slot(r.model, k), slot(c.truth, k), 0.05 * std::fabs(slot(c.truth, k)) + 0.01) << k;
    ++j;
  }
  // the implied parameters follow the refined ones
  EosModel implied = r.model;
  applyImpliedValues(implied);
  EXPECT_EQ(implied.Kp, r.model.Kp);
  EXPECT_EQ(implied.Kpp, r.model.Kpp);
  // the information criteria of N points and k refined parameters
  const double N = static_cast<double>(o.P.size());
  const double misfit = N * std::log(want.weightedSumSquares / N);
  EXPECT_NEAR(r.aic, misfit + 2.0 * want.n, 1e-6 * std::fabs(misfit) + 1e-9);
  EXPECT_NEAR(r.bic, misfit + want.n * std::log(N), 1e-6 * std::fabs(misfit) + 1e-9);
  EXPECT_EQ(r.dof, static_cast<int>(o.P.size()) - want.n);
}

INSTANTIATE_TEST_SUITE_P(LeastSquares, FitRecovers, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects what the engine hands over after each cycle.
class CycleLog final : public FitCallback {
 public:
  void onCycle(const FitCycle& cycle) override { cycles.push_back(cycle); }
  std::vector<FitCycle> cycles;
};

TEST(Fit, EveryCompletedCycleReachesTheCallbackInOrder) {
  const FitCase& c = kFitCases[12];
  const Observations o = observe(c, 12);
  CycleLog log;
  const FitResult r = fitEos(startModel(c), optionsOf(c), o.data(), &log);
  ASSERT_EQ(static_cast<int>(log.cycles.size()), r.cycles);
  for (int i = 0; i < r.cycles; ++i) EXPECT_EQ(log.cycles[i].cycle, i + 1);
  const FitCycle& last = log.cycles.back();
  EXPECT_EQ(last.model.Ko, r.model.Ko);
  EXPECT_EQ(last.weightedChi2, r.chi2w);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(last.slotEsd[k], r.esd[k]);
    EXPECT_EQ(last.slotRatio[k], r.ratio[k]);
  }
  // the residuals are those of the parameters at the start of the last cycle
  const EosModel lastStart = r.cycles > 1 ? log.cycles[log.cycles.size() - 2].model : startModel(c);
  for (std::size_t i = 0; i < o.P.size(); ++i) {
    EXPECT_EQ(r.Pcalc[i], pressureAtVolume(lastStart, o.V[i]));
    EXPECT_EQ(r.residual[i], o.P[i] - r.Pcalc[i]);
  }
}

TEST(Fit, NoRefinedParameterGivesStatisticsOfTheStart) {
  FitCase c = kFitCases[0];
  for (int& flag : c.refine) flag = 0;
  const Observations o = observe(c, 12);
  const EosModel start = startModel(c);
  const FitResult r = fitEos(start, optionsOf(c), o.data());
  EXPECT_EQ(r.status, FitStatus::Converged);
  EXPECT_EQ(r.cycles, 1);
  EXPECT_EQ(r.nRefined, 0);
  EXPECT_EQ(r.covariance.count, 0);
  EXPECT_EQ(r.model.Vo, start.Vo);
  EXPECT_EQ(r.model.Kp, start.Kp);
  double sum = 0.0;
  for (std::size_t i = 0; i < o.P.size(); ++i) {
    EXPECT_EQ(r.Pcalc[i], pressureAtVolume(start, o.V[i]));
    EXPECT_EQ(r.weight[i], 1.0);
    sum += (r.Pcalc[i] - o.P[i]) * (r.Pcalc[i] - o.P[i]);
  }
  EXPECT_DOUBLE_EQ(r.chi2w, sum / 12);
}

// A fit that cannot complete its first cycle keeps the start values, gives
// NaN ESDs, and says why.
void expectStartKept(const FitResult& r, const EosModel& start) {
  EXPECT_EQ(r.cycles, 0);
  EXPECT_EQ(r.model.Vo, start.Vo);
  EXPECT_EQ(r.model.Ko, start.Ko);
  EXPECT_EQ(r.model.Kp, start.Kp);
  for (int k = 0; k < 4; ++k) {
    if (r.refine[k] == 1) {
      EXPECT_TRUE(std::isnan(r.esd[k])) << k;
    }
  }
  if (r.covariance.count > 0) {
    EXPECT_TRUE(std::isnan(r.covariance.matrix[0][0]));
  }
}

// Scheme 2 refuses a sigma of pressure below 1.0E-9 held in single
// precision: 1.0E-9 itself passes, a hair less fails, naming the point.
TEST(Fit, SigmaOfPressureThreshold) {
  struct Case { double sigma; bool fails; };
  const Case cases[] = {{1.0e-9, false}, {9.9999997e-10, true}, {0.0, true}, {-1.0, true}, {NAN, false}};
  for (const Case& t : cases) {
    const FitCase& c = kFitCases[9];
    Observations o = observe(c, 12);
    o.sigP[3] = t.sigma;
    const FitResult r = fitEos(startModel(c), optionsOf(c), o.data());
    EXPECT_EQ(r.status == FitStatus::WeightFailed, t.fails) << t.sigma;
    if (!t.fails) continue;
    EXPECT_EQ(r.weightFailure, WeightFailure::SigmaOfPressure);
    EXPECT_EQ(r.failedPoint, 3);
    EXPECT_TRUE(std::isnan(r.weight[3]));
    EXPECT_EQ(r.weight[2], 1.0 / (o.sigP[2] * o.sigP[2]));
    expectStartKept(r, startModel(c));
  }
}

// A sigma of volume of 0 leaves no pressure change within one sigma: scheme
// 3 fails there, scheme 4 only when the sigma of pressure is 0 as well.
TEST(Fit, WeightsFromSigmaOfVolumeNeedAPressureChange) {
  struct Case { Weighting weighting; double sigP; FitStatus status; WeightFailure failure; };
  const Case cases[] = {
      {Weighting::SigmaV, 0.03, FitStatus::WeightFailed, WeightFailure::SigmaOfVolume},
      {Weighting::Both, 0.03, FitStatus::Converged, WeightFailure::None},
      {Weighting::Both, 0.0, FitStatus::WeightFailed, WeightFailure::CombinedSigma},
  };
  for (const Case& t : cases) {
    const FitCase& c = kFitCases[12];
    Observations o = observe(c, 12);
    o.sigV[5] = 0.0;
    o.sigP[5] = t.sigP;
    FitOptions options = optionsOf(c);
    options.weighting = t.weighting;
    const FitResult r = fitEos(startModel(c), options, o.data());
    EXPECT_EQ(r.status, t.status) << static_cast<int>(t.weighting) << " " << t.sigP;
    EXPECT_EQ(r.weightFailure, t.failure);
    if (t.status == FitStatus::WeightFailed) {
      EXPECT_EQ(r.failedPoint, 5);
      expectStartKept(r, startModel(c));
    }
  }
}

// Pressures that the model meets exactly once Ko is 0: refining Ko alone
// (the pressure is linear in it) brings Ko to rounding noise in one cycle,
// and the next cycle finds no pressure change within one sigma of volume.
TEST(Fit, ALaterFailureKeepsTheLastCompletedCycle) {
  const EosModel start{kMurnaghan, 3, 0, 100.0, 150.0, 4.0, 0.0};
  const Observations o{{0.0, 0.0, 0.0}, {95.0, 90.0, 85.0}, {}, {0.01, 0.01, 0.01}};
  FitOptions options;
  options.refine[1] = 1;
  options.weighting = Weighting::SigmaV;
  CycleLog log;
  const FitResult r = fitEos(start, options, o.data(), &log);
  ASSERT_EQ(r.status, FitStatus::WeightFailed);
  EXPECT_EQ(r.weightFailure, WeightFailure::SigmaOfVolume);
  EXPECT_EQ(r.failedPoint, 0);
  ASSERT_EQ(r.cycles, 1);
  ASSERT_EQ(log.cycles.size(), 1u);
  EXPECT_EQ(r.model.Ko, log.cycles[0].model.Ko);
  EXPECT_LT(std::fabs(r.model.Ko), 1e-9);
  EXPECT_EQ(r.esd[1], log.cycles[0].slotEsd[1]);
  EXPECT_TRUE(std::isfinite(r.esd[1]));
  for (std::size_t i = 0; i < o.P.size(); ++i) {
    EXPECT_EQ(r.Pcalc[i], pressureAtVolume(start, o.V[i])) << "the pressures of the completed cycle";
    EXPECT_TRUE(std::isfinite(r.weight[i]));
  }
}

// A refined parameter the data cannot determine: at V = Vo the pressure
// does not change with Ko (a zero on the diagonal), and one point cannot
// tell Ko and Kp apart (a pivot that is not positive).
TEST(Fit, NormalMatrixThatCannotBeInverted) {
  struct Case { const char* name; double Vo; int refine[4]; FitStatus status; };
  const Case cases[] = {
      {"ZeroDiagonal", 1.0, {0, 1, 0, 0}, FitStatus::ZeroDiagonal},
      {"NotPositiveDefinite", 2.0, {0, 1, 1, 0}, FitStatus::NotPositiveDefinite},
  };
  const Observations o{{1.0}, {1.0}, {}, {}};
  for (const Case& t : cases) {
    const EosModel start{kMurnaghan, 3, 0, t.Vo, 1.0, 1.0, 0.0};
    FitOptions options;
    for (int k = 0; k < 4; ++k) options.refine[k] = t.refine[k];
    const FitResult r = fitEos(start, options, o.data());
    EXPECT_EQ(r.status, t.status) << t.name;
    expectStartKept(r, start);
    EXPECT_EQ(r.Pcalc[0], pressureAtVolume(start, 1.0)) << t.name;
  }
}

TEST(Fit, SpansOfDifferentLengthsAreRefused) {
  const EosModel start{kBirchMurnaghan, 3, 0, 100.0, 160.0, 4.0, 0.0};
  const std::vector<double> three = {1.0, 2.0, 3.0}, two = {90.0, 80.0};
  FitOptions options;
  options.refine[0] = options.refine[1] = 1;
  const FitData cases[] = {{three, two, {}, {}}, {three, three, two, {}}, {three, three, {}, two}};
  for (const FitData& data : cases) {
    const FitResult r = fitEos(start, options, data);
    EXPECT_EQ(r.status, FitStatus::InvalidData);
    EXPECT_EQ(r.model.Vo, start.Vo);
    EXPECT_TRUE(r.Pcalc.empty());
  }
}

// No cap on the number of points: many more than the console's 100.
TEST(Fit, FitsTwentyThousandPoints) {
  const FitCase& c = kFitCases[9];
  const Observations o = observe(c, 20000);
  const FitResult r = fitEos(startModel(c), optionsOf(c), o.data());
  EXPECT_EQ(r.status, FitStatus::Converged);
  ASSERT_EQ(r.Pcalc.size(), 20000u);
  EXPECT_NEAR(r.model.Vo, 100.0, 5 * r.esd[0] + 1e-3);
  EXPECT_NEAR(r.model.Ko, 160.0, 5 * r.esd[1] + 0.1);
  EXPECT_EQ(r.dof, 20000 - 3);
}

}  // namespace
}  // namespace eoscore
