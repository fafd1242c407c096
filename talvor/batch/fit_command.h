// talvor fit: each data file fitted on its own, reported as text, json or csv.
#pragma once

#include <iosfwd>

#include "command_line.h"

namespace talvor::batch {

// Returns the exit status: the highest of the files' (0 fitted, 1 data that
// cannot be used, 3 a fit that did not converge or failed).
int runFitCommand(const FitArguments& args, std::ostream& out, std::ostream& err);

}  // namespace talvor::batch
