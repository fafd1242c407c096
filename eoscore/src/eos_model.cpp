// Implied parameter values and the validity test of an EoS model.
#include "eoscore/eoscore.h"
#include "single_precision.h"

namespace eoscore {

using namespace detail;

// Kp and Kpp beyond the model's order take the values the lower-order EoS has.
// For Birch-Murnaghan and Natural Strain the implied Kpp makes the
// fourth-order coefficient of the pressure function vanish (up to rounding).
void applyImpliedValues(EosModel& m) {
  switch (m.type) {
    case kBirchMurnaghan:
      if (m.order == 4) return;
      if (m.order == 2) m.Kp = 4.0;
      m.Kpp = -((m.Kp - 3.0) * (m.Kp - 4.0) + kThirtyFiveNinths) / m.Ko;
      return;
    case kVinet: {
      if (m.order == 2) m.Kp = 1.0;
      const double half = m.Kp / 2.0;
      m.Kpp = -(half * half + half - kNineteenThirtySixths) / m.Ko;
      return;
    }
    case kNaturalStrain: {
      if (m.order == 4) return;
      if (m.order == 2) m.Kp = 2.0;
      const double k = m.Kp - 2.0;
      m.Kpp = -(k * k + k + 1.0) / m.Ko;
      return;
    }
    default:
      m.Kpp = 0.0;
      return;
  }
}

// Vo and Ko must both reach the single-precision 1.0E-5. NaN compares false
// and therefore passes, as it always has.
bool parametersValid(const EosModel& m) {
  if (m.Vo < kOneE5) return false;
  if (m.Ko < kOneE5) return false;
  return true;
}

}  // namespace eoscore
