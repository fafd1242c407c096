// Integral of V dP: trapezoid stages, Simpson extrapolation, stage counts,
// and the guards against stages that would run for hours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"
#include "eoscore/volume_search.h"

namespace eoscore {
namespace {

using testing_support::kIntegralTolerance;
using testing_support::relativeDifference;

EosModel implied(EosModel m) {
  applyImpliedValues(m);
  return m;
}

const EosModel kMurnaghan{1, 3, 0, 100, 100, 4, 0};
const EosModel kBirch = implied({2, 3, 0, 100, 100, 4, 0});

struct IntegralCase {
  const char* name;
  EosModel model;
  double P;
  int wantStages;
  // Relative distance below the Murnaghan closed form: from, to.
  double belowFrom;
  double belowTo;
};

const IntegralCase kIntegrals[] = {
    {"MurnaghanP10", kMurnaghan, 10, 4, -kIntegralTolerance, kIntegralTolerance},
    {"MurnaghanSmallPressureMeetsTestAtThirdStage", kMurnaghan, 0.5, 3, -kIntegralTolerance,
     kIntegralTolerance},
    {"MurnaghanP50", kMurnaghan, 50, 6, -kIntegralTolerance, kIntegralTolerance},
    {"BirchP10SlightlyBelowMurnaghan", kBirch, 10, 4, 5e-5, 2e-4},
};

class Integral : public testing::TestWithParam<IntegralCase> {};

TEST_P(Integral, StagesAndClosedForm) {
  const IntegralCase& c = GetParam();
  int stages = 0;
  const double I = volumeIntegral(c.model, c.P, stages);
  const double M = murnaghanVolumeIntegral(c.model, c.P);
  EXPECT_EQ(stages, c.wantStages);
  const double below = (M - I) / M;
  EXPECT_GE(below, c.belowFrom);
  EXPECT_LE(below, c.belowTo);
}

INSTANTIATE_TEST_SUITE_P(VolumeIntegral, Integral, testing::ValuesIn(kIntegrals),
                         [](const auto& i) { return std::string(i.param.name); });

// The result is the first Simpson estimate (4 T_j - T_(j-1)) / 3 that moves
// less than 1.0E-6 (single precision) relative from the one before.
TEST(VolumeIntegral, IsSimpsonExtrapolationOfTrapezoidStages) {
  const EosModel m = implied({4, 4, 0, 100, 160, 5.5, -0.05});
  const double P = 40;
  double s = 0;
  int n = 0;
  double previousTrapezoid = -1.0000000150474662e+30;
  double previousEstimate = previousTrapezoid;
  double want = 0;
  int wantStages = 0;
  for (int j = 1; j <= 10 && wantStages == 0; ++j) {
    trapezoidStage(m, P, j, s, n);
    const double S = (4 * s - previousTrapezoid) / 3;
    if (std::fabs(S - previousEstimate) < 9.999999974752427e-07 * std::fabs(previousEstimate)) {
      want = S;
      wantStages = j;
    }
    previousTrapezoid = s;
    previousEstimate = S;
  }
  int stages = 0;
  EXPECT_EQ(volumeIntegral(m, P, stages), want);
  EXPECT_EQ(stages, wantStages);
}

// Stage 1 takes Vo at zero pressure without a search; stage j adds
// 2^(j-2) midpoints at accumulated pressures and doubles the count.
TEST(VolumeIntegral, TrapezoidStagesRefineByMidpoints) {
  const EosModel& m = kMurnaghan;
  const double P = 30;
  double s = 0;
  int n = 0;
  trapezoidStage(m, P, 1, s, n);
  double want = 0.5 * P * (volumeAtPressure(m, P) + 100);
  EXPECT_EQ(s, want);
  EXPECT_EQ(n, 1);
  trapezoidStage(m, P, 2, s, n);
  want = (volumeAtPressure(m, 15) * P / 1 + want) * 0.5;
  EXPECT_EQ(s, want);
  EXPECT_EQ(n, 2);
  trapezoidStage(m, P, 3, s, n);
  want = ((volumeAtPressure(m, 7.5) + volumeAtPressure(m, 7.5 + 15)) * P / 2 + want) * 0.5;
  EXPECT_EQ(s, want);
  EXPECT_EQ(n, 4);
}

// The relative test can never accept two estimates that are both exactly 0:
// the integral to zero pressure would run all 40 stages.
TEST(VolumeIntegral, ZeroIntegralStopsAtTheThirdStage) {
  for (const EosModel& m : {kMurnaghan, kBirch}) {
    int stages = 0;
    EXPECT_SAME_DOUBLE(volumeIntegral(m, 0.0, stages), 0.0);
    EXPECT_EQ(stages, 3);
  }
}

// Non-finite parameters (a diverged fit that was kept) used to run all 40
// stages, 2^38 volume searches: the first estimate that is not finite ends
// the integral with the stage count 41.
struct NotFiniteCase {
  const char* name;
  EosModel model;
  double P;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const NotFiniteCase kNotFinite[] = {
    {"BirchVoNotANumber", {2, 3, 0, kNaN, 100, 4, 0}, 10},
    {"VinetVoInfinite", {3, 3, 0, kInfinity, 100, 4, 0}, 10},
    {"NaturalKoInfinite", {4, 3, 0, 100, kInfinity, 4, 0}, 10},
    {"MurnaghanKoNotANumber", {1, 3, 0, 100, kNaN, 4, 0}, 10},
    {"MurnaghanTensionBeyondMinusKoOverKp", {1, 3, 0, 100, 100, 4, 0}, -30},
};

class NotFiniteIntegral : public testing::TestWithParam<NotFiniteCase> {};

TEST_P(NotFiniteIntegral, StopsWithStageCount41) {
  const NotFiniteCase& c = GetParam();
  int stages = 0;
  EXPECT_FALSE(std::isfinite(volumeIntegral(c.model, c.P, stages)));
  EXPECT_EQ(stages, 41);
}

INSTANTIATE_TEST_SUITE_P(VolumeIntegral, NotFiniteIntegral, testing::ValuesIn(kNotFinite),
                         [](const auto& i) { return std::string(i.param.name); });

// A target pressure no volume reaches made every search above the model's
// pressure maximum take 10001 trial volumes, and the stages ran for minutes
// or years: such a target now gives NaN at once.
// The volume at the target is asked for first, for every type: the
// Murnaghan closed form of a degenerate model (Vo = 0) also gives exactly Vo.
TEST(VolumeIntegral, PressureNoVolumeReachesIsNotANumber) {
  const EosModel withMaximum = implied({2, 3, 0, 100, 100, -2, 0});
  const EosModel degenerate = implied({2, 3, 0, 0, 100, 4, 0});
  const EosModel degenerateMurnaghan{1, 3, 0, 0, 100, 4, 0};
  for (const EosModel& m : {withMaximum, degenerate, degenerateMurnaghan}) {
    int stages = 0;
    EXPECT_TRUE(std::isnan(volumeIntegral(m, 30, stages)));
    EXPECT_EQ(stages, 41);
  }
  int stages = 0;
  EXPECT_TRUE(std::isfinite(volumeIntegral(withMaximum, 5, stages)));
  EXPECT_LE(stages, 40);
}

TEST(VolumeIntegral, MurnaghanClosedForm) {
  // ((1 + P Kp/Ko)^(1 - 1/Kp) - 1) Vo / ((Kp - 1)/Ko)
  EXPECT_DOUBLE_EQ(murnaghanVolumeIntegral(kMurnaghan, 10),
                   (std::pow(1.4, 0.75) - 1) * 100 / 0.03);
  EXPECT_FALSE(std::isfinite(murnaghanVolumeIntegral({1, 3, 0, 100, 100, 1, 0}, 10)));
}

}  // namespace
}  // namespace eoscore

namespace eoscore {
namespace {

// Estimates that never settle ran all 40 stages, 2^38 volume searches: a
// Vinet model whose search fails at some integration pressures (the integrand
// jumps to Vo there), and a Murnaghan model with K'o just above 1 at a huge
// pressure (the integral grows like a logarithm). The stages end within a
// bound of work and report that they did not converge.
TEST(VolumeIntegral, EstimatesThatNeverSettleEndAsNotConverged) {
  struct Case { const char* name; EosModel m; double P; };
  const Case cases[] = {
      {"VinetWithFailingSearches", implied({3, 3, 0, 2, 0.001, 0, 0}), 250},
      {"MurnaghanNearKpOfOne", implied({1, 3, 0, 100, 100, 1.00000001, 0}), 1.5e216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int stages = 0;
    volumeIntegral(c.m, c.P, stages);
    EXPECT_EQ(stages, 41);
  }
}

}  // namespace
}  // namespace eoscore

namespace eoscore {
namespace {

// The integral with a cache of the searches' stepping pressures, one cache
// for every model in turn: the same value and stage count, bit for bit, also
// where the stages end at the bound on their work, which counts a pressure
// taken from the cache as evaluated.
TEST(VolumeIntegral, GivesTheSameBitsWithACache) {
  struct Case { EosModel m; double P; };
  const Case cases[] = {
      {kMurnaghan, 10},
      {kBirch, 10},
      {kBirch, 0.5},
      {kBirch, 0},
      {implied({3, 3, 0, 100, 160, 5.5, 0}), 80},
      {implied({4, 4, 0, 100, 160, 5.5, -0.05}), 40},
      {implied({2, 4, 0, 74.7, 160, 4.2, -0.03}), 1000},
      {implied({2, 3, 0, 100, 100, -2, 0}), 5},
      {implied({2, 3, 0, 100, 100, -2, 0}), 30},
      {implied({3, 3, 0, 2, 0.001, 0, 0}), 250},  // ends at the bound
      {implied({2, 3, 0, 100, 100, 4, 0}), 60},
  };
  VolumeSearchCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.m.type << " P " << c.P);
    int stages = 0;
    int stagesWithCache = 0;
    const double without = volumeIntegral(c.m, c.P, stages);
    EXPECT_SAME_DOUBLE(volumeIntegral(c.m, c.P, stagesWithCache, cache), without);
    EXPECT_EQ(stagesWithCache, stages);
  }
}

}  // namespace
}  // namespace eoscore
