// Typed file names and what they open.
#include "file_name.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace talvor {

std::string openingName(std::string_view typed) {
  const std::size_t end = typed.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(typed.substr(0, end + 1));
}

std::string shownName(std::string_view typed) {
  std::size_t cut = std::min(typed.size(), kNameField);
  // A UTF-8 character that the field would cut is left out whole: back to
  // the first byte of the character at the cut, when it does not fit.
  if (cut < typed.size()) {
    std::size_t start = cut;
    while (start > 0 && (static_cast<unsigned char>(typed[start]) & 0xC0) == 0x80) --start;
    if (start < cut || (static_cast<unsigned char>(typed[cut]) & 0xC0) == 0x80) cut = start;
  }
  std::string shown(typed.substr(0, cut));
  shown.resize(kNameField, ' ');
  return shown;
}

bool namesPlainFile(const std::string& name) {
  // A NUL character cannot stand in a file name; the characters before it
  // would name another file.
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  std::error_code error;
  return !std::filesystem::is_directory(name, error);
}

}  // namespace talvor
