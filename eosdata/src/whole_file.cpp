// Reading a file whole, with the system's reason when it cannot be read.
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace eosdata::detail {
namespace {

// Checks the chunk just read: a NUL character, or a line that has grown
// beyond the longest allowed. `lineLength` and `line` carry the current
// line's length and number from chunk to chunk.
bool chunkIsText(std::string_view chunk, std::size_t longestLine, std::size_t& lineLength, std::size_t& line,
                 FileProblem& problem) {
  for (const char c : chunk) {
    if (c == '\0') {
      problem = {"not a text file: line " + std::to_string(line) + " holds a NUL character", 0};
      return false;
    }
    if (c == '\n') {
      ++line;
      lineLength = 0;
    } else if (longestLine > 0 && ++lineLength > longestLine) {
      problem = {"line longer than " + std::to_string(longestLine) + " characters", line};
      return false;
    }
  }
  return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& text, FileProblem& problem, std::size_t longestLine) {
  text.clear();
  problem = FileProblem{};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    problem.why = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  std::size_t got = 0, lineLength = 0, line = 1;
  bool isText = true;
  try {
    while (isText && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
      isText = chunkIsText(std::string_view(buffer, got), longestLine, lineLength, line, problem);
      if (isText) text.append(buffer, got);
    }
  } catch (const std::bad_alloc&) {
    const std::size_t held = text.size();
    std::string().swap(text);
    std::fclose(f);
    problem = {"not enough memory to read it (" + std::to_string(line) + " lines, " + std::to_string(held) +
                   " bytes read)",
               0};
    return false;
  }
  const bool failed = isText && std::ferror(f) != 0;
  const int cause = errno;
  std::fclose(f);
  if (failed) problem.why = std::string("cannot read: ") + std::strerror(cause);
  if (!isText || failed) text.clear();
  return isText && !failed;
}

}  // namespace eosdata::detail
