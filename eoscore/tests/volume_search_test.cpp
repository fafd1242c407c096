// Volume at a pressure: the Murnaghan closed form and the stepping search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"
#include "eoscore/volume_search.h"

namespace eoscore {
namespace {

using testing_support::kSearchTolerance;

EosModel implied(EosModel m) {
  applyImpliedValues(m);
  return m;
}

TEST(VolumeSearch, MurnaghanClosedForm) {
  const EosModel m{1, 3, 0, 100, 100, 4, 0};
  EXPECT_DOUBLE_EQ(volumeAtPressure(m, 10), 100 * std::pow(1.4, -0.25));
}

TEST(VolumeSearch, MurnaghanTensionBeyondMinusKoOverKpHasNoVolume) {
  const EosModel m{1, 3, 0, 100, 100, 4, 0};
  EXPECT_TRUE(std::isnan(volumeAtPressure(m, -30)));
}

// Round trips over a grid of models and pressures, from tension to three
// times Ko: the found volume reproduces the pressure to |P| 1.0E-5, which
// is the search's stopping rule.
TEST(VolumeSearch, FindsTheVolumeOfAPressureForEveryModel) {
  for (int type = 1; type <= 5; ++type) {
    for (int order = 2; order <= 4; ++order) {
      for (double Kp : {3.5, 4.0, 6.0}) {
        const EosModel m =
            implied({type, order, 0, 50, 120, Kp, order == 4 ? -Kp / 120 : 0.0});
        for (double P : {-8.0, -1.0, 0.3, 5.0, 60.0, 120.0, 360.0}) {
          SCOPED_TRACE(testing::Message() << "type " << type << " order " << order
                                          << " Kp " << m.Kp << " P " << P);
          const double V = volumeAtPressure(m, P);
          EXPECT_LE(std::fabs(P - pressureAtVolume(m, V)), std::fabs(P) * kSearchTolerance);
          EXPECT_EQ(V > m.Vo, P < 0);
        }
      }
    }
  }
}

// Volumes of a model, back through the pressure to the volume.
TEST(VolumeSearch, PressureOfAVolumeLeadsBackToIt) {
  const EosModel models[] = {implied({2, 3, 0, 100, 160, 4, 0}),
                             implied({3, 3, 0, 100, 160, 5.5, 0}),
                             {4, 4, 0, 100, 160, 5.5, -0.05}};
  for (const EosModel& m : models) {
    for (double V : {55.0, 80.0, 96.0, 103.0}) {
      const double P = pressureAtVolume(m, V);
      const double relativeVolumeTolerance = std::fabs(P) * kSearchTolerance /
                                             bulkModulusAtVolume(m, V);
      EXPECT_NEAR(volumeAtPressure(m, P) / V, 1.0, 2 * relativeVolumeTolerance)
          << "type " << m.type << " V " << V;
    }
  }
}

// Above P(0.95 Vo) the first step up makes the residual grow and the search
// turns round and walks down.
TEST(VolumeSearch, TargetAboveTheStartingPressureTurnsRound) {
  const EosModel m = implied({2, 3, 0, 100, 100, 4, 0});
  ASSERT_GT(50.0, pressureAtVolume(m, 95));
  const double V = volumeAtPressure(m, 50);
  EXPECT_LT(V, 95.0);
  EXPECT_LE(std::fabs(50 - pressureAtVolume(m, V)), 50 * kSearchTolerance);
}

// The tolerance of P = 0 is 0: the search ends where the pressure is exactly
// 0, which is Vo or a volume within a rounding step of it.
TEST(VolumeSearch, ZeroPressureGivesVo) {
  for (int type : {2, 3, 4}) {
    const EosModel m = implied({type, 3, 0, 100, 160, 5.5, 0});
    const double V = volumeAtPressure(m, 0.0);
    EXPECT_NEAR(V, 100.0, 1e-13) << "type " << type;
    EXPECT_EQ(pressureAtVolume(m, V), 0.0) << "type " << type;
  }
}

// This model has a pressure maximum of about 11.0 near 0.84 Vo: 30 is
// reached by no volume, and after 10001 trial volumes the search gives Vo.
TEST(VolumeSearch, PressureAboveTheModelsMaximumGivesVo) {
  const EosModel m = implied({2, 3, 0, 100, 100, -2, 0});
  EXPECT_EQ(volumeAtPressure(m, 30), 100.0);
  const double V = volumeAtPressure(m, 5);
  EXPECT_LT(V, 100.0);
  EXPECT_LE(std::fabs(5 - pressureAtVolume(m, V)), 5 * kSearchTolerance);
}

TEST(VolumeSearch, PressureThatIsNotANumberEndsTheSearchAtOnce) {
  const EosModel m = implied({2, 3, 0, 100, 160, 4, 0});
  EXPECT_EQ(volumeAtPressure(m, std::nan("")), 100 * 0.949999988079071 + 100 * 0.009999999776482582);
}

// Whether the search found a volume. A found volume is the one
// volumeAtPressure returns; a volume not found leaves V untouched.
struct FoundCase {
  const char* name;
  EosModel model;
  double P;
  bool found;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const FoundCase kFoundCases[] = {
    // A pressure maximum of about 11.0: 5 is reached, 30 is not (10001 trial
    // volumes), nor is a tension beyond the model's spinodal.
    {"BelowThePressureMaximum", implied({2, 3, 0, 100, 100, -2, 0}), 5, true},
    {"AboveThePressureMaximum", implied({2, 3, 0, 100, 100, -2, 0}), 30, false},
    {"TensionBeyondTheSpinodal", implied({2, 3, 0, 100, 100, 4, 0}), -50, false},
    {"NegativePressureWithinReach", implied({4, 3, 0, 100, 160, 5.5, 0}), -8, true},
    // Pressure 0 ends on a residual of exactly 0 or after 10001 trial
    // volumes; either way its volume is Vo.
    {"ZeroPressureBirch", implied({2, 3, 0, 100, 160, 5.5, 0}), 0, true},
    {"ZeroPressureVinet", implied({3, 3, 0, 100, 160, 5.5, 0}), 0, true},
    {"ZeroPressureNaturalStrain", implied({4, 4, 0, 100, 160, 5.5, -0.05}), 0, true},
    // The residual is not a number: the pressure has no value where the
    // search stands.
    {"DegenerateModelWithVoZero", implied({2, 3, 0, 0, 100, 4, 0}), 5, false},
    {"DegenerateModelAtZeroPressure", implied({2, 3, 0, 0, 100, 4, 0}), 0, false},
    {"PressureNotANumber", implied({2, 3, 0, 100, 160, 4, 0}), kNaN, false},
    // The closed form: found unless the volume is not a number.
    {"MurnaghanClosedForm", {1, 3, 0, 100, 100, 4, 0}, 10, true},
    {"MurnaghanAtTheEndOfTension", {1, 3, 0, 100, 100, 4, 0}, -25, true},
    {"MurnaghanTensionBeyondMinusKoOverKp", {1, 3, 0, 100, 100, 4, 0}, -30, false},
};

class FindVolume : public testing::TestWithParam<FoundCase> {};

TEST_P(FindVolume, SaysWhetherItFoundAVolume) {
  const FoundCase& c = GetParam();
  double V = -1.0;
  EXPECT_EQ(findVolumeAtPressure(c.model, c.P, V), c.found);
  if (c.found) {
    EXPECT_SAME_DOUBLE(V, volumeAtPressure(c.model, c.P));
  } else {
    EXPECT_EQ(V, -1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(VolumeSearch, FindVolume, testing::ValuesIn(kFoundCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The worked example of a model with a pressure maximum, to the digits that
// VCAL prints.
TEST(VolumeSearch, FoundVolumeOfTheModelWithAPressureMaximum) {
  double V = 0.0;
  ASSERT_TRUE(findVolumeAtPressure(implied({2, 3, 0, 100, 100, -2, 0}), 5, V));
  EXPECT_NEAR(V, 94.76992, 5e-6);
}

// Random models of every type and order, some of them far from physical,
// with pressures from tension to many times Ko, searched without a cache and
// with one cache that switches between models and comes back to them: the
// volumes and the found flags are the same, bit for bit.
TEST(VolumeSearchCache, GivesTheSameBitsAsTheSearchWithoutIt) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
  std::vector<EosModel> models;
  for (int i = 0; i < 60; ++i) {
    const int type = 1 + static_cast<int>(random() % 5);
    const int order = 2 + static_cast<int>(random() % 3);
    const EosModel m = implied({type, order, static_cast<int>(random() % 2), between(0.5, 2000),
                                between(0.5, 600), between(-3, 12), between(-0.2, 0.1)});
    models.push_back(m);
    // A neighbour with the same Vo, and so the same trial volumes, but
    // other pressures: a cache that kept the first model's pressures for it
    // would give other volumes.
    EosModel neighbour = m;
    switch (random() % 4) {
      case 0: neighbour.Ko = std::nextafter(m.Ko, 1e9); break;
      case 1: neighbour.Kp = m.Kp + 0.5; break;
      case 2: neighbour.order = m.order == 4 ? 3 : 4; break;
      default: neighbour.type = m.type % 5 + 1; break;
    }
    models.push_back(implied(neighbour));
  }
  VolumeSearchCache cache;
  int found = 0;
  for (int round = 0; round < 3; ++round) {
    for (const EosModel& m : models) {
      // A table's accumulated pressures, then scattered ones.
      std::vector<double> pressures;
      for (double P = 0.0; pressures.size() < 12; P += m.Ko / 10) pressures.push_back(P);
      for (int k = 0; k < 6; ++k) pressures.push_back(between(-0.5, 4.0) * m.Ko);
      for (double P : pressures) {
        SCOPED_TRACE(testing::Message() << "type " << m.type << " order " << m.order << " Vo "
                                        << m.Vo << " Ko " << m.Ko << " Kp " << m.Kp << " P " << P);
        double without = 0.0;
        double with = 0.0;
        const bool foundWithout = findVolumeAtPressure(m, P, without);
        ASSERT_EQ(findVolumeAtPressure(m, P, with, cache), foundWithout);
        found += foundWithout;
        if (foundWithout) {
          ASSERT_TRUE(testing_support::sameDouble(with, without));
        }
        ASSERT_TRUE(testing_support::sameDouble(volumeAtPressure(m, P, cache), volumeAtPressure(m, P)));
      }
    }
  }
  // Both outcomes are well represented.
  EXPECT_GT(found, 1000);
  EXPECT_LT(found, 3 * 120 * 18 - 200);
}

// A search that walks up for all of its 10001 trial volumes without a sign
// change (a Vinet model with K'o = 0, whose pressure falls without bound in
// tension, at a tension it reaches only far beyond them) fills the cache; the
// volumes it cannot keep are still evaluated, and later searches still give
// the same bits.
TEST(VolumeSearchCache, KeepsWorkingWhenFull) {
  const EosModel m = implied({3, 3, 0, 100, 100, 0, 0});
  VolumeSearchCache cache;
  for (double P : {-1e10, 5.0, -1e10, -20.0, 0.0}) {
    SCOPED_TRACE(P);
    double without = 0.0;
    double with = 0.0;
    ASSERT_EQ(findVolumeAtPressure(m, P, with, cache), findVolumeAtPressure(m, P, without));
    EXPECT_SAME_DOUBLE(with, without);
    EXPECT_GT(cache.count, VolumeSearchCache::kCapacity / 2);
  }
}

}  // namespace
}  // namespace eoscore
