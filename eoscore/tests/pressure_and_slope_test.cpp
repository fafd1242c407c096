// The fused pressure and slope of the precise volume search: the pressure is
// pressureAtVolume's to the bit, the slope dP/dV a central difference's to a
// few parts in 1e8 of its terms, for every type and order on random models.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "eos_test_support.h"
#include "pressure_and_slope.h"

namespace eoscore {
namespace {

using testing_support::sameDouble;

TEST(PressureAndSlope, PressureBitsOfPressureAtVolumeAndSlopeOfItsDifference) {
  std::mt19937_64 random(20240612);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Types 0 and 5 take the Murnaghan forms, as pressureAtVolume does.
  for (int type = 0; type <= 5; ++type) {
    for (int order = 2; order <= 4; ++order) {
      for (int trial = 0; trial < 500; ++trial) {
        EosModel m{type, order, 0, 10.0 + 200.0 * unit(random), 1.0 + 400.0 * unit(random),
                   0.5 + 9.0 * unit(random), (-0.5 + unit(random)) * 0.05};
        applyImpliedValues(m);
        const double specials[] = {m.Vo, 0.0, -50.0, NAN, INFINITY};
        const double V = trial % 50 < 5 ? specials[trial % 50] : m.Vo * (0.5 + 0.7 * unit(random));
        double slope = 0.0;
        const double P = detail::pressureAndSlope(m, V, slope);
        ASSERT_TRUE(sameDouble(P, pressureAtVolume(m, V))) << type << order << " V=" << V;
        if (!(V > 0.0) || !std::isfinite(V)) continue;
        const double h = V * 1e-6;
        const double difference = (pressureAtVolume(m, V + h) - pressureAtVolume(m, V - h)) / (2.0 * h);
        // The exact exponents against the single-precision ones: a few parts in
        // 1e8 of the terms of the slope, which can be far larger than the slope.
        const double terms = m.Ko / V * std::pow(m.Vo / V, 3.0);
        EXPECT_NEAR(slope, difference, 1e-6 * std::fabs(difference) + 1e-7 * terms)
            << type << order << " V/Vo=" << V / m.Vo;
      }
    }
  }
}

}  // namespace
}  // namespace eoscore
