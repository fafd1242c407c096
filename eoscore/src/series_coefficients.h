// Series coefficients of the Birch-Murnaghan and Natural Strain pressure
// functions, shared by the pressure, the moduli and the strain operations.
#pragma once

#include "eoscore/eoscore.h"
#include "single_precision.h"

namespace eoscore::detail {

// Birch-Murnaghan pressure form, first-order coefficient a1 (order >= 3).
inline double birchPressureA(const EosModel& m) {
  return m.order >= 3 ? 0.75 * (m.Kp - 4.0) : 0.0;
}

// Birch-Murnaghan pressure form, second-order coefficient b1 (order 4 only).
inline double birchPressureB(const EosModel& m) {
  if (m.order != 4) return 0.0;
  return 0.375 * (m.Ko * m.Kpp + (m.Kp - 3.0) * (m.Kp - 4.0) + kThirtyFiveNinths);
}

// Natural Strain first-order coefficient a4 of L = ln(Vo/V).
inline double naturalA(double Kp) { return 0.5 * (Kp - 2.0); }

// Natural Strain second-order coefficient c4 of L.
inline double naturalC(const EosModel& m) {
  const double k = m.Kp - 2.0;
  return (k * k + k + m.Ko * m.Kpp + 1.0) / 6.0;
}

}  // namespace eoscore::detail
