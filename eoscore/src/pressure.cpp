// Pressure at a volume, for every EoS type.
#include <cmath>

#include "eoscore/eoscore.h"
#include "series_coefficients.h"
#include "single_precision.h"

namespace eoscore {

using namespace detail;

double pressureAtVolume(const EosModel& m, double V) {
  const double x = m.Vo / V;
  switch (m.type) {
    case kBirchMurnaghan: {
      const double y = std::pow(x, kTwoThirds) - 1.0;
      const double a1 = birchPressureA(m);
      const double b1 = birchPressureB(m);
      return 1.5 * m.Ko * (std::pow(x, kSevenThirds) - std::pow(x, kFiveThirds)) *
             (1.0 + a1 * y + b1 * (y * y));
    }
    case kVinet: {
      const double X = std::pow(x, -kOneThird);
      // Division by X squared as two divisions by X.
      return 3.0 * m.Ko * (1.0 - X) / X / X * std::exp(1.5 * (m.Kp - 1.0) * (1.0 - X));
    }
    case kNaturalStrain: {
      const double L = std::log(x);
      const double a4 = m.order >= 3 ? naturalA(m.Kp) : 0.0;
      const double c4 = m.order == 4 ? naturalC(m) : 0.0;
      return x * m.Ko * (L + a4 * (L * L) + c4 * ((L * L) * L));
    }
    default:
      return (m.Ko / m.Kp) * (std::pow(x, m.Kp) - 1.0);
  }
}

}  // namespace eoscore
