// Typed file names: the whole answer line names the file, and the layouts
// show its first 30 characters in their 30-character field.
#pragma once

#include <string>
#include <string_view>

namespace talvor {

// Width of the field in which layouts show a typed file name.
inline constexpr std::size_t kNameField = 30;

// The name a typed line opens: the whole line without its trailing blanks
// (leading blanks are part of it), however long.
std::string openingName(std::string_view typed);

// The typed line as its 30-character field shows it: the first 30
// characters (bytes), blank-filled on the right; a UTF-8 character that the
// 30th byte would cut is left out whole, so that the field stays valid
// UTF-8.
std::string shownName(std::string_view typed);

// True when the name can stand for a plain file: not empty, no NUL
// character, and not a folder.
bool namesPlainFile(const std::string& name);

}  // namespace talvor
