// The replay driver: the calculator on the in-memory dialog, driven by user
// actions read one per line.
#pragma once

#include <iosfwd>
#include <string_view>

#include "memory_dialog.h"

namespace tesmira {

// Carries out one action line on the dialog: `set ID TEXT`, `click ID`,
// `spin up`, `spin down`, `show` (written to `out`), `exit`. Blank lines and
// lines starting with '#' are passed over; any other line is written to
// `errors` as `? LINE`.
void replayAction(std::string_view line, MemoryDialog& dialog, std::ostream& out, std::ostream& errors);

// Runs the calculator on actions read from `in` until `exit` or the end of
// the input (which presses Exit as well); returns the exit status.
int runReplay(std::istream& in, std::ostream& out, std::ostream& errors);

// The replay program: runReplay with its output written to the file
// descriptor. When any of that output could not be written it says
// "tesmira-replay: write error: " and the system's reason on `errors` at the
// end, and returns 1.
int runReplayProgram(std::istream& in, int outputDescriptor, std::ostream& errors);

}  // namespace tesmira
