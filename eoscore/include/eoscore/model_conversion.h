// Conversions between the console's records (eoscore.h, fit.h: numbered
// types, int flags, packed covariance) and the double-precision library's
// (isotherm.h, propagation.h), for the batch commands and the Python module
// while their fits still come from the console's engine.
#pragma once

#include "eoscore/eoscore.h"
#include "eoscore/fit.h"
#include "eoscore/isotherm.h"
#include "eoscore/propagation.h"

namespace eoscore {

// Type 1-4 of eoscore.h as an eos::EosType; any other number is taken as
// Murnaghan, as the console's functions take it.
inline eos::EosType isothermType(int type) {
  switch (type) {
    case kBirchMurnaghan: return eos::EosType::BirchMurnaghan;
    case kVinet: return eos::EosType::Vinet;
    case kNaturalStrain: return eos::EosType::NaturalStrain;
    default: return eos::EosType::Murnaghan;
  }
}

inline int consoleType(eos::EosType type) {
  switch (type) {
    case eos::EosType::BirchMurnaghan: return kBirchMurnaghan;
    case eos::EosType::Vinet: return kVinet;
    case eos::EosType::NaturalStrain: return kNaturalStrain;
    case eos::EosType::Murnaghan: break;
  }
  return kMurnaghan;
}

// The same model, parameters as they are (implied values not applied).
inline eos::Isotherm isothermOf(const EosModel& m) {
  return {isothermType(m.type), m.order, m.linear == 1, {m.Vo, m.Ko, m.Kp, m.Kpp}};
}

inline EosModel consoleModelOf(const eos::Isotherm& m) {
  return {consoleType(m.type), m.order, m.linear ? 1 : 0, m.p.Vo, m.p.Ko, m.p.Kp, m.p.Kpp};
}

// The packed covariance (rows in the order of c.slots) by slot.
inline eos::Covariance covarianceOf(const ParameterCovariance& c) {
  eos::Covariance out;
  for (int i = 0; i < c.count; ++i) {
    const auto si = static_cast<eos::Param>(c.slots[i]);
    out.refined.set(si);
    for (int j = 0; j < c.count; ++j) out(si, static_cast<eos::Param>(c.slots[j])) = c.matrix[i][j];
  }
  return out;
}

}  // namespace eoscore
