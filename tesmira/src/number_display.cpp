// The display form of the calculator's numbers.
#include "number_display.h"

#include <cmath>

#include <layout/layout.h>

namespace tesmira {

namespace {

// Digits of the integer part: 1 below 1 (the 0 before the point), otherwise
// the number of divisions by 10 that bring the magnitude below 1.
int integerDigits(double x) {
  double magnitude = std::fabs(x);
  if (magnitude < 1.0) return 1;
  int k = 0;
  while (magnitude >= 1.0) {
    magnitude /= 10.0;
    ++k;
  }
  return k;
}

}  // namespace

std::string valueText(double x, int n) {
  if (n < 1) return {};
  // A value that is not finite is shown as one that is not a number: one
  // integer digit and no sign counted. Negative zero is not counted negative.
  const bool finite = std::isfinite(x);
  const int k = finite ? integerDigits(x) : 1;
  const int decimals = n - k - 1 - (finite && x < 0.0 ? 1 : 0);
  if (decimals < 0) return std::string(static_cast<std::size_t>(n), '*');
  const std::string written = layout::fixed(x, n, decimals);
  // Leading blanks go to the end, so the text starts at the field's left.
  const std::size_t first = std::min(written.find_first_not_of(' '), written.size());
  std::string text = written.substr(first) + std::string(first, ' ');
  text.resize(static_cast<std::size_t>(n), ' ');
  return text;
}

void showValue(Dialog& dialog, double x, int n, int id) { dialog.setText(id, valueText(x, n)); }

}  // namespace tesmira
