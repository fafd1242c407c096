// The weighted least-squares engine: weights, normal equations, shifts, ESDs
// and the convergence test of each Gauss-Newton cycle, and the result record.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "choleski.h"
#include "eoscore/fit.h"
#include "fit_statistics.h"
#include "pressure_and_derivatives.h"

namespace eoscore {
namespace {

// Smallest sigma of pressure, and smallest pressure change within one sigma
// of volume: 1.0E-9 held in single precision, so a sigma of exactly 1.0E-9
// passes. Results depend on this exact double; do not replace it by 1e-9.
constexpr double kSmallestSigma = 9.999999717180685e-10;

// Smallest combined variance of a point: 1.0E-18 held in single precision.
constexpr double kSmallestVariance = 1.000000045813705e-18;

// The fit has converged when the shift/ESD ratios of the shown slots add up
// to less than 1.0E-5 held in single precision.
constexpr double kConvergence = 9.999999747378752e-06;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double& slotOf(EosModel& m, int k) {
  double* values[4] = {&m.Vo, &m.Ko, &m.Kp, &m.Kpp};
  return *values[k];
}

// What stays the same through the cycles of one fit.
struct Problem {
  const FitData& data;
  std::size_t count;
  Weighting weighting;
  bool weightsFollowModel;  // SigmaV and Both: formed again in every cycle
  int nRefined;
  int slots[4];  // the refined slots, in slot order
  int nShown;
  FitInterrupt* interrupt;
};

// Points between two questions to FitOptions::interrupt.
constexpr std::size_t kInterruptBlock = std::size_t{1} << 16;

bool interrupted(const Problem& p) { return p.interrupt != nullptr && p.interrupt->requested(); }

Weighting knownWeighting(Weighting w) {
  switch (w) {
    case Weighting::SigmaP:
    case Weighting::SigmaV:
    case Weighting::Both:
      return w;
    default:
      return Weighting::Unit;
  }
}

Problem setUp(const EosModel& start, const FitOptions& options, const FitData& data) {
  const Weighting weighting = knownWeighting(options.weighting);
  Problem p{data, data.P.size(), weighting,
            weighting == Weighting::SigmaV || weighting == Weighting::Both, 0, {0, 0, 0, 0}, 0, options.interrupt};
  const int order = std::clamp(start.order, 0, 4);
  for (int k = 0; k < order; ++k) {
    if (options.refine[k] == 1) p.slots[p.nRefined++] = k;
  }
  p.nShown = std::min(start.order + 1, 4);
  if (start.type == kMurnaghan || start.type == kVinet) p.nShown = 3;
  return p;
}

bool spansAgree(const FitData& d) {
  const std::size_t n = d.P.size();
  return d.V.size() == n && (d.sigP.empty() || d.sigP.size() == n) && (d.sigV.empty() || d.sigV.size() == n);
}

// A missing sigma column reads as 0 at every point.
double sigmaAt(std::span<const double> sigma, std::size_t i) { return sigma.empty() ? 0.0 : sigma[i]; }

// The weight of point i with model m, whose pressure there is Pc. A NaN
// sigma passes every test, as no comparison with it holds.
inline WeightFailure weighPoint(const Problem& p, const EosModel& m, std::size_t i, double Pc, double& w) {
  switch (p.weighting) {
    case Weighting::SigmaP: {
      const double s = sigmaAt(p.data.sigP, i);
      if (s < kSmallestSigma) return WeightFailure::SigmaOfPressure;
      w = 1.0 / (s * s);
      return WeightFailure::None;
    }
    case Weighting::SigmaV: {
      const double dP = std::fabs(pressureAtVolume(m, p.data.V[i] + sigmaAt(p.data.sigV, i)) - Pc);
      if (dP <= kSmallestSigma) return WeightFailure::SigmaOfVolume;
      w = 1.0 / (dP * dP);
      return WeightFailure::None;
    }
    case Weighting::Both: {
      const double dP = std::fabs(pressureAtVolume(m, p.data.V[i] + sigmaAt(p.data.sigV, i)) - Pc);
      const double sP = sigmaAt(p.data.sigP, i);
      const double s = dP * dP + sP * sP;
      if (s <= kSmallestVariance) return WeightFailure::CombinedSigma;
      w = 1.0 / s;
      return WeightFailure::None;
    }
    default:
      w = 1.0;
      return WeightFailure::None;
  }
}

// Where the weights of one pass over the points failed first.
struct WeightCheck {
  WeightFailure failure = WeightFailure::None;
  long long point = -1;
  bool interrupted = false;  // stopped by FitOptions::interrupt, point stays -1
};

// Weights of every point with model m (pressures Pcalc there), NaN where
// none can be formed; the first failure is returned.
WeightCheck weighAll(const Problem& p, const EosModel& m, std::span<const double> Pcalc,
                     std::span<double> weight) {
  WeightCheck first;
  for (std::size_t i = 0; i < p.count; ++i) {
    const WeightFailure failure = weighPoint(p, m, i, Pcalc[i], weight[i]);
    if (failure == WeightFailure::None) continue;
    weight[i] = kNaN;
    if (first.point < 0) first = {failure, static_cast<long long>(i)};
  }
  return first;
}

// The normal equations of one cycle, lower triangle of the matrix only (the
// decomposition reads no more), and the weighted sum of squares.
struct NormalEquations {
  double a[4][4] = {};
  double rhs[4] = {};
  double weightedSum = 0.0;
};

// Model pressures, weights (when they follow the model) and the weighted
// normal equations of n refined parameters at the parameters m, every sum
// in point order. Stops at the first point whose weight fails. The number
// of refined parameters is a template argument so that the loops over them
// unroll; the arithmetic is the same for every n.
template <int n>
WeightCheck accumulatePoints(const Problem& p, const EosModel& m, std::span<double> Pcalc,
                             std::span<double> weight, NormalEquations& ne) {
  // Local sums, which the compiler can keep in registers: the stores to
  // Pcalc and weight cannot touch them.
  double a[4][4] = {}, rhs[4] = {}, weightedSum = 0.0;
  WeightCheck check;
  for (std::size_t i = 0; i < p.count; ++i) {
    if ((i + 1) % kInterruptBlock == 0 && interrupted(p)) {
      check.interrupted = true;
      break;
    }
    double d[4];
    const double Pc = detail::pressureAndDerivatives(m, p.data.V[i], d);
    Pcalc[i] = Pc;
    if (p.weightsFollowModel) {
      const WeightFailure failure = weighPoint(p, m, i, Pc, weight[i]);
      if (failure != WeightFailure::None) {
        check = {failure, static_cast<long long>(i)};
        break;
      }
    }
    const double w = weight[i];
    double row[4];
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) row[j] = d[p.slots[j]];
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) {
      const double wd = w * row[j];
#pragma GCC unroll 4
      for (int k = 0; k <= j; ++k) a[j][k] += wd * row[k];
    }
    const double r = w * (p.data.P[i] - Pc);
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) rhs[j] += r * row[j];
    const double diff = Pc - p.data.P[i];
    weightedSum += w * (diff * diff);
  }
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k <= j; ++k) ne.a[j][k] = a[j][k];
    ne.rhs[j] = rhs[j];
  }
  ne.weightedSum = weightedSum;
  return check;
}

WeightCheck buildNormalEquations(const Problem& p, const EosModel& m, std::span<double> Pcalc,
                                 std::span<double> weight, NormalEquations& ne) {
  switch (p.nRefined) {
    case 0:
      return accumulatePoints<0>(p, m, Pcalc, weight, ne);
    case 1:
      return accumulatePoints<1>(p, m, Pcalc, weight, ne);
    case 2:
      return accumulatePoints<2>(p, m, Pcalc, weight, ne);
    case 3:
      return accumulatePoints<3>(p, m, Pcalc, weight, ne);
    default:
      return accumulatePoints<4>(p, m, Pcalc, weight, ne);
  }
}

// Shifts from the inverse, the weighted chi^2 of the residuals before the
// shifts, the ESDs, rescaled by chi^2 for unit weights or a fit worse than
// its sigmas promise, and the new parameters with their implied values.
void completeCycle(const Problem& p, const NormalEquations& ne, EosModel& m, FitCycle& c) {
  const int n = p.nRefined;
  c.weightedChi2 = ne.weightedSum / (static_cast<double>(p.count) - static_cast<double>(n));
  c.rescaled = p.weighting == Weighting::Unit || c.weightedChi2 > 1.0;
  const double scale = c.rescaled ? c.weightedChi2 : 1.0;
  for (int k = 0; k < 4; ++k) c.slotShift[k] = c.slotEsd[k] = c.slotRatio[k] = 0.0;
  for (int j = 0; j < n; ++j) {
    double shift = 0.0;
    for (int k = 0; k < n; ++k) shift += ne.a[j][k] * ne.rhs[k];
    const double esd = std::sqrt(scale * ne.a[j][j]);
    const int slot = p.slots[j];
    slotOf(m, slot) += shift;
    c.slotShift[slot] = shift;
    c.slotEsd[slot] = esd;
    c.slotRatio[slot] = shift / esd;
  }
  applyImpliedValues(m);
  c.model = m;
  c.nShown = p.nShown;
}

bool converged(const FitCycle& c) {
  double sum = 0.0;
  for (int k = 0; k < c.nShown; ++k) sum += std::fabs(c.slotRatio[k]);
  return sum < kConvergence;
}

// The last completed cycle's estimates into the result; `inverse` holds the
// full inverse of its normal matrix.
void keepCycle(const Problem& p, const FitCycle& c, const double inverse[4][4], FitResult& r) {
  r.cycles = c.cycle;
  r.model = c.model;
  for (int k = 0; k < 4; ++k) {
    r.esd[k] = c.slotEsd[k];
    r.shift[k] = c.slotShift[k];
    r.ratio[k] = c.slotRatio[k];
  }
  for (int j = 0; j < p.nRefined; ++j) {
    for (int k = 0; k < p.nRefined; ++k) r.inverse[j][k] = inverse[j][k];
  }
  r.chi2w = c.weightedChi2;
  r.rescaled = c.rescaled;
  r.varianceScale = c.rescaled ? c.weightedChi2 : 1.0;
}

void weightFailed(const WeightCheck& weights, FitResult& r) {
  r.status = FitStatus::WeightFailed;
  r.weightFailure = weights.failure;
  r.failedPoint = static_cast<int>(weights.point);
}

// The cycles, from the weights fixed before the first one. Returns the
// model at the start of the last completed cycle.
EosModel runCycles(const Problem& p, const EosModel& start, int maxCycles, FitCallback* callback,
                   FitResult& r) {
  EosModel m = start;
  EosModel lastStart = start;
  FitCycle c;
  for (int cycle = 1;; ++cycle) {
    NormalEquations ne;
    const EosModel cycleStart = m;
    const WeightCheck weights = buildNormalEquations(p, m, r.Pcalc, r.weight, ne);
    if (weights.interrupted || (cycle > 1 && interrupted(p))) {
      r.status = FitStatus::Interrupted;
      return lastStart;
    }
    if (weights.point >= 0) {
      weightFailed(weights, r);
      return lastStart;
    }
    const detail::CholeskiResult inverted = detail::choleski(ne.a, p.nRefined);
    if (inverted != detail::CholeskiResult::Inverted) {
      r.status = inverted == detail::CholeskiResult::ZeroDiagonal ? FitStatus::ZeroDiagonal
                                                                  : FitStatus::NotPositiveDefinite;
      return lastStart;
    }
    c.cycle = cycle;
    completeCycle(p, ne, m, c);
    lastStart = cycleStart;
    keepCycle(p, c, ne.a, r);
    if (callback != nullptr) callback->onCycle(c);
    if (converged(c)) return lastStart;
    if (cycle >= maxCycles) {
      r.status = FitStatus::CycleLimit;
      return lastStart;
    }
  }
}

// A result with the start values and no estimates: NaN ESDs and matrices
// for the refined parameters.
FitResult startResult(const Problem& p, const EosModel& start) {
  FitResult r;
  r.model = start;
  r.nRefined = p.nRefined;
  r.nShown = p.nShown;
  for (int j = 0; j < p.nRefined; ++j) {
    r.refine[p.slots[j]] = 1;
    r.esd[p.slots[j]] = kNaN;
    for (int k = 0; k < p.nRefined; ++k) r.inverse[j][k] = kNaN;
  }
  r.chi2w = kNaN;
  r.varianceScale = kNaN;
  return r;
}

// After a failed cycle: the pressures and weights of the parameters at the
// start of the last completed cycle (or of the start values).
void evaluatePoints(const Problem& p, const EosModel& m, FitResult& r) {
  for (std::size_t i = 0; i < p.count; ++i) r.Pcalc[i] = pressureAtVolume(m, p.data.V[i]);
  if (p.weightsFollowModel) weighAll(p, m, r.Pcalc, r.weight);
}

// Residuals, statistics, information criteria and the matrices of the
// refined parameters.
void summarise(const Problem& p, FitResult& r) {
  for (std::size_t i = 0; i < p.count; ++i) r.residual[i] = p.data.P[i] - r.Pcalc[i];
  r.statistics = detail::fitStatistics(p.data.P, r.Pcalc, r.weight, p.nRefined);
  if (r.cycles == 0) r.chi2w = r.statistics.weightedChi2;
  const double points = static_cast<double>(p.count);
  const double refined = static_cast<double>(p.nRefined);
  r.dof = static_cast<int>(p.count) - p.nRefined;
  const double misfit = points * std::log(r.statistics.weightedSumSquares / points);
  r.aic = misfit + 2.0 * refined;
  r.bic = misfit + refined * std::log(points);
  for (int k = 0; k < 4; ++k) r.value[k] = slotOf(r.model, k);
  r.covariance.count = p.nRefined;
  for (int j = 0; j < p.nRefined; ++j) {
    r.covariance.slots[j] = p.slots[j];
    for (int m = 0; m < p.nRefined; ++m) {
      const double c = r.inverse[j][m];
      const double norm = std::sqrt(r.inverse[j][j]) * std::sqrt(r.inverse[m][m]);
      r.covariance.matrix[j][m] = r.varianceScale * c;
      r.correlation[j][m] = c / norm;
      r.correlationPercent[j][m] = 100.0 * c / norm;
    }
  }
}

}  // namespace

FitResult fitEos(const EosModel& start, const FitOptions& options, const FitData& data,
                 FitCallback* callback) {
  const Problem p = setUp(start, options, data);
  FitResult r = startResult(p, start);
  if (!spansAgree(data)) {
    r.status = FitStatus::InvalidData;
    for (int k = 0; k < 4; ++k) r.value[k] = slotOf(r.model, k);
    return r;
  }
  r.Pcalc.assign(p.count, 0.0);
  r.residual.assign(p.count, 0.0);
  r.weight.assign(p.count, 0.0);
  const WeightCheck fixed = p.weightsFollowModel ? WeightCheck{} : weighAll(p, start, r.Pcalc, r.weight);
  if (fixed.point >= 0) {
    weightFailed(fixed, r);
    evaluatePoints(p, start, r);
  } else {
    const EosModel lastStart = runCycles(p, start, std::max(options.maxCycles, 1), callback, r);
    const bool failed = r.status != FitStatus::Converged && r.status != FitStatus::CycleLimit;
    if (r.status == FitStatus::Interrupted) return r;
    if (failed) evaluatePoints(p, lastStart, r);
  }
  summarise(p, r);
  return r;
}

}  // namespace eoscore
