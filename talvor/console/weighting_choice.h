// The weighting question of FIT.
#pragma once

#include "workspace.h"

namespace talvor {

// Sets ws.weightScheme: unit weights without a question when the data carry
// no sigmas, otherwise the scheme the user picks among those the sigma
// columns allow.
void weightingChoice(Workspace& ws);

}  // namespace talvor
