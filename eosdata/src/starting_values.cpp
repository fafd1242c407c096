// Starting values where the estimate from the data fails.
#include "starting_values.h"

#include <cmath>
#include <cstddef>

namespace eosdata::detail {
namespace {

// The least-squares slope dP/d(ln V) of the data; NaN for fewer than two
// distinct volumes.
double pressureSlope(const eoscore::FitData& d) {
  const std::size_t n = d.P.size();
  double meanX = 0.0, meanP = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    meanX += std::log(d.V[i]);
    meanP += d.P[i];
  }
  meanX /= static_cast<double>(n);
  meanP /= static_cast<double>(n);
  double sxx = 0.0, sxp = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = std::log(d.V[i]) - meanX;
    sxx += x * x;
    sxp += x * (d.P[i] - meanP);
  }
  return sxx > 0.0 ? sxp / sxx : std::nan("");
}

}  // namespace

std::string startingModelLack(const eoscore::FitData& data, int type) {
  const double slope = data.P.empty() ? std::nan("") : pressureSlope(data);
  if (std::isnan(slope)) return "they hold fewer than two distinct volumes";
  if (!(slope < 0.0)) return "their volumes do not fall as the pressure rises";
  static const char* const names[4] = {"Murnaghan", "Birch-Murnaghan", "Vinet", "Natural Strain"};
  return std::string("no ") + (type >= 1 && type <= 4 ? names[type - 1] : "") +
         " EoS fits them with a positive Ko";
}

bool roughStartingValues(const eoscore::FitData& data, eoscore::EosModel& m) {
  if (std::isnan(m.Vo) && !data.P.empty()) {
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < data.P.size(); ++i) {
      if (data.P[i] < data.P[lowest]) lowest = i;
    }
    m.Vo = data.V[lowest];
  }
  if (std::isnan(m.Ko)) m.Ko = data.P.empty() ? std::nan("") : -pressureSlope(data);
  if (std::isnan(m.Kp)) m.Kp = 4.0;
  if (std::isnan(m.Kpp) && m.order == 4) {
    eoscore::EosModel lower = m;
    lower.order = 3;
    eoscore::applyImpliedValues(lower);
    m.Kpp = lower.Kpp;
  }
  return m.Vo > 0.0 && m.Ko > 0.0 && std::isfinite(m.Vo) && std::isfinite(m.Ko);
}

}  // namespace eosdata::detail
