// FIT's call of the fit engine, for the benchmarks and tests that run a fit
// without the dialogue around it.
#pragma once

#include <eoscore/fit.h>

#include "workspace.h"

namespace talvor {

// Fits the stored EoS to the loaded data with the Workspace's refine flags
// and weighting scheme, writing the table of each cycle to the log. The
// fitted parameters replace the stored ones, and the model pressures and
// weights of the report go back into the Workspace.
eoscore::FitResult fitStoredModel(Workspace& ws);

}  // namespace talvor
