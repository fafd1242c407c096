// The notation of papers for a value and its ESD.
#include "eosdata/paper_notation.h"

#include <cmath>

#include <eoscore/portable.h>

namespace eosdata {
namespace {

// The leading digits of x rounded to `digits` significant digits, and the
// decimal exponent of the last of them.
void leadingDigits(double x, int digits, std::string& text, int& lastExponent) {
  char buffer[64];
  const auto r = eoscore::portable::precisionChars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, digits - 1);
  const std::string s(buffer, r.ptr);
  const std::size_t e = s.find('e');
  text.clear();
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') text += s[i];
  }
  lastExponent = std::stoi(s.substr(e + 1)) - (digits - 1);
}

}  // namespace

std::string withEsd(double value, double esd) {
  if (!(esd > 0.0) || !std::isfinite(esd) || !std::isfinite(value)) return {};
  std::string digits;
  int last;
  leadingDigits(esd, 2, digits, last);
  if (digits[0] != '1') {
    leadingDigits(esd, 1, digits, last);
    // 0.096 rounds to 0.1 at one digit: a leading 1 keeps two, 0.10.
    if (digits == "1") digits = "10", last -= 1;
  }
  // Room for the widest fixed form: 309 digits before the point of the
  // largest double and 325 after it for the ESD of the smallest.
  char buffer[700];
  if (last <= 0) {
    const auto r = eoscore::portable::precisionChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, -last);
    return std::string(buffer, r.ptr) + "(" + digits + ")";
  }
  // An ESD of 10 or more in its last digit: the value rounded to that place.
  const double unit = std::pow(10.0, last);
  const auto r = eoscore::portable::precisionChars(buffer, buffer + sizeof buffer, std::nearbyint(value / unit) * unit,
                                                  std::chars_format::fixed, 0);
  return std::string(buffer, r.ptr) + "(" + digits + std::string(static_cast<std::size_t>(last), '0') + ")";
}

std::string plainValue(double value) {
  char buffer[64];
  const auto r = eoscore::portable::precisionChars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

}  // namespace eosdata
