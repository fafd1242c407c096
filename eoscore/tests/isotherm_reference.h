// The 60-digit mpmath values of the textbook formulas (isotherm_reference.py
// writes isotherm_reference.inc): one row per model and volume.
#pragma once

#include <limits>

#include "eoscore/isotherm.h"

namespace eos::testing_reference {

struct ReferenceRow {
  EosType type;
  int order;
  double Vo, Ko, Kp, Kpp, V;
  double P, K, Kprime, f, Pd, F, Vsolved, integral, Fmodel, dVo, dKo, dKp, dKpp;
};

// Where a value does not exist (a Murnaghan model's strain).
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline const ReferenceRow kReference[] = {
#include "isotherm_reference.inc"
};

}  // namespace eos::testing_reference
