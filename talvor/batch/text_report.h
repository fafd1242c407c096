// The text report of a fit, for people: the EoS and weighting, the
// parameters in the notation of papers, the correlations, the statistics and
// the status, then every data row with Pcalc and residuals.
#pragma once

#include <string>

#include <eosdata/fit_record.h>

namespace talvor::batch {

void appendTextReport(std::string& out, const eosdata::FitRecord& record);

// The lower triangle of a correlation matrix with its names (left-aligned in
// nameWidth), after a line "correlation"; nothing for fewer than two
// parameters or a matrix that is not finite.
void appendCorrelationTable(std::string& out, const eosdata::NamedMatrix& m, int nameWidth);

// One sentence saying why a fit that did not converge stopped, or "converged".
std::string statusSentence(const eosdata::FitRecord& record);

}  // namespace talvor::batch
