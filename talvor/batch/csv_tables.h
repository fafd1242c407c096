// talvor fit's csv of the points of --residuals (the summary of --format csv
// is eosdata's summaryCsv).
#pragma once

#include <span>
#include <string>

#include <eosdata/fit_record.h>

namespace talvor::batch {

// The points with the keys of the json points as columns; with `withFile` a
// first column "file" names the data file of each row.
std::string residualsCsv(std::span<const eosdata::FitRecord> records, bool withFile);

}  // namespace talvor::batch
