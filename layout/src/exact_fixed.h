// The fixed-point digits of a double by exact integer rounding, for the
// values where that is all it takes.
#pragma once

#include <cstddef>

namespace layout::detail {

// Room that exactFixedChars may write.
inline constexpr std::size_t kExactFixedRoom = 48;

// Writes what std::to_chars(first, last, value, std::chars_format::fixed,
// decimals) writes (the exact binary value rounded to `decimals` digits, an
// exact tie to the even digit, a minus sign whenever the sign bit is set) and
// returns the end, when the value is finite, 0 <= decimals <= 19 and the
// value rounded and scaled by 10^decimals is below 2^63; returns nullptr for
// any other value, which then needs the general conversion.
char* exactFixedChars(char* first, double value, int decimals);

}  // namespace layout::detail
