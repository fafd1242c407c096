// Reading a number from the text of one I or F field.
#include "number_fields.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace layout::detail {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string withoutBlanks(std::string_view field) {
  std::string s;
  for (char c : field)
    if (!isBlank(c)) s += c;
  return s;
}

}  // namespace

bool readIntegerField(std::string_view field, int& value) {
  const std::string s = withoutBlanks(field);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

bool readRealField(std::string_view field, int decimals, double& value) {
  const std::string s = withoutBlanks(field);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string mantissa;  // the digits, without the point
  long long pointAt = -1;  // digits before the point, when a point is typed
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) mantissa += s[i];
    else if (s[i] == '.' && pointAt < 0) pointAt = static_cast<long long>(mantissa.size());
    else break;
  }
  long long exponent = 0;
  if (i < s.size()) {
    const char e = s[i];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!isDigit(s[i])) return false;
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expNegative) exponent = -exponent;
    if (mantissa.empty()) return false;
  }
  if (mantissa.empty()) {  // only a sign and/or a point
    value = 0.0;
    return true;
  }
  // value = 0.mantissa x 10^(digits before the point + exponent); without a
  // typed point the last d digits are decimals.
  const long long before = pointAt >= 0 ? pointAt : static_cast<long long>(mantissa.size()) - decimals;
  const long long scale = before + exponent;
  const std::string text = "0." + mantissa + "e" + std::to_string(scale);
  double v = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
  if (result.ec == std::errc::result_out_of_range) {
    const std::size_t firstDigit = mantissa.find_first_not_of('0');
    const bool tiny = firstDigit == std::string::npos ||
                      scale - static_cast<long long>(firstDigit) < 0;
    v = tiny ? 0.0 : HUGE_VAL;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace layout::detail
