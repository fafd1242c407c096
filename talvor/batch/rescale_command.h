// talvor rescale: the pressures of a data file re-expressed on another
// pressure scale, every other byte of the file kept.
#pragma once

#include <iosfwd>

namespace talvor::batch {

// argv[1] is "rescale". Returns 0, 1 (a file or values that cannot be used),
// or 2 (usage: unknown ids, scales of different materials without
// --standard-column, ...).
int runRescaleCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace talvor::batch
