// The fused evaluation of the pressure and its parameter derivatives gives
// the bits of pressureAtVolume and pressureDerivatives, for every type and
// order, on many random models and volumes.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"
#include "pressure_and_derivatives.h"

namespace eoscore {
namespace {

using testing_support::sameDouble;

TEST(PressureAndDerivatives, SameBitsAsTheSeparateOperations) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int allRefined[4] = {1, 1, 1, 1};
  // Types 0 and 5 take the Murnaghan forms, as the separate operations do.
  for (int type = 0; type <= 5; ++type) {
    for (int order = 2; order <= 4; ++order) {
      for (int trial = 0; trial < 2000; ++trial) {
        EosModel m{type, order, 0, 10.0 + 200.0 * unit(random), 1.0 + 400.0 * unit(random),
                   -2.0 + 12.0 * unit(random), -0.5 + unit(random) * 0.5};
        if (trial % 2 == 0) applyImpliedValues(m);
        // volumes in compression and tension, a few at Vo itself, and volumes
        // where the model has no value
        const double specials[] = {m.Vo, 0.0, -50.0, NAN, INFINITY};
        const double V = trial % 50 < 5 ? specials[trial % 50] : m.Vo * (0.5 + 0.7 * unit(random));
        double fused[4], separate[4], packed[4];
        const double P = detail::pressureAndDerivatives(m, V, fused);
        pressureDerivatives(m, allRefined, V, separate, packed);
        ASSERT_TRUE(sameDouble(P, pressureAtVolume(m, V))) << type << order << " V=" << V;
        for (int k = 0; k < 4; ++k) {
          ASSERT_TRUE(sameDouble(fused[k], separate[k])) << type << order << " d" << k << " V=" << V;
        }
      }
    }
  }
}

}  // namespace
}  // namespace eoscore
