// Integral of V dP from zero pressure: Simpson extrapolation of refined
// trapezoid sums of the volume at pressure, and the Murnaghan closed form.
#include <cmath>
#include <limits>

#include "eoscore/eoscore.h"
#include "single_precision.h"
#include "volume_search.h"

namespace eoscore {

using namespace detail;

namespace {

constexpr int kMaxStages = 40;
// Stage count reported when the convergence test is never met.
constexpr int kNotConverged = kMaxStages + 1;
// Pressure evaluations the stages may make in all. Each stage costs about as
// much as all before it, so the 40 stages could need 2^38 volume searches: a
// model whose estimates never settle would keep the program busy for hours.
// Integrals that converge need a few thousand evaluations at most; past this
// bound (about a second of work) the stages end as if never converged.
constexpr long long kEvaluationBudget = 1LL << 24;

// Stage 1 with the volume at the target pressure already known; the volume at
// zero pressure is Vo without a search.
void firstStage(const EosModel& m, double P, double volumeAtTarget, double& s, int& n) {
  s = 0.5 * P * (volumeAtTarget + m.Vo);
  n = 1;
}

// A stage j >= 2: adds n midpoints at the accumulated pressures p, p + delta, ...
void refineStage(const EosModel& m, double P, double& s, int& n, long long& evaluations,
                 VolumeSearchCache* cache) {
  const double delta = P / n;
  double p = 0.5 * delta;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum = sum + volumeAtPressureCounted(m, p, evaluations, cache);
    p = p + delta;
  }
  s = (sum * P / n + s) * 0.5;
  n = 2 * n;
}

}  // namespace

void trapezoidStage(const EosModel& m, double P, int j, double& s, int& n) {
  if (j == 1) {
    firstStage(m, P, volumeAtPressure(m, P), s, n);
    return;
  }
  long long evaluations = 0;
  refineStage(m, P, s, n, evaluations, nullptr);
}

namespace {

// Two guards keep the stages from running for hours: a target pressure whose
// volume comes back as exactly Vo (no volume reaches it, beyond the model's
// pressure maximum, or the model is degenerate with Vo = 0, whatever its type)
// gives NaN at once, and a Simpson estimate that is not finite ends the
// stages. The stages also end, as not converged, once their pressure
// evaluations pass a bound of about a second of work. An integral to zero
// pressure stops as soon as two estimates are both exactly 0, which the
// relative test can never accept. A cache, when given, serves the volume
// searches of every stage.
double integrate(const EosModel& m, double P, int& stages, VolumeSearchCache* cache) {
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  long long targetEvaluations = 0;  // the bound counts the stages' searches only
  const double volumeAtTarget = volumeAtPressureCounted(m, P, targetEvaluations, cache);
  if (P != 0.0 && volumeAtTarget == m.Vo) {
    stages = kNotConverged;
    return notANumber;
  }
  double trapezoid = 0.0;
  int points = 0;
  firstStage(m, P, volumeAtTarget, trapezoid, points);
  long long evaluations = 0;
  double previousTrapezoid = kHugeNegative;
  double previousEstimate = kHugeNegative;
  double estimate = 0.0;
  for (int j = 1; j <= kMaxStages; ++j) {
    if (j > 1) refineStage(m, P, trapezoid, points, evaluations, cache);
    estimate = (4.0 * trapezoid - previousTrapezoid) / 3.0;
    if (!std::isfinite(estimate)) {
      stages = kNotConverged;
      return estimate;
    }
    const double change = std::fabs(estimate - previousEstimate);
    if (change < kOneE6 * std::fabs(previousEstimate) || estimate == previousEstimate) {
      stages = j;
      return estimate;
    }
    previousTrapezoid = trapezoid;
    previousEstimate = estimate;
    if (2 * evaluations > kEvaluationBudget) break;
  }
  stages = kNotConverged;
  return estimate;
}

}  // namespace

double volumeIntegral(const EosModel& m, double P, int& stages) { return integrate(m, P, stages, nullptr); }

double volumeIntegral(const EosModel& m, double P, int& stages, VolumeSearchCache& cache) {
  return integrate(m, P, stages, &cache);
}

double murnaghanVolumeIntegral(const EosModel& m, double P) {
  const double r = m.Kp / m.Ko;
  const double e = 1.0 - 1.0 / m.Kp;
  const double q = e * r;
  return (std::pow(1.0 + P * r, e) - 1.0) * m.Vo / q;
}

}  // namespace eoscore
