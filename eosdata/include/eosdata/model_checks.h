// What talvor eval and the web page refuse before they evaluate: a model
// outside the EoS's domain, and a covariance that cannot give sigmas.
#pragma once

#include <string>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>

namespace eosdata {

// Why the model cannot be evaluated, naming the parameter ("Ko must be above
// 0, not -296.2", "Kp has no value"), or empty. Vo (ao of a linear model,
// shown as the edge) and Ko must be finite and above 0, the other
// parameters of the type finite.
std::string modelFault(const eoscore::EosModel& m);

// True when the matrix is symmetric and positive semi-definite to within
// rounding (variances not negative, no correlation beyond 1, no negative
// eigenvalue), every entry finite.
bool positiveSemiDefinite(const eoscore::ParameterCovariance& c);

}  // namespace eosdata
