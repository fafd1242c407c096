// talvor pressure: the pressure of a measured standard (its volume, cell edge
// or d-spacing, at temperatures) or of an optical gauge's line, with sigmas.
#pragma once

#include <iosfwd>

namespace talvor::batch {

// argv[1] is "pressure". Returns the exit status: 0, 1 (values that cannot be
// used: a temperature an isotherm refuses, a line below its reference), 2
// (usage: unknown id, forbidden reflection, ...).
int runPressureCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace talvor::batch
