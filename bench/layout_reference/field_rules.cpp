// Reference copy: how one value is written in its field.
#include <charconv>
#include <cmath>
#include <string>

#include "layout_reference.h"

namespace layout_reference {
namespace {

void rightAligned(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

// NaN, Infinity and -Infinity in the widths that have room for them.
void writeNonFinite(std::string& out, double value, int width) {
  if (std::isnan(value)) {
    rightAligned(out, width >= 3 ? "NaN" : "****", width);
  } else if (value > 0) {
    rightAligned(out, width >= 8 ? "Infinity" : width >= 3 ? "Inf" : "****", width);
  } else {
    rightAligned(out, width >= 9 ? "-Infinity" : width >= 4 ? "-Inf" : "*****", width);
  }
}

}  // namespace

void writeFixed(std::string& out, double value, int width, int decimals) {
  if (width <= 0) return;
  if (!std::isfinite(value)) {
    writeNonFinite(out, value, width);
    return;
  }
  if (value == 0.0) value = 0.0;  // negative zero prints as zero
  // std::to_chars rounds the exact binary value correctly, ties to even, and
  // keeps the sign of a negative value that rounds to zero.
  std::string digits(330 + static_cast<std::size_t>(decimals), '\0');
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::fixed, decimals);
  digits.resize(static_cast<std::size_t>(result.ptr - digits.data()));
  if (decimals == 0) digits += '.';
  if (static_cast<int>(digits.size()) > width) {
    // The 0 before the point is dropped when there is no room for it.
    if (digits.starts_with("0.")) digits.erase(0, 1);
    else if (digits.starts_with("-0.")) digits.erase(1, 1);
  }
  rightAligned(out, digits, width);
}

void writeInteger(std::string& out, long long value, int width) {
  if (width <= 0) return;
  rightAligned(out, std::to_string(value), width);
}

void writeText(std::string& out, std::string_view value, int width) {
  if (width < 0 || static_cast<int>(value.size()) >= width) {
    out.append(value.substr(0, width < 0 ? value.size() : static_cast<std::size_t>(width)));
    return;
  }
  out.append(static_cast<std::size_t>(width) - value.size(), ' ');
  out.append(value);
}

}  // namespace layout_reference
