// Files written whole or not at all, for the outputs of fits: talvor fit and
// eval's -o and --residuals, and the Python module's save.
#pragma once

#include <string>
#include <string_view>

namespace eosdata {

// Writes `text` to a temporary file beside `path` and renames it to `path`
// at the end, so that `path` holds the whole text or is left as it was. The
// file gets the usual mode (0666 less the umask). False with the system's
// reason when it cannot; no temporary file is left behind.
bool writeFileWhole(const std::string& path, std::string_view text, std::string& why);

}  // namespace eosdata
