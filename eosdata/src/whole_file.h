// A file read whole into memory.
#pragma once

#include <cstddef>
#include <string>

namespace eosdata::detail {

// What stopped the reading of a file, when it did.
struct FileProblem {
  std::string why;     // "cannot open: No such file or directory", ...
  std::size_t line = 0;  // the line at fault (1-based), 0 for the file as a whole
};

// Reads the file whole. False with the problem when it cannot be opened or
// read, when it holds a NUL character (it is not a text file: /dev/zero, a
// binary file), or when a line is longer than `longestLine` characters (0:
// no limit). The last two stop the reading at once, so that an endless or
// binary file never grows the text without bound.
bool readWholeFile(const std::string& path, std::string& text, FileProblem& problem,
                   std::size_t longestLine = 0);

}  // namespace eosdata::detail
