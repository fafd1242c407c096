// Reading a number from the text of one I or F field.
#pragma once

#include <string_view>

namespace layout::detail {

// The digits of an I field (blanks and tabs ignored, all blank = 0, an
// optional sign). False when the field holds anything else or the value does
// not fit an int.
bool readIntegerField(std::string_view field, int& value);

// The number of an F field with d implied decimals (blanks and tabs ignored,
// all blank = 0; optional sign, digits with at most one point, an optional
// exponent E or D with an optionally signed integer). Correctly rounded; a
// number too large for a double is an infinity. False for anything else.
bool readRealField(std::string_view field, int decimals, double& value);

}  // namespace layout::detail
