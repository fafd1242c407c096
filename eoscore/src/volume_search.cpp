// Volume at a pressure: Murnaghan closed form, otherwise a stepping search
// with sign-change interpolation.
#include <cmath>

#include "eoscore/eoscore.h"
#include "single_precision.h"
#include "volume_search.h"

namespace eoscore {

using namespace detail;

namespace {

// Trial volumes after the first before the search gives up and returns Vo.
constexpr int kMaxSearchSteps = 10000;

// Steps from 0.95 Vo by 0.01 Vo. P(V) falls as V grows, so the residual
// P - P(V) rises with V. A sign change puts the next trial at the linear
// interpolation of the root (stepping up) or at its mirror image above the
// last volume (stepping down); a growing residual turns the step round.
double searchVolume(const EosModel& m, double P, long long& evaluations) {
  double V = kSearchStart * m.Vo;
  double step = kSearchStep * m.Vo;
  double previous = P - pressureAtVolume(m, V);
  ++evaluations;
  const double tolerance = std::fabs(P) * kOneE5;
  for (int n = 0;; ++n) {
    if (n > kMaxSearchSteps) return m.Vo;
    V = V + step;
    ++evaluations;
    const double d = P - pressureAtVolume(m, V);
    if (previous * d < 0.0) {
      step = -step * (1.0 + previous / std::fabs(previous - d));
    } else if (std::fabs(d) > std::fabs(previous)) {
      step = -step;
    }
    previous = d;
    // Go on only while the residual exceeds the tolerance, so a residual that
    // is not a number also ends the search at the current volume.
    if (!(std::fabs(d) > tolerance)) return V;
  }
}

}  // namespace

double detail::volumeAtPressureCounted(const EosModel& m, double P, long long& evaluations) {
  if (m.type == kMurnaghan) {
    ++evaluations;
    const double t = m.Kp * P / m.Ko + 1.0;
    const double e = -(1.0 / m.Kp);
    return std::pow(t, e) * m.Vo;
  }
  return searchVolume(m, P, evaluations);
}

double volumeAtPressure(const EosModel& m, double P) {
  long long evaluations = 0;
  return detail::volumeAtPressureCounted(m, P, evaluations);
}

}  // namespace eoscore
