// Starting values where the estimate from the data fails.
#include "starting_values.h"

#include <cmath>
#include <cstddef>

namespace eosdata::detail {
namespace {

// The least-squares slope dP/d(ln V) of the data; NaN for fewer than two
// distinct volumes.
double pressureSlope(std::span<const double> P, std::span<const double> V) {
  const std::size_t n = P.size();
  if (n == 0) return std::nan("");
  double meanX = 0.0, meanP = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    meanX += std::log(V[i]);
    meanP += P[i];
  }
  meanX /= static_cast<double>(n);
  meanP /= static_cast<double>(n);
  double sxx = 0.0, sxp = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = std::log(V[i]) - meanX;
    sxx += x * x;
    sxp += x * (P[i] - meanP);
  }
  return sxx > 0.0 ? sxp / sxx : std::nan("");
}

const char* typeName(eos::EosType type) {
  switch (type) {
    case eos::EosType::Murnaghan: return "Murnaghan";
    case eos::EosType::Vinet: return "Vinet";
    case eos::EosType::NaturalStrain: return "Natural Strain";
    default: return "Birch-Murnaghan";
  }
}

}  // namespace

std::string startingModelLack(std::span<const double> P, std::span<const double> V, eos::EosType type) {
  const double slope = pressureSlope(P, V);
  if (std::isnan(slope)) return "they hold fewer than two distinct volumes";
  if (!(slope < 0.0)) return "their volumes do not fall as the pressure rises";
  return std::string("no ") + typeName(type) + " EoS fits them with a positive Ko";
}

bool roughStartingValues(std::span<const double> P, std::span<const double> V, eos::Isotherm& m) {
  if (std::isnan(m.p.Vo) && !P.empty()) {
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < P.size(); ++i) {
      if (P[i] < P[lowest]) lowest = i;
    }
    m.p.Vo = V[lowest];
  }
  if (std::isnan(m.p.Ko)) m.p.Ko = -pressureSlope(P, V);
  if (std::isnan(m.p.Kp)) m.p.Kp = 4.0;
  if (std::isnan(m.p.Kpp) && m.order == 4) {
    eos::Isotherm lower = m;
    lower.order = 3;
    eos::applyImpliedValues(lower);
    m.p.Kpp = lower.p.Kpp;
  }
  return m.p.Vo > 0.0 && m.p.Ko > 0.0 && std::isfinite(m.p.Vo) && std::isfinite(m.p.Ko);
}

}  // namespace eosdata::detail
