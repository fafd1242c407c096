// Turning a number into the text of a field of fixed width.
#pragma once

#include <string>

#include "dialog.h"

namespace tesmira {

// Widths of the parameter fields: their start values, and the implied values
// shown in grayed fields.
inline constexpr int kStartParameterWidth = 6;
inline constexpr int kImpliedValueWidth = 7;

// The n-character form of x (n from 1 to 8): as many decimals as the width
// leaves after the integer part, the point and the sign; n asterisks when it
// does not fit. A value that is not finite shows what the fixed-point rule
// writes for it, at the start of the text.
std::string valueText(double x, int n);

// Sets the text of field `id` to the n-character form of x.
void showValue(Dialog& dialog, double x, int n, int id);

}  // namespace tesmira
