// Confidence levels, one-parameter intervals and joint ellipses.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "eos_test_support.h"
#include "eoscore/fit.h"
#include "eoscore/uncertainty.h"

namespace eoscore {
namespace {

// Quantiles of the chi^2 distribution from the published tables, and the
// levels of 1, 2 and 3 sigma (erf(k/sqrt 2)) that give k^2 for one parameter.
TEST(ConfidenceChiSquare, MatchesTheTables) {
  struct Row {
    double level;
    int parameters;
    double value;
    double tolerance;
  };
  const Row rows[] = {
      {0.6826894921370859, 1, 1.0, 1e-12},    {0.9544997361036416, 1, 4.0, 1e-12},
      {0.9973002039367398, 1, 9.0, 1e-11},    {0.95, 1, 3.841458820694124, 1e-12},
      {0.99, 1, 6.634896601021214, 1e-12},    {0.6827, 2, 2.2957, 1e-4},
      {0.9545, 2, 6.1801, 1e-4},              {0.95, 2, 5.991464547107979, 1e-12},
      {0.99, 2, 9.210340371976183, 1e-12},    {0.5, 1, 0.454936423119572, 1e-12},
  };
  for (const Row& r : rows) {
    EXPECT_RELATIVELY_NEAR(confidenceChiSquare(r.level, r.parameters), r.value, r.tolerance)
        << r.level << " for " << r.parameters;
  }
  for (const double level : {0.0, 1.0, -0.5, 1.5, std::nan("")}) {
    EXPECT_TRUE(std::isnan(confidenceChiSquare(level, 1))) << level;
  }
  EXPECT_TRUE(std::isnan(confidenceChiSquare(0.95, 3)));
}

struct Fixture {
  EosModel m{kBirchMurnaghan, 3, 0, 46.5566, 296.1, 4.24, 0.0};
  ParameterCovariance c;
  Fixture() {
    applyImpliedValues(m);
    c.count = 3;
    const double sigma[3] = {0.0113, 4.7, 0.44};
    const double rho[3][3] = {{1.0, -0.55, 0.42}, {-0.55, 1.0, -0.93}, {0.42, -0.93, 1.0}};
    for (int i = 0; i < 3; ++i) {
      c.slots[i] = i;
      for (int j = 0; j < 3; ++j) c.matrix[i][j] = rho[i][j] * sigma[i] * sigma[j];
    }
  }
};

TEST(ConfidenceHalfWidth, IsTheNormalQuantileTimesTheEsd) {
  const Fixture f;
  EXPECT_RELATIVELY_NEAR(confidenceHalfWidth(f.m, f.c, 1, 0.95), 1.959963984540054 * 4.7, 1e-12);
  EXPECT_RELATIVELY_NEAR(confidenceHalfWidth(f.m, f.c, 2, 0.6826894921370859), 0.44, 1e-12);
  EXPECT_TRUE(std::isnan(confidenceHalfWidth(f.m, f.c, 1, 1.0)));
}

// Every point p of the Ko-Kp ellipse satisfies (p - centre)^T C2^-1 (p -
// centre) = delta-chi^2 of the level, with C2 inverted here; the polyline
// closes and goes round once.
TEST(ConfidenceEllipse, PointsLieOnTheLevelsDeltaChiSquare) {
  const Fixture f;
  for (const double level : {0.6827, 0.9545}) {
    std::vector<double> x(181), y(181);
    ASSERT_TRUE(confidenceEllipse(f.m, f.c, 1, 2, level, x, y));
    const double a = f.c.matrix[1][1], b = f.c.matrix[1][2], d = f.c.matrix[2][2];
    const double det = a * d - b * b;
    const double expected = confidenceChiSquare(level, 2);
    double turned = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double dx = x[k] - f.m.Ko, dy = y[k] - f.m.Kp;
      const double q = (d * dx * dx - 2.0 * b * dx * dy + a * dy * dy) / det;
      EXPECT_RELATIVELY_NEAR(q, expected, 1e-12) << "point " << k;
      if (k > 0) {
        const double previous = std::atan2((y[k - 1] - f.m.Kp) / 0.44, (x[k - 1] - f.m.Ko) / 4.7);
        const double current = std::atan2(dy / 0.44, dx / 4.7);
        turned += std::remainder(current - previous, 2.0 * std::numbers::pi);
      }
    }
    EXPECT_EQ(x.front(), x.back());
    EXPECT_EQ(y.front(), y.back());
    EXPECT_NEAR(std::fabs(turned), 2.0 * std::numbers::pi, 1e-9);
  }
}

TEST(ConfidenceEllipse, RefusesWhatHasNoEllipse) {
  const Fixture f;
  std::vector<double> x(50, 7.0), y(50, 7.0), shortY(49, 7.0), two(2, 7.0);
  ParameterCovariance correlated = f.c;
  correlated.matrix[1][2] = correlated.matrix[2][1] = std::sqrt(f.c.matrix[1][1] * f.c.matrix[2][2]);
  ParameterCovariance voKo = f.c;
  voKo.count = 2;
  EXPECT_FALSE(confidenceEllipse(f.m, f.c, 1, 3, 0.95, x, y)) << "Kpp is implied, not refined";
  EXPECT_FALSE(confidenceEllipse(f.m, voKo, 1, 2, 0.95, x, y)) << "Kp fixed";
  EXPECT_FALSE(confidenceEllipse(f.m, f.c, 1, 1, 0.95, x, y)) << "one slot twice";
  EXPECT_FALSE(confidenceEllipse(f.m, f.c, 1, 2, 0.95, x, shortY)) << "sizes differ";
  EXPECT_FALSE(confidenceEllipse(f.m, f.c, 1, 2, 0.95, two, two)) << "fewer than 3 points";
  EXPECT_FALSE(confidenceEllipse(f.m, f.c, 1, 2, 1.0, x, y)) << "level 1";
  EXPECT_FALSE(confidenceEllipse(f.m, correlated, 1, 2, 0.95, x, y)) << "correlation 1";
  for (double v : x) EXPECT_EQ(v, 7.0);
}

// On a real fit the ellipse is where the fit gets worse by the level's
// delta-chi^2: at each point (Ko and Kp held there, Vo refitted) the sum of
// squared residuals exceeds the best fit's by delta-chi^2 times the variance
// scale, to within the few percent that the model's curvature allows (4 % at
// delta-chi^2 = 1, 6.5 % at 68.3 %, 11 % at 95.4 % here, where K' is known to
// a tenth). Stishovite at 300 K (Nishihara et al. 2005), third-order
// Birch-Murnaghan, unit weights.
TEST(ConfidenceEllipse, BoundsTheRegionOfARealFit) {
  const std::vector<double> P{0.0, 4.76, 7.51, 10.7, 13.55, 14.63, 16.19, 17.87, 19.53, 21.23};
  const std::vector<double> V{46.56, 45.82, 45.46, 45.03, 44.64, 44.51, 44.32, 44.11, 43.92, 43.73};
  const FitData data{P, V, {}, {}};
  EosModel start{kBirchMurnaghan, 3, 0, 46.56, 296.0, 4.2, 0.0};
  applyImpliedValues(start);
  FitOptions all;
  all.refine[0] = all.refine[1] = all.refine[2] = 1;
  const FitResult best = fitEos(start, all, data);
  ASSERT_EQ(best.status, FitStatus::Converged);
  ASSERT_TRUE(best.rescaled);
  FitOptions voOnly = all;
  voOnly.refine[1] = voOnly.refine[2] = 0;
  for (const double level : {0.3935, 0.6827}) {
    std::vector<double> x(13), y(13);
    ASSERT_TRUE(confidenceEllipse(best.model, best.covariance, 1, 2, level, x, y));
    for (std::size_t k = 0; k + 1 < x.size(); ++k) {
      EosModel held = best.model;
      held.Ko = x[k];
      held.Kp = y[k];
      applyImpliedValues(held);
      const FitResult r = fitEos(held, voOnly, data);
      ASSERT_EQ(r.status, FitStatus::Converged);
      const double rise = r.statistics.weightedSumSquares - best.statistics.weightedSumSquares;
      EXPECT_RELATIVELY_NEAR(rise / best.varianceScale, confidenceChiSquare(level, 2), 0.07) << "point " << k;
    }
  }
}

}  // namespace
}  // namespace eoscore
