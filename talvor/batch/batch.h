// talvor's subcommands and options: what main runs when it has arguments.
#pragma once

#include <iosfwd>

namespace talvor::batch {

// Runs the command line (argv[0] is the program's name) unless it asks for
// the console session, with data on `out` and messages on `err`. Returns the
// exit status: 0 success, 1 data that cannot be used, 2 a usage error, 3 a
// fit that did not converge or failed; -1 for the console session (no
// arguments), which the caller starts.
int runBatch(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace talvor::batch
