// talvor eval.
#include "eval_command.h"

#include <ostream>

namespace talvor::batch {

int runEvalCommand(const EvalArguments&, std::ostream&, std::ostream& err) {
  err << "talvor eval: not built yet\n";
  return 2;
}

}  // namespace talvor::batch
