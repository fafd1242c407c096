// Pressures from a standard's volume column of a data file: talvor rescale
// --standard-column and talvor fit --pressure-from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <eoscore/standards.h>
#include <eosdata/data_table.h>

namespace talvor::batch {

struct ColumnPressures {
  std::vector<double> P, sigP;  // per row of the file
  bool hasSigma = false;        // the column has a sigma column (sigNAME, NAME_err, ...)
  std::string sigmaColumn;      // its name
};

// The pressure of standard `s` at each row's volume in column `column` (in
// `unit`), at temperature `T` or the file's T column (else s's Tref), with
// sigP = |dP/dV| sigma of the volume. False with a message naming the file
// and line when a cell cannot be read or the standard has no pressure there.
bool pressuresFromColumn(const eosdata::CellLayout& layout, const std::string& file, const eos::PressureStandard& s,
                         const std::string& column, eos::VolumeUnit unit, std::optional<double> T,
                         ColumnPressures& out, std::string& error);

// A cell as a number; a decimal comma (semicolon-separated files) is a point.
bool readCellNumber(std::string_view text, double& v);

// The file's T (or temperature) column, or -1.
int temperatureColumn(const eosdata::CellLayout& layout);

}  // namespace talvor::batch
