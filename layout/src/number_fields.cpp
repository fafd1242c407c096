// Reading a number from the text of one I or F field.
#include "number_fields.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace layout::detail {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The characters of a field, its blanks and tabs passed over.
struct FieldChars {
  std::string_view s;
  std::size_t i = 0;

  // The next character that is not a blank, or -1 at the end of the field.
  int peek() {
    while (i < s.size() && isBlank(s[i])) ++i;
    return i < s.size() ? static_cast<unsigned char>(s[i]) : -1;
  }
  void skip() { ++i; }
  // Takes an optional sign; true when it is a minus.
  bool sign() {
    const int c = peek();
    if (c != '+' && c != '-') return false;
    skip();
    return c == '-';
  }
};

// The exponent after E or D: an optionally signed integer (large ones kept
// large enough to overflow or underflow); false when it is missing or holds
// anything else.
bool readExponent(FieldChars& c, long long& exponent) {
  const bool negative = c.sign();
  if (c.peek() < 0) return false;
  for (int ch; (ch = c.peek()) >= 0; c.skip()) {
    if (!isDigit(ch)) return false;
    if (exponent < 1'000'000'000) exponent = exponent * 10 + (ch - '0');
  }
  if (negative) exponent = -exponent;
  return true;
}

// 0.mantissa x 10^scale, correctly rounded; a value too large for a double
// is an infinity, one too small is 0.
double scaledValue(const std::string& mantissa, long long scale) {
  // "0." + mantissa + "e" + scale, on the stack unless the mantissa is long.
  char local[96];
  std::string heap;
  char* text = local;
  const std::size_t room = mantissa.size() + 32;
  if (room > sizeof local) {
    heap.resize(room);
    text = heap.data();
  }
  char* p = text;
  *p++ = '0';
  *p++ = '.';
  p = std::copy(mantissa.begin(), mantissa.end(), p);
  *p++ = 'e';
  p = std::to_chars(p, text + room, scale).ptr;
  double v = 0.0;
  if (std::from_chars(text, p, v).ec == std::errc::result_out_of_range) {
    const std::size_t firstDigit = mantissa.find_first_not_of('0');
    const bool tiny = firstDigit == std::string::npos || scale - static_cast<long long>(firstDigit) < 0;
    v = tiny ? 0.0 : HUGE_VAL;
  }
  return v;
}

}  // namespace

bool readIntegerField(std::string_view field, int& value) {
  FieldChars c{field};
  const bool negative = c.sign();
  long long v = 0;
  for (int ch; (ch = c.peek()) >= 0; c.skip()) {
    if (!isDigit(ch)) return false;
    v = v * 10 + (ch - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

bool readRealField(std::string_view field, int decimals, double& value) {
  FieldChars c{field};
  const bool negative = c.sign();
  std::string mantissa;    // the digits, without the point
  long long pointAt = -1;  // digits before the point, when a point is typed
  int ch = 0;
  for (; (ch = c.peek()) >= 0; c.skip()) {
    if (isDigit(ch)) mantissa += static_cast<char>(ch);
    else if (ch == '.' && pointAt < 0) pointAt = static_cast<long long>(mantissa.size());
    else break;
  }
  long long exponent = 0;
  if (ch >= 0) {
    if (ch != 'E' && ch != 'e' && ch != 'D' && ch != 'd') return false;
    c.skip();
    if (!readExponent(c, exponent) || mantissa.empty()) return false;
  }
  if (mantissa.empty()) {  // only a sign and/or a point
    value = 0.0;
    return true;
  }
  // value = 0.mantissa x 10^(digits before the point + exponent); without a
  // typed point the last d digits are decimals.
  const long long before = pointAt >= 0 ? pointAt : static_cast<long long>(mantissa.size()) - decimals;
  const double v = scaledValue(mantissa, before + exponent);
  value = negative ? -v : v;
  return true;
}

}  // namespace layout::detail
