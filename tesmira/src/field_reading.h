// Reading a number typed into a field.
#pragma once

#include <string_view>

namespace tesmira {

// Free-form reading of a real from a field's text (its first kMaxFieldText
// characters): leading blanks are skipped and the number ends at the first
// blank or comma; what follows is ignored. The number is an optional sign,
// digits with an optional decimal point, and an optional exponent (E or D in
// either case, then an optionally signed integer). False, with `value`
// untouched, when the text is empty or blank, when its first item is not a
// number, or when the number is beyond the range of a double.
bool readNumber(std::string_view text, double& value);

}  // namespace tesmira
