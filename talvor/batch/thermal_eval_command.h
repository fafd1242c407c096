// talvor eval of thermal models: every (P, T) or (V, T) pair of two lists.
#pragma once

#include <iosfwd>

#include "command_line.h"

namespace talvor::batch {

// Evaluates a thermal model (typed with --thermal, or a thermal fit's
// json) and returns the exit status; -1 when the model is isothermal and
// no temperatures were given (talvor eval's own case).
int runThermalEvalCommand(const EvalArguments& args, std::ostream& out, std::ostream& err);

}  // namespace talvor::batch
