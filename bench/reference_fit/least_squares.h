// The least-squares engine: refines the stored EoS against the loaded data.
#pragma once

#include "fit_work.h"
#include "workspace.h"

namespace talvor::reference {

// Refines the parameters of ws.eos marked in ws.refine against the loaded
// data by weighted Gauss-Newton cycles (ws.weightScheme), writing a table per
// cycle to the log and the final report to the console and the log (none of
// them when report is false: the engine alone). Returns early, after its
// message, when a weight cannot be formed or the normal matrix cannot be
// inverted; the parameters then hold the last completed cycle's values. The
// work record afterwards holds the last cycle's matrices, shifts and ESDs.
void leastSquaresFit(Workspace& ws, FitWork& fw, bool report);

}  // namespace talvor::reference
