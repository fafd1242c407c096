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

}  // namespace tesmira
