// What FIT prints of a fit: the cycle tables (log), the engine's error
// messages, the no-convergence warning and the final report (console and log).
#pragma once

#include <eoscore/fit.h>

#include "workspace.h"

namespace talvor {

// Log: the table of one completed cycle, its parameter lines and ESD note.
void writeCycleTable(Workspace& ws, const eoscore::FitCycle& cycle);

// What the fit came to: the message of an error that ended it, or the
// no-convergence warning when the cycle limit was reached, and then the
// final report.
void writeFitOutcome(Workspace& ws, const eoscore::FitResult& fit);

// The final parameter table, the residual table with its pauses, the
// statistics and, for two or more refined parameters, the correlation and
// variance-covariance matrices. The observations are the Workspace's.
void writeFinalReport(Workspace& ws, const eoscore::FitResult& fit);

}  // namespace talvor
