// Volume at a pressure: the Murnaghan closed form and the stepping search.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"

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

}  // namespace
}  // namespace eoscore
