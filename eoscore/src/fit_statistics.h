// The residual statistics of a fit and its information criteria.
#pragma once

#include <span>

#include "eoscore/fit.h"

namespace eoscore::detail {

// The statistics of FitStatistics over the points, each sum taken in point
// order from 0.0, with N - nRefined degrees of freedom.
FitStatistics fitStatistics(std::span<const double> P, std::span<const double> Pcalc,
                            std::span<const double> weight, int nRefined);

}  // namespace eoscore::detail
