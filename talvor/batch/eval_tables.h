// The text table of talvor eval (its csv and json are eosdata's csvTable and
// evalTableJson): a header of column names and rows of numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talvor::batch {

// Aligned columns of 14 characters, 8 significant digits, empty cells for
// NaN; a row whose cell in `volumeColumn` is NaN says "no volume" there.
inline constexpr std::size_t kNoVolumeColumn = static_cast<std::size_t>(-1);
std::string textTable(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows,
                      std::size_t volumeColumn);

}  // namespace talvor::batch
