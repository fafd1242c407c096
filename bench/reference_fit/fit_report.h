// What the least-squares engine prints: the cycle tables (log), the
// no-convergence warning and the final report (console and log).
#pragma once

#include "fit_work.h"
#include "workspace.h"

namespace talvor::reference {

// Log: the heading of the cycle's table.
void writeCycleHeading(Workspace& ws, const FitWork& fw);

// Log: the cycle's parameter lines and the ESD note.
void writeCycleLines(Workspace& ws, const FitWork& fw);

// Console, then log: the cycle limit was reached without convergence.
void reportNoConvergence(Workspace& ws);

// The final parameter table, the residual table with its pauses, the
// statistics and, for two or more refined parameters, the correlation and
// variance-covariance matrices.
void writeFinalReport(Workspace& ws, const FitWork& fw);

}  // namespace talvor::reference
