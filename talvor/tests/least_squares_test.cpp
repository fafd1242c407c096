// The least-squares engine on data made in the test: it must recover the
// parameters and agree with an independent weighted least-squares solution.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <eoscore/eoscore.h>

#include "least_squares.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;

// Relative agreement of the fitted parameters with the independent solution
// (both converged; differences are rounding), and of the ESDs (the
// independent solution uses central differences for its derivatives).
constexpr double kParameterTolerance = 1e-7;
constexpr double kEsdTolerance = 1e-4;

double slot(const eoscore::EosModel& m, int k) {
  const double v[4] = {m.Vo, m.Ko, m.Kp, m.Kpp};
  return v[k];
}

void setSlot(eoscore::EosModel& m, int k, double value) {
  double* v[4] = {&m.Vo, &m.Ko, &m.Kp, &m.Kpp};
  *v[k] = value;
}

struct Solution {
  double values[4];
  double esd[4];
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
Solution independentFit(const Workspace& ws) {
  eoscore::EosModel m = ws.eos;
  int slots[4];
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    if (ws.refine[k] == 1) slots[n++] = k;
  }
  double inverse[4][4] = {};
  double chi2 = 0.0;
  for (int iteration = 0; iteration < 60; ++iteration) {
    double a[4][4] = {}, b[4] = {};
    chi2 = 0.0;
    for (int i = 0; i < ws.count; ++i) {
      const double pc = eoscore::pressureAtVolume(m, ws.V[i]);
      const double dV = std::fabs(eoscore::pressureAtVolume(m, ws.V[i] + ws.sigV[i]) - pc);
      const double w = ws.weightScheme == 1   ? 1.0
                       : ws.weightScheme == 2 ? 1.0 / (ws.sigP[i] * ws.sigP[i])
                       : ws.weightScheme == 3 ? 1.0 / (dV * dV)
                                              : 1.0 / (dV * dV + ws.sigP[i] * ws.sigP[i]);
      double J[4];
      for (int j = 0; j < n; ++j) {
        eoscore::EosModel up = m, down = m;
        const double h = 1e-6 * std::fabs(slot(m, slots[j]));
        setSlot(up, slots[j], slot(m, slots[j]) + h);
        setSlot(down, slots[j], slot(m, slots[j]) - h);
        eoscore::applyImpliedValues(up);
        eoscore::applyImpliedValues(down);
        J[j] = (eoscore::pressureAtVolume(up, ws.V[i]) - eoscore::pressureAtVolume(down, ws.V[i])) / (2 * h);
      }
      const double r = ws.P[i] - pc;
      chi2 += w * r * r;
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
    eoscore::applyImpliedValues(m);
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) inverse[j][k] = a[j][k];
    }
  }
  chi2 /= ws.count - n;
  const double scale = (ws.weightScheme == 1 || chi2 > 1.0) ? chi2 : 1.0;
  Solution s{{}, {}, n};
  for (int j = 0; j < n; ++j) {
    s.values[j] = slot(m, slots[j]);
    s.esd[j] = std::sqrt(scale * inverse[j][j]);
  }
  return s;
}

struct FitCase {
  const char* name;
  eoscore::EosModel truth;
  double start[4];
  int refine[4];
  int scheme;
  double noise, sigP, sigV;
  double vMin, vMax;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

// Pressures of the true model at evenly spaced volumes, with a fixed
// pseudo-random error so that the residuals are not rounding noise.
void loadData(Workspace& ws, const FitCase& c, int count) {
  eoscore::EosModel truth = c.truth;
  eoscore::applyImpliedValues(truth);
  ws.count = count;
  for (int i = 0; i < count; ++i) {
    ws.V[i] = c.vMax - (c.vMax - c.vMin) * i / (count - 1);
    ws.P[i] = eoscore::pressureAtVolume(truth, ws.V[i]) + c.noise * std::sin(1.7 * i + 0.3);
    ws.sigP[i] = c.sigP * (1.0 + 0.5 * std::cos(0.9 * i));
    ws.sigV[i] = c.sigV * (1.0 + 0.3 * std::sin(1.3 * i));
  }
  ws.dataLoaded = 1;
  ws.eos = truth;
  for (int k = 0; k < 4; ++k) {
    setSlot(ws.eos, k, c.start[k]);
    ws.refine[k] = c.refine[k];
  }
  eoscore::applyImpliedValues(ws.eos);
  ws.weightScheme = c.scheme;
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

class FitRecovers : public WorkspaceSession, public testing::WithParamInterface<FitCase> {};

TEST_P(FitRecovers, AgreesWithAnIndependentSolution) {
  const FitCase& c = GetParam();
  loadData(ws_, c, 12);
  type(std::string(20, '\n'));  // the pauses of the report
  const Solution want = independentFit(ws_);
  FitWork fw;
  leastSquaresFit(ws_, fw);
  EXPECT_LT(fw.cycle, 10) << console_.str();
  if (c.scheme != 1) {
    EXPECT_EQ(fw.varianceScale, fw.weightedChi2 > 1.0 ? fw.weightedChi2 : 1.0);
  }
  ASSERT_EQ(fw.nRefined, want.n);
  for (int j = 0, k = 0; k < 4; ++k) {
    if (c.refine[k] != 1) {
      if (k < c.truth.order) {
        EXPECT_EQ(slot(ws_.eos, k), c.start[k]) << "slot " << k << " held fixed";
      }
      continue;
    }
    EXPECT_NEAR(slot(ws_.eos, k), want.values[j], kParameterTolerance * std::fabs(want.values[j])) << k;
    EXPECT_NEAR(fw.esd[j], want.esd[j], kEsdTolerance * want.esd[j]) << k;
    // with small errors the refined values are near the true ones
    EXPECT_NEAR(slot(ws_.eos, k), slot(c.truth, k), 0.05 * std::fabs(slot(c.truth, k)) + 0.01) << k;
    ++j;
  }
  // the implied parameters follow the refined ones
  eoscore::EosModel implied = ws_.eos;
  eoscore::applyImpliedValues(implied);
  EXPECT_EQ(implied.Kp, ws_.eos.Kp);
  EXPECT_EQ(implied.Kpp, ws_.eos.Kpp);
}

INSTANTIATE_TEST_SUITE_P(LeastSquares, FitRecovers, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkspaceSession, LinearFitKeepsTheRefinedVolumeItself) {
  loadData(ws_, kFitCases[13], 12);
  type(std::string(20, '\n'));
  leastSquaresFit(ws_);
  EXPECT_EQ(ws_.eos.Vo, ws_.fitValues[0]);
}

TEST_F(WorkspaceSession, NoRefinedParameterGivesStatisticsOfTheStart) {
  FitCase c = kFitCases[0];
  for (int& r : c.refine) r = 0;
  loadData(ws_, c, 12);
  const eoscore::EosModel start = ws_.eos;
  type(std::string(20, '\n'));
  FitWork fw;
  leastSquaresFit(ws_, fw);
  EXPECT_EQ(fw.cycle, 1);
  EXPECT_EQ(fw.nRefined, 0);
  EXPECT_EQ(ws_.eos.Vo, start.Vo);
  EXPECT_EQ(ws_.eos.Kp, start.Kp);
  double sum = 0.0;
  for (int i = 0; i < ws_.count; ++i) {
    EXPECT_EQ(ws_.Pcalc[i], eoscore::pressureAtVolume(start, ws_.V[i]));
    EXPECT_EQ(ws_.weight[i], 1.0);
    sum += (ws_.Pcalc[i] - ws_.P[i]) * (ws_.Pcalc[i] - ws_.P[i]);
  }
  EXPECT_DOUBLE_EQ(fw.weightedChi2, sum / ws_.count);
}

// Scheme 2 refuses a sigma of pressure below 1.0E-9 held in single
// precision: 1.0E-9 itself passes, a hair less fails, naming the point.
TEST_F(WorkspaceSession, SigmaOfPressureThreshold) {
  struct Case { double sigma; bool fails; };
  const Case cases[] = {{1.0e-9, false}, {9.9999997e-10, true}, {0.0, true}, {-1.0, true}, {NAN, false}};
  for (const Case& t : cases) {
    FitCase c = kFitCases[9];
    loadData(ws_, c, 12);
    ws_.sigP[3] = t.sigma;
    const eoscore::EosModel start = ws_.eos;
    type(std::string(20, '\n'));
    console_.str("");
    FitWork fw;
    leastSquaresFit(ws_, fw);
    const bool failed = console_.str().find("SIGMA FOR DATA POINT   4 IS TOO SMALL") != std::string::npos;
    EXPECT_EQ(failed, t.fails) << t.sigma;
    if (t.fails) {
      EXPECT_EQ(ws_.eos.Vo, start.Vo) << "a failed first cycle changes nothing";
    }
  }
}

}  // namespace
}  // namespace talvor
