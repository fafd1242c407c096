// The volume search with a count of the pressure evaluations it makes, for
// the volume integral's bound on its work.
#pragma once

#include "eoscore/eoscore.h"
#include "eoscore/volume_search.h"

namespace eoscore::detail {

// The volume the search ends at, and whether it is a volume of P.
struct SearchOutcome {
  double volume;
  bool found;
};

// The volume search, adding to `evaluations` the number of pressures it
// needed (1 for the Murnaghan closed form; a pressure taken from the cache
// counts as well). `cache` may be null.
SearchOutcome searchVolumeCounted(const EosModel& m, double P, long long& evaluations,
                                  VolumeSearchCache* cache);

// volumeAtPressure with that count.
inline double volumeAtPressureCounted(const EosModel& m, double P, long long& evaluations,
                                      VolumeSearchCache* cache = nullptr) {
  return searchVolumeCounted(m, P, evaluations, cache).volume;
}

}  // namespace eoscore::detail
