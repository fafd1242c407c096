// The precise volume at a pressure, against a bisection to adjacent doubles,
// and the pressures at which no volume on the branch through Vo exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "eos_test_support.h"
#include "eoscore/uncertainty.h"

namespace eoscore {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Distance in units in the last place between two positive doubles.
std::int64_t ulpsApart(double a, double b) {
  std::int64_t ia;
  std::int64_t ib;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return ia > ib ? ia - ib : ib - ia;
}

// The volume between lo and hi (P(lo) > P > P(hi)) whose pressure is P,
// bisected until lo and hi are adjacent doubles; the one of the two with the
// smaller residual.
double bisectVolume(const EosModel& m, double P, double lo, double hi) {
  while (std::nextafter(lo, hi) < hi) {
    const double mid = lo + 0.5 * (hi - lo);
    if (mid <= lo || mid >= hi) break;
    if (pressureAtVolume(m, mid) > P) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return std::fabs(pressureAtVolume(m, lo) - P) <= std::fabs(pressureAtVolume(m, hi) - P) ? lo : hi;
}

// True when P(V) falls strictly over [a, b], sampled at 2000 volumes.
bool fallsOver(const EosModel& m, double a, double b) {
  double previous = pressureAtVolume(m, a);
  for (int i = 1; i <= 2000; ++i) {
    const double p = pressureAtVolume(m, a + (b - a) * i / 2000.0);
    if (!(p < previous)) return false;
    previous = p;
  }
  return true;
}

EosModel randomModel(std::mt19937_64& rng, int type, int order) {
  std::uniform_real_distribution<double> vo(1.0, 1000.0), ko(5.0, 600.0), kp(2.5, 9.0),
      kpp(-0.5, 0.5);
  EosModel m{type, order, 0, vo(rng), ko(rng), kp(rng), 0.0};
  m.Kpp = kpp(rng) * 10.0 / m.Ko;
  applyImpliedValues(m);
  return m;
}

using testing_support::kEveryTypeOrder;
using testing_support::TypeOrder;

// Random models of every type and order, random volumes from 0.45 Vo to
// 1.15 Vo on the branch: the volume found at their pressure is the bisected
// one to within a few units in the last place.
TEST(SolveVolume, AgreesWithBisectionToTheLastPlaces) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> ratio(0.45, 1.15);
  int checked = 0;
  for (const TypeOrder& to : kEveryTypeOrder) {
    for (int trial = 0; trial < 60; ++trial) {
      const EosModel m = randomModel(rng, to.type, to.order);
      const double target = m.Vo * ratio(rng);
      const double lo = std::fmin(target, m.Vo) * 0.98;
      const double hi = std::fmax(target, m.Vo) * 1.02;
      if (!fallsOver(m, lo, hi)) continue;
      const double P = pressureAtVolume(m, target);
      const double expected = bisectVolume(m, P, lo, hi);
      double V = kNaN;
      ASSERT_TRUE(solveVolume(m, P, V)) << "type " << m.type << " order " << m.order << " P " << P;
      EXPECT_LE(ulpsApart(V, expected), 8) << "type " << m.type << " order " << m.order << " P " << P
                                           << ": " << V << " against " << expected;
      ++checked;
    }
  }
  // The models are drawn so that nearly all have a branch over the range.
  EXPECT_GT(checked, 400);
}

// The console's search stops at |P| 1.0E-5; the precise volume lies within the
// few parts in 1e6 that this leaves. Murnaghan's closed form is the same.
TEST(SolveVolume, AgreesWithTheConsoleSearchToItsTolerance) {
  const EosModel models[] = {{kBirchMurnaghan, 3, 0, 100.0, 100.0, -2.0, 0.0},
                             {kVinet, 3, 0, 162.5, 125.0, 4.0, 0.0},
                             {kNaturalStrain, 4, 0, 46.5, 300.0, 4.5, -0.02}};
  for (const EosModel& m : models) {
    for (const double P : {-2.0, 0.5, 5.0}) {
      double V = kNaN;
      ASSERT_TRUE(solveVolume(m, P, V));
      EXPECT_RELATIVELY_NEAR(V, volumeAtPressure(m, P), 1e-5);
    }
  }
  const EosModel murnaghan{kMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0};
  for (const double P : {-20.0, 0.5, 10.0, 300.0}) {
    double V = kNaN;
    ASSERT_TRUE(solveVolume(murnaghan, P, V));
    EXPECT_SAME_DOUBLE(V, volumeAtPressure(murnaghan, P));
  }
}

TEST(SolveVolume, ZeroPressureIsVoExactly) {
  for (const TypeOrder& to : kEveryTypeOrder) {
    EosModel m{to.type, to.order, 0, 46.5126, 309.9, 4.59, 0.0};
    applyImpliedValues(m);
    double V = kNaN;
    ASSERT_TRUE(solveVolume(m, 0.0, V));
    EXPECT_SAME_DOUBLE(V, 46.5126);
  }
}

// Pressures that no volume on the branch through Vo reaches, and models
// that have no value there: not found, and V keeps what it held.
TEST(SolveVolume, SaysWhenNoVolumeHasThePressure) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    EosModel m;
    double P;
  };
  const Case cases[] = {
      {"beyond the pressure maximum near 11", {kBirchMurnaghan, 3, 0, 100.0, 100.0, -2.0, 0.0}, 30.0},
      {"just beyond that maximum", {kBirchMurnaghan, 3, 0, 100.0, 100.0, -2.0, 0.0}, 11.1},
      {"beyond the minimum in tension", {kBirchMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0}, -60.0},
      {"Vinet beyond its minimum in tension", {kVinet, 3, 0, 100.0, 100.0, 4.0, 0.0}, -40.0},
      {"Murnaghan tension beyond -Ko/Kp", {kMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0}, -25.0},
      {"Murnaghan with Kp < 0 beyond its maximum", {kMurnaghan, 3, 0, 100.0, 100.0, -2.0, 0.0}, 60.0},
      {"no model entered (all zero)", {kBirchMurnaghan, 3, 0, 0.0, 0.0, 0.0, 0.0}, 5.0},
      {"no model entered, zero pressure", {kBirchMurnaghan, 3, 0, 0.0, 0.0, 0.0, 0.0}, 0.0},
      {"Ko not a number", {kVinet, 3, 0, 100.0, kNaN, 4.0, 0.0}, 5.0},
      {"Murnaghan with Kp = 0", {kMurnaghan, 3, 0, 100.0, 100.0, 0.0, 0.0}, 5.0},
      {"negative Ko", {kNaturalStrain, 3, 0, 100.0, -100.0, 4.0, 0.0}, 5.0},
      {"pressure not a number", {kBirchMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0}, kNaN},
      {"infinite pressure", {kBirchMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0}, inf},
  };
  for (const Case& c : cases) {
    double V = 7.0;
    EXPECT_FALSE(solveVolume(c.m, c.P, V)) << c.name << ": " << V;
    EXPECT_EQ(V, 7.0) << c.name;
  }
}

// A parameter that is not finite where the pressure reads it leaves the
// model without a value at Vo, hence without a branch; one the pressure does
// not read changes nothing.
TEST(SolveVolume, ParametersThatAreNotFiniteWhereThePressureReadsThem) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const TypeOrder& to : kEveryTypeOrder) {
    if (to.type == kMurnaghan) continue;
    for (const double bad : {kNaN, inf, -inf}) {
      for (int slot = 1; slot < 4; ++slot) {
        EosModel m{to.type, to.order, 0, 46.5, 300.0, 4.5, -0.02};
        double* values[4] = {&m.Vo, &m.Ko, &m.Kp, &m.Kpp};
        *values[slot] = bad;
        const bool hasValue = m.Ko > 0.0 && pressureAtVolume(m, m.Vo) == 0.0;
        double V = 7.0;
        EXPECT_EQ(solveVolume(m, 5.0, V), hasValue && std::isfinite(m.Ko))
            << "type " << to.type << " order " << to.order << " slot " << slot << " " << bad;
        if (!hasValue) {
          EXPECT_EQ(V, 7.0);
        }
      }
    }
  }
}

// Close to the maximum the volume is still found, on the branch through Vo
// (above the volume of the maximum), not on the far side of it.
TEST(SolveVolume, FindsTheBranchThroughVoNearTheMaximum) {
  const EosModel m{kBirchMurnaghan, 3, 0, 100.0, 100.0, -2.0, 0.0};
  // The maximum: where the sampled pressure stops rising as V falls.
  double top = 0.0;
  double atTop = 0.0;
  for (double V = 100.0; V > 60.0; V -= 1e-4) {
    const double p = pressureAtVolume(m, V);
    if (p > top) {
      top = p;
      atTop = V;
    }
  }
  ASSERT_NEAR(top, 11.0, 0.1);
  double V = kNaN;
  ASSERT_TRUE(solveVolume(m, top - 1e-3, V));
  EXPECT_GT(V, atTop);
  EXPECT_NEAR(pressureAtVolume(m, V), top - 1e-3, 1e-12);
}

}  // namespace
}  // namespace eoscore
