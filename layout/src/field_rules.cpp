// How one value is written in its field: the A, I and F rules.
#include "field_rules.h"

#include <charconv>
#include <cmath>
#include <string>

#include "exact_fixed.h"
#include "layout/layout.h"

namespace layout::detail {
namespace {

// Out is a TextSink or a std::string: both append a text or a count of one character.
template <typename Out>
void rightAligned(Out& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

// NaN, Infinity and -Infinity in the widths that have room for them.
template <typename Out>
void putNonFinite(Out& out, double value, int width) {
  if (std::isnan(value)) {
    rightAligned(out, width >= 3 ? "NaN" : "****", width);
  } else if (value > 0) {
    rightAligned(out, width >= 8 ? "Infinity" : width >= 3 ? "Inf" : "****", width);
  } else {
    rightAligned(out, width >= 9 ? "-Infinity" : width >= 4 ? "-Inf" : "*****", width);
  }
}

// Decimals whose digits fit the buffer on the stack; more go to the heap.
constexpr int kDecimalsOnStack = 64;
// A finite double has at most 309 digits before the point.
constexpr std::size_t kDigitsRoom = 332;

template <typename Out>
void fixedTo(Out& out, double value, int width, int decimals) {
  if (width <= 0) return;
  if (!std::isfinite(value)) {
    putNonFinite(out, value, width);
    return;
  }
  if (value == 0.0) value = 0.0;  // negative zero prints as zero
  char local[kDigitsRoom + kDecimalsOnStack];
  std::string heap;
  char* first = local;
  char* last = local + sizeof local;
  if (decimals > kDecimalsOnStack) {
    heap.resize(kDigitsRoom + static_cast<std::size_t>(decimals));
    first = heap.data();
    last = first + heap.size();
  }
  // Both conversions round the exact binary value correctly, ties to even,
  // and keep the sign of a negative value that rounds to zero; the integer
  // rounding serves every value whose scaled digits fit 63 bits.
  char* end = exactFixedChars(first, value, decimals);
  if (end == nullptr) end = std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
  if (decimals == 0) *end++ = '.';
  std::string_view digits(first, static_cast<std::size_t>(end - first));
  if (static_cast<int>(digits.size()) > width) {
    // The 0 before the point is dropped when there is no room for it.
    if (digits.starts_with("0.")) {
      digits.remove_prefix(1);
    } else if (digits.starts_with("-0.")) {
      first[1] = '-';
      digits.remove_prefix(1);
    }
  }
  rightAligned(out, digits, width);
}

template <typename Out>
void integerTo(Out& out, long long value, int width) {
  if (width <= 0) return;
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  rightAligned(out, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), width);
}

template <typename Out>
void textTo(Out& out, std::string_view value, int width) {
  if (width < 0 || static_cast<int>(value.size()) >= width) {
    out.append(value.substr(0, width < 0 ? value.size() : static_cast<std::size_t>(width)));
    return;
  }
  out.append(static_cast<std::size_t>(width) - value.size(), ' ');
  out.append(value);
}

}  // namespace

void putFixed(TextSink& out, double value, int width, int decimals) { fixedTo(out, value, width, decimals); }
void putInteger(TextSink& out, long long value, int width) { integerTo(out, value, width); }
void putText(TextSink& out, std::string_view value, int width) { textTo(out, value, width); }

}  // namespace layout::detail

namespace layout {

void writeFixed(std::string& out, double value, int width, int decimals) {
  detail::fixedTo(out, value, width, decimals);
}

std::string fixed(double value, int width, int decimals) {
  std::string out;
  writeFixed(out, value, width, decimals);
  return out;
}

void writeInteger(std::string& out, long long value, int width) { detail::integerTo(out, value, width); }

void writeText(std::string& out, std::string_view value, int width) { detail::textTo(out, value, width); }

}  // namespace layout
