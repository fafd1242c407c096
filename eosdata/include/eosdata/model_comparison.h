// Fits of several EoS types and orders to the same data compared: ranked by
// AICc, with the F-test of each added parameter between nested orders of
// one family (bm2 < bm3 < bm4, ns2 < ns3 < ns4).
#pragma once

#include <string>
#include <vector>

#include "eosdata/fit_record.h"

namespace eosdata {

struct ComparisonRow {
  std::size_t fit = 0;  // index of the fit in the list compared
  std::string eos;      // short name: "bm3", "vinet", ...
  int k = 0;            // refined parameters
  int n = 0;            // observations (fitted rows and priors)
  double chi2w = 0.0, wss = 0.0, aic = 0.0, aicc = 0.0, bic = 0.0;
  double deltaAicc = 0.0;  // AICc - the least AICc; NaN where AICc is undefined
  // The F-test against the next lower order of the family, when it is in
  // the list: its name, F and p-value (NaN where the test is undefined).
  std::string nestedIn;
  double F = 0.0, pValue = 0.0;
  eos::MinimiserStatus status = eos::MinimiserStatus::Converged;
};

// The rows of `fits` (of one data set), least AICc first; fits whose AICc is
// undefined follow, in list order.
std::vector<ComparisonRow> compareFits(const std::vector<FitRecord>& fits);

}  // namespace eosdata
