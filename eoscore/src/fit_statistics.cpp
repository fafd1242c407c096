// The residual statistics of a fit: the R factors, the chi^2 values, the
// sums of squares and the largest residual.
#include "fit_statistics.h"

#include <cmath>

namespace eoscore::detail {

// The maximum delta-pressure keeps its sign; among equal magnitudes the
// first point wins, and a NaN residual never does.
FitStatistics fitStatistics(std::span<const double> P, std::span<const double> Pcalc,
                            std::span<const double> weight, int nRefined) {
  double sumAbs = 0.0, sumAbsP = 0.0, sumSq = 0.0, sumWSq = 0.0, sumWP = 0.0, maxDelta = 0.0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const double delP = P[i] - Pcalc[i];
    sumAbs += std::fabs(delP);
    sumAbsP += std::fabs(P[i]);
    sumSq += delP * delP;
    sumWSq += weight[i] * (delP * delP);
    sumWP += weight[i] * (P[i] * P[i]);
    if (std::fabs(delP) > std::fabs(maxDelta)) maxDelta = delP;
  }
  const double freedom = static_cast<double>(P.size()) - static_cast<double>(nRefined);
  return {100.0 * sumAbs / sumAbsP, 100.0 * std::sqrt(sumWSq / sumWP), sumSq / freedom,
          sumWSq / freedom, sumSq, sumWSq, maxDelta};
}

}  // namespace eoscore::detail
