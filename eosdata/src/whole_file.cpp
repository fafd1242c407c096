// Reading a file whole, with the system's reason when it cannot be read.
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eosdata::detail {

bool readWholeFile(const std::string& path, std::string& text, std::string& why) {
  text.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    why = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(f) != 0;
  const int cause = errno;
  std::fclose(f);
  if (failed) why = std::string("cannot read: ") + std::strerror(cause);
  return !failed;
}

}  // namespace eosdata::detail
