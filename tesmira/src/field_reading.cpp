// Free-form reading of the numbers typed into the calculator's fields.
#include "field_reading.h"

#include <charconv>
#include <string>

#include "dialog.h"

namespace tesmira {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

// Whether a whole item is a number; on success `normal` holds it in the form
// that std::from_chars takes (no leading '+', exponent letter 'e').
bool toNormalForm(std::string_view item, std::string& normal) {
  std::size_t i = 0;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  const std::size_t intEnd = skipDigits(item, i);
  std::size_t end = intEnd;
  std::size_t digits = intEnd - i;
  if (end < item.size() && item[end] == '.') {
    const std::size_t fracEnd = skipDigits(item, end + 1);
    digits += fracEnd - (end + 1);
    end = fracEnd;
  }
  if (digits == 0) return false;
  if (end < item.size() && (item[end] == 'E' || item[end] == 'e' || item[end] == 'D' || item[end] == 'd')) {
    std::size_t j = end + 1;
    if (j < item.size() && (item[j] == '+' || item[j] == '-')) ++j;
    const std::size_t expEnd = skipDigits(item, j);
    if (expEnd == j) return false;
    end = expEnd;
  }
  if (end != item.size()) return false;
  normal.assign(item.substr(item[0] == '+' ? 1 : 0));
  for (char& c : normal)
    if (c == 'E' || c == 'D' || c == 'd') c = 'e';
  return true;
}

// For a number out of the range of a double: true when it is too large (it
// overflows), false when it is too small (it underflows to zero). Decides by
// the decimal exponent of its first significant digit.
bool overflows(std::string_view normal) {
  long long position = 0;  // of the first non-zero digit, relative to the point
  bool seenPoint = false, seenDigit = false;
  std::size_t i = normal[0] == '-' ? 1 : 0;
  for (; i < normal.size() && normal[i] != 'e'; ++i) {
    if (normal[i] == '.') { seenPoint = true; continue; }
    if (!seenDigit && normal[i] != '0') seenDigit = true;
    if (seenDigit && !seenPoint) ++position;
    if (!seenDigit && seenPoint) --position;
  }
  long long exponent = 0;
  std::size_t j = i + 1;
  const bool negative = j < normal.size() && normal[j] == '-';
  if (j < normal.size() && (normal[j] == '-' || normal[j] == '+')) ++j;
  for (; j < normal.size() && exponent < 1'000'000'000; ++j) exponent = exponent * 10 + (normal[j] - '0');
  return (negative ? -exponent : exponent) + position > 0;
}

}  // namespace

bool readNumber(std::string_view text, double& value) {
  text = text.substr(0, kMaxFieldText);
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  const std::string_view item = text.substr(0, text.find_first_of(" ,"));
  std::string normal;
  if (item.empty() || !toNormalForm(item, normal)) return false;
  double result = 0.0;
  const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), result);
  if (ec == std::errc::result_out_of_range) {
    if (overflows(normal)) return false;
    result = normal[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  value = result;
  return true;
}

}  // namespace tesmira
