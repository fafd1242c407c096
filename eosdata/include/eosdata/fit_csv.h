// Fits as csv, as talvor fit writes them: one summary row per fit, and the
// points (talvor fit's --residuals, the web page's download).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "eosdata/fit_record.h"

namespace eosdata {

// Header "file,eos,n,Vo,esd_Vo,Ko,esd_Ko,Kp,esd_Kp,Kpp,esd_Kpp,chi2w,status"
// and a row per fit; ao in place of Vo when every fit is linear (cell edges),
// otherwise Vo as a volume for every fit. Empty cells where a value does not
// exist.
std::string fitSummaryCsv(std::span<const FitRecord> records);

// The points with the keys of the json points as columns; with `withFile` a
// first column "file" names the data file of each row.
std::string residualsCsv(std::span<const FitRecord> records, bool withFile);

// A header line of `names` and a line of names.size() numbers per row
// (shortest round-trip form; an empty cell for NaN and past the row's end):
// talvor eval's table.
std::string csvTable(std::span<const std::string> names, std::span<const std::vector<double>> rows);

// A csv cell: quoted when it holds a comma, a quote or a line end.
std::string csvCell(const std::string& text);

}  // namespace eosdata
