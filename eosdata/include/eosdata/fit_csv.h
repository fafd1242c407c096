// Fits as csv: the points (talvor fit's --residuals, the web page's
// download), a table of numbers (talvor eval's) and the comparison of types;
// the summary of talvor fit --format csv is summaryCsv (fit_tables.h).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "eosdata/fit_record.h"
#include "eosdata/model_comparison.h"

namespace eosdata {

// The points with the keys of the json points as columns; with `withFile` a
// first column "file" names the data file of each row.
std::string residualsCsv(std::span<const FitRecord> records, bool withFile);

// A header line of `names` and a line of names.size() numbers per row
// (shortest round-trip form; an empty cell for NaN and past the row's end):
// talvor eval's table.
std::string csvTable(std::span<const std::string> names, std::span<const std::vector<double>> rows);

// One row per fit compared, file by file, least AICc first: file, rank, eos,
// k, n, chi2w, wss, aic, aicc, bic, delta_aicc, nested_in, F, p_value, status.
std::string comparisonCsv(const std::vector<std::vector<ComparisonRow>>& tables,
                          const std::vector<std::string>& files);

}  // namespace eosdata
