// The residual statistics of a fit on hand-computed residuals, and the rules
// of the maximum delta-pressure.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fit_statistics.h"

namespace eoscore::detail {
namespace {

// Small residual sets with known answers go through fitStatistics, first for every statistic, then
// for the choice of maxDelta alone.
TEST(FitStatistics, HandComputedCase) {
  // delP = -1, 1, 0 with weights 1, 4, 1 and one refined parameter
  const std::vector<double> P = {10.0, 20.0, 30.0}, Pcalc = {11.0, 19.0, 30.0}, w = {1.0, 4.0, 1.0};
  const FitStatistics s = fitStatistics(P, Pcalc, w, 1);
  EXPECT_DOUBLE_EQ(s.ru, 100.0 * 2.0 / 60.0);
  // Weighted squares 1 + 4 + 0 = 5 over weighted P squared 100 + 1600 + 900 = 2600.
  EXPECT_DOUBLE_EQ(s.rw, 100.0 * std::sqrt(5.0 / 2600.0));
  // Three points less one parameter leave a divisor of 2: 2 / 2 here, 5 / 2 weighted.
  EXPECT_EQ(s.chi2, 1.0);
  EXPECT_EQ(s.weightedChi2, 2.5);
  EXPECT_EQ(s.sumSquares, 2.0);
  EXPECT_EQ(s.weightedSumSquares, 5.0);
  EXPECT_EQ(s.maxDelta, -1.0);
}

TEST(FitStatistics, MaximumDeltaPressureKeepsItsSignAndTheFirstOfEqualSizes) {
  struct Case { const char* name; std::vector<double> residuals; double want; };
  const Case cases[] = {
      {"FirstOfEqualMagnitudes", {1.0, -2.0, 2.0, 0.5}, -2.0},
      {"NaNNeverWins", {0.5, NAN, 1.25, -1.0}, 1.25},
      {"AllZero", {0.0, 0.0, 0.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) {
    std::vector<double> P, Pcalc, w;
    for (std::size_t i = 0; i < c.residuals.size(); ++i) {
      Pcalc.push_back(10.0 + static_cast<double>(i));
      // Quarter steps added to small integers are exact in binary, so P - Pcalc returns the
      // residual unrounded and EXPECT_EQ can be used.
      P.push_back(Pcalc.back() + c.residuals[i]);
      w.push_back(1.0);
    }
    EXPECT_EQ(fitStatistics(P, Pcalc, w, 0).maxDelta, c.want) << c.name;
  }
}

}  // namespace
}  // namespace eoscore::detail
