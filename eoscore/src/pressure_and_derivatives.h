// The pressure at a volume together with its derivatives in the four
// parameters, as the fit needs them at every point of every cycle.
#pragma once

#include "eoscore/eoscore.h"

namespace eoscore::detail {

// Returns pressureAtVolume(m, V) and fills d with the four derivatives that
// pressureDerivatives gives (Vo, Ko, Kp, Kpp), bit for bit, for every type
// and order, computing the powers and logarithms the two share only once.
double pressureAndDerivatives(const EosModel& m, double V, double d[4]);

}  // namespace eoscore::detail
