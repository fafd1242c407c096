// Stepping an up-down control.
#include "up_down.h"

#include <algorithm>

namespace tesmira {

namespace {

// A whole number: an optional sign and digits, nothing else. Values beyond
// the int range are held at a bound far outside any up-down range.
bool wholeNumber(std::string_view text, long long& value) {
  constexpr long long kBound = 1'000'000'000;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  if (i == text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = std::min(kBound, magnitude * 10 + (text[i] - '0'));
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

int steppedPosition(std::string_view fieldText, int lastPosition, int delta, int lowest, int highest) {
  long long position = lastPosition;
  wholeNumber(fieldText, position);
  return static_cast<int>(std::clamp(position + delta, static_cast<long long>(lowest), static_cast<long long>(highest)));
}

}  // namespace tesmira
