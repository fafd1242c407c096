// talvor fit.
#include "fit_command.h"

#include <ostream>

namespace talvor::batch {

int runFitCommand(const FitArguments&, std::ostream&, std::ostream& err) {
  err << "talvor fit: not built yet\n";
  return 2;
}

}  // namespace talvor::batch
