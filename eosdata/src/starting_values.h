// Starting values where the estimate from the data fails: what the data
// lack for one, and rough values beside those the user gives.
#pragma once

#include <string>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>

namespace eosdata::detail {

// Why the data give no starting model, as the end of a sentence after "the
// data give no starting model: ": fewer than two distinct volumes, volumes
// that do not fall as the pressure rises, or no fit of the type with a
// positive Ko.
std::string startingModelLack(const eoscore::FitData& data, int type);

// Rough starting values for the slots of m that are NaN: Vo the volume of
// the lowest pressure, Ko the slope -dP/d(ln V) of the line through the
// data, Kp 4; the implied values of the order below stand in for a free Kpp.
// False when the data give no positive Ko and m has none.
bool roughStartingValues(const eoscore::FitData& data, eoscore::EosModel& m);

}  // namespace eosdata::detail
