// The stepping rule of an up-down control attached to a field.
#pragma once

#include <string_view>

namespace tesmira {

// The position after one arrow step (delta +1 or -1): from the whole number
// that the field shows, or from the last position when the field's text is
// not a whole number, stepped and then limited to lowest..highest.
int steppedPosition(std::string_view fieldText, int lastPosition, int delta, int lowest, int highest);

}  // namespace tesmira
