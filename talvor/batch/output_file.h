// Output of the subcommands: a file written whole or not at all, or
// standard output.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace talvor::batch {

// Writes `text` to a temporary file beside `path` and renames it to `path`
// at the end, so that `path` holds the whole text or is left as it was.
// "-" is standard output (`out`). False with the reason when it cannot.
bool writeWhole(const std::string& path, std::string_view text, std::ostream& out, std::string& why);

}  // namespace talvor::batch
