// The volume search with a count of the pressure evaluations it makes, for
// the volume integral's bound on its work.
#pragma once

#include "eoscore/eoscore.h"

namespace eoscore::detail {

// volumeAtPressure, adding to `evaluations` the number of pressure
// evaluations made (1 for the Murnaghan closed form).
double volumeAtPressureCounted(const EosModel& m, double P, long long& evaluations);

}  // namespace eoscore::detail
