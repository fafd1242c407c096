// The text report of a fit, for people: the EoS and weighting, the
// parameters in the notation of papers, the correlations, the statistics and
// the status, then every data row with Pcalc and residuals.
#pragma once

#include <string>

#include <vector>

#include <eosdata/fit_record.h>
#include <eosdata/model_comparison.h>

namespace talvor::batch {

void appendTextReport(std::string& out, const eosdata::FitRecord& record);

// The lower triangle of a correlation matrix with its names (left-aligned in
// nameWidth), after a line "correlation"; nothing for fewer than two
// parameters or a matrix that is not finite.
void appendCorrelationTable(std::string& out, const eosdata::NamedMatrix& m, int nameWidth);

// One sentence saying why a fit that did not converge stopped, or "converged".
std::string statusSentence(const eosdata::FitRecord& record);

// The comparison table of fits of one file, as compareFits ranks them.
void appendComparison(std::string& out, const std::string& file, const std::vector<eosdata::ComparisonRow>& rows);

}  // namespace talvor::batch
