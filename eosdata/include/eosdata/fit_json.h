// Fit results as json, written and read back exactly: every number is
// written in the shortest form that reads back to the same double, and null
// stands for a value that does not exist (NaN, infinities).
//
// One fit is one object with the keys "eos" {"type", "order", "linear"},
// "parameters" {NAME: {"value", "esd", "refined", "implied"}} (NAME among Vo
// or ao, Ko, Kp, Kpp), "covariance" and "correlation" {"names", "matrix"}
// over the refined parameters, "weighting", "rescaled", "chi2w", "dof",
// "aic", "bic", "cycles", "status", "points" [{"row", "P", "V", "sigP",
// "sigV", "Pcalc", "residual", "weight", "f", "sigf", "F", "sigF",
// "excluded"}], and also "file", "n" (rows fitted), "failed_row",
// "ignored_columns" and "note". A linear fit gives ao, its ESD and the
// covariance in cell-edge terms, and keeps the volume terms in
// "volume_terms" {"Vo": {"value", "esd"}, "covariance"} so that reading back
// is exact.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "eosdata/fit_record.h"
#include "eosdata/model_comparison.h"

namespace eosdata {

// The json text of one fit (an object), or of several (an array), ending
// with a line end.
std::string fitJson(const FitRecord& record);
std::string fitJsonArray(std::span<const FitRecord> records);

// The fits of several EoS to one data set with their comparison: an object
// {"file", "comparison": [{"eos", "k", "n", "chi2w", "wss", "aic", "aicc",
// "bic", "delta_aicc", "nested_in", "F", "p_value", "status"}, ... least
// AICc first], "fits": [the fits, as fitJson writes them]}, indented by
// `indent` blanks, without a final line end.
std::string comparisonJson(std::span<const FitRecord> fits, const std::vector<ComparisonRow>& rows, int indent = 0);

// Reads one fit back from json text: an object, or an array of exactly one.
// False with a message when the text is not such json.
bool parseFitJson(std::string_view text, FitRecord& record, std::string& error);

// The same from a file; the message names the file.
bool readFitJsonFile(const std::string& path, FitRecord& record, std::string& error);

// The shortest text that reads back to the same double ("46.5566", "1e-05",
// "-0"); an empty text for NaN and infinities (json writes them as null, csv
// as an empty cell).
std::string shortestNumber(double value);

// A double as a json number: shortestNumber, but "null" for NaN and
// infinities and "-0.0" for negative zero ("-0" would read back as the
// integer 0 and lose its sign).
std::string jsonNumberText(double value);

}  // namespace eosdata
