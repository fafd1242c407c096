// The comparison of fits by AICc and the F-test of nested orders.
#include "eosdata/model_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "eosdata/names.h"

namespace eosdata {
namespace {

// Makes one row per fit, with an F-test against the next lower order where there is one, and ranks
// the rows by AICc. compareFits fills all rows first, then finds the least AICc, and sorts last;
// row.fit keeps the place of the fit in the input. NaN marks a test or difference that has no
// value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int refinedCount(const FitRecord& r) {
  int k = 0;
  for (int s = 0; s < r.parameterCount; ++s) k += r.parameters[s].refined ? 1 : 0;
  return k;
}

bool nestedFamily(int type) { return type == eoscore::kBirchMurnaghan || type == eoscore::kNaturalStrain; }

}  // namespace

std::vector<ComparisonRow> compareFits(const std::vector<FitRecord>& fits) {
  std::vector<ComparisonRow> rows;
  for (std::size_t i = 0; i < fits.size(); ++i) {
    const FitRecord& r = fits[i];
    ComparisonRow row;
    row.fit = i;
    row.eos = eosShortName({r.model.type, r.model.order});
    row.k = refinedCount(r);
    // Adds the refined parameters back to the degrees of freedom: 12 and 3 give 15.
    row.n = r.dof + row.k;
    row.chi2w = r.chi2w;
    row.wss = r.weightedSum + r.priorSum;
    row.aic = r.aic;
    row.aicc = r.aicc;
    row.bic = r.bic;
    row.status = r.status;
    row.F = row.pValue = kNaN;
    if (nestedFamily(r.model.type)) {
      for (const FitRecord& lower : fits) {
        // Only the order just below counts: bm4 is tested against bm3, not bm2. If several fits
        // have it, the last one stays.
        if (lower.model.type != r.model.type || lower.model.order != r.model.order - 1) continue;
        row.nestedIn = eosShortName({lower.model.type, lower.model.order});
        const eos::NestedFTest t =
            eos::nestedFTest(lower.weightedSum + lower.priorSum, refinedCount(lower), row.wss, row.k, row.n);
        row.F = t.F;
        row.pValue = t.pValue;
      }
    }
    rows.push_back(row);
  }
  double least = std::numeric_limits<double>::infinity();
  for (const ComparisonRow& r : rows) {
    // NaN and infinities are passed over. If no AICc is finite, least stays infinite but no
    // difference uses it.
    if (std::isfinite(r.aicc)) least = std::min(least, r.aicc);
  }
  for (ComparisonRow& r : rows) r.deltaAicc = std::isfinite(r.aicc) ? r.aicc - least : kNaN;
  // Rows without a finite AICc go last and count as equal, so they keep their input order.
  // Comparing NaN directly would break the ordering the sort requires.
  std::stable_sort(rows.begin(), rows.end(), [](const ComparisonRow& a, const ComparisonRow& b) {
    const bool fa = std::isfinite(a.aicc), fb = std::isfinite(b.aicc);
    if (fa != fb) return fa;
    return fa && a.aicc < b.aicc;
  });
  return rows;
}

}  // namespace eosdata
