// A file read whole into memory.
#pragma once

#include <string>

namespace eosdata::detail {

// False with the reason ("cannot open: No such file or directory") when the
// file cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& text, std::string& why);

}  // namespace eosdata::detail
