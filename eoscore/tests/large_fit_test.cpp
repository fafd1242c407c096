// A fit of a large table runs its points in fixed blocks on the thread
// pool: the same bits on 1, 2 and 8 threads, and the model that made the
// data.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "eoscore/isotherm_fit.h"

namespace eos {
namespace {

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(LargeFit, SameBitsOnAnyNumberOfThreads) {
  // 5 blocks and a part: a BM3 model's pressures at 20483 volumes with
  // sigma(V) = 0.01 and a deterministic scatter of about that size.
  const Isotherm truth{EosType::BirchMurnaghan, 3, false, {46.56, 296.2, 4.13, 0.0}};
  const std::size_t n = 5 * 4096 + 3;
  std::vector<double> P(n), V(n), sigV(n, 0.01);
  unsigned state = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    const double u = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    V[i] = truth.p.Vo * (1.0 - 0.12 * static_cast<double>(i) / static_cast<double>(n)) + 0.02 * u;
    P[i] = pressure(truth, V[i] - 0.02 * u);
  }
  const PvData data{P, V, {}, sigV};
  IsothermFitRequest q;
  q.start = {EosType::BirchMurnaghan, 3, false, {46.0, 250.0, 4.0, 0.0}};
  applyImpliedValues(q.start);
  q.refine.set(Param::Vo);
  q.refine.set(Param::Ko);
  q.refine.set(Param::Kp);
  q.weighting = Weighting::SigmaV;

  std::vector<MinimiserResult> runs;
  for (int threads : {1, 2, 8}) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    runs.push_back(fitIsotherm(std::span<const PvData>(&data, 1), q).fit);
  }
  for (const MinimiserResult& r : runs) {
    ASSERT_EQ(r.status, MinimiserStatus::Converged);
    EXPECT_TRUE(sameBits(r.parameters, runs[0].parameters));
    EXPECT_TRUE(sameBits(r.covariance, runs[0].covariance));
    EXPECT_TRUE(sameBits(r.model, runs[0].model));
    EXPECT_TRUE(sameBits(r.weight, runs[0].weight));
    EXPECT_TRUE(sameBits({r.chi2w, r.aic}, {runs[0].chi2w, runs[0].aic}));
    EXPECT_EQ(r.iterations, runs[0].iterations);
  }
  // The scatter is symmetric about the model: the fit finds it again well
  // within the ESDs of 20483 points.
  EXPECT_NEAR(runs[0].parameters[0], truth.p.Vo, 3 * runs[0].esd[0] + 1e-4);
  EXPECT_NEAR(runs[0].parameters[1], truth.p.Ko, 3 * runs[0].esd[1] + 0.1);
  EXPECT_NEAR(runs[0].parameters[2], truth.p.Kp, 3 * runs[0].esd[2] + 0.01);
}

// The weight that fails is the first in the table, whichever block finds it.
TEST(LargeFit, NamesTheFirstPointWhoseWeightFails) {
  const std::size_t n = 3 * 4096;
  std::vector<double> P(n), V(n), sigP(n, 0.1);
  const Isotherm truth{EosType::BirchMurnaghan, 2, false, {46.56, 296.2, 4.0, 0.0}};
  for (std::size_t i = 0; i < n; ++i) {
    V[i] = truth.p.Vo * (1.0 - 0.1 * static_cast<double>(i) / static_cast<double>(n));
    P[i] = pressure(truth, V[i]);
  }
  sigP[9000] = 0.0;
  sigP[5000] = 0.0;
  const PvData data{P, V, sigP, {}};
  IsothermFitRequest q;
  q.start = truth;
  q.refine.set(Param::Vo);
  q.refine.set(Param::Ko);
  q.weighting = Weighting::SigmaP;
  const IsothermFitResult r = fitIsotherm(std::span<const PvData>(&data, 1), q);
  EXPECT_EQ(r.status, MinimiserStatus::WeightFailed);
  EXPECT_EQ(r.failedPoint, 5000);
}

}  // namespace
}  // namespace eos
