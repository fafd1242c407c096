// Typed file names: 30 blank-filled characters as typed, opened without
// their trailing blanks.
#pragma once

#include <string>
#include <string_view>

namespace talvor {

// The name a typed file name opens: without its trailing blanks (leading
// blanks are part of it).
std::string openingName(std::string_view typed);

// True when the name can stand for a plain file: not empty, no NUL
// character, and not a folder.
bool namesPlainFile(const std::string& name);

}  // namespace talvor
