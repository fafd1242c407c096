// talvor eval: a model's V (or P), K, K', f and F at each value of a list,
// with their sigmas when the model carries a covariance.
#pragma once

#include <iosfwd>

#include "command_line.h"

namespace talvor::batch {

// Returns the exit status: 0, or 1 when the model file cannot be used.
int runEvalCommand(const EvalArguments& args, std::ostream& out, std::ostream& err);

}  // namespace talvor::batch
