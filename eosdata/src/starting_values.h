// Starting values where the estimate from the data fails: what the data
// lack for one, and rough values beside those the user gives.
#pragma once

#include <span>
#include <string>

#include <eoscore/isotherm.h>

namespace eosdata::detail {

// Why the data give no starting model, as the words in parentheses after
// "the data give no starting model": fewer than two distinct volumes,
// volumes that do not fall as the pressure rises, or no fit of the type with
// a positive Ko. V volume-like.
std::string startingModelLack(std::span<const double> P, std::span<const double> V, eos::EosType type);

// Rough starting values for the parameters of m that are NaN: Vo the volume
// of the lowest pressure, Ko the slope -dP/d(ln V) of the data, Kp 4; the
// implied value of the order below stands in for a free Kpp. False when the
// data give no positive Ko and m has none.
bool roughStartingValues(std::span<const double> P, std::span<const double> V, eos::Isotherm& m);

}  // namespace eosdata::detail
