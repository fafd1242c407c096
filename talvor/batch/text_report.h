// The text report of a fit, for people: the EoS and weighting, the
// parameters in the notation of papers, the correlations, the statistics and
// the status, then every data row with Pcalc and residuals.
#pragma once

#include <string>

#include <eosdata/fit_record.h>

namespace talvor::batch {

void appendTextReport(std::string& out, const eosdata::FitRecord& record);

// One sentence saying why a fit that did not converge stopped, or "converged".
std::string statusSentence(const eosdata::FitRecord& record);

}  // namespace talvor::batch
