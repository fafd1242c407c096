// One cycle of a fit in the arithmetic of fast_pressure.h.
#include "fast_cycle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "choleski.h"

namespace eoscore::detail {
namespace {

// Twice fitEos's smallest sigma of pressure (and pressure change within one
// sigma of volume) and smallest combined variance: a weight this close to
// failing is left to fitEos, which decides it with its own pressures.
constexpr double kSmallestSigma = 2e-9;
constexpr double kSmallestVariance = 2e-18;

double sigmaAt(std::span<const double> sigma, std::size_t i) { return sigma.empty() ? 0.0 : sigma[i]; }

Weighting knownWeighting(Weighting w) {
  return w == Weighting::SigmaP || w == Weighting::SigmaV || w == Weighting::Both ? w : Weighting::Unit;
}

bool spansAgree(const FitData& d) {
  const std::size_t n = d.P.size();
  return d.V.size() == n && (d.sigP.empty() || d.sigP.size() == n) && (d.sigV.empty() || d.sigV.size() == n);
}

// The terms of V + sigV from those of V: ln(1 + u) and (1 + u)^(-1/3) by
// their series to u^4 while u = sigV/V is below 1e-3 (the first term left
// out is below 1e-16 of the result), else taken afresh.
VolumeTerms shiftedTerms(const VolumeTerms& t, double V, double sigV) {
  const double u = sigV / V;
  if (!(std::fabs(u) < 1e-3)) return volumeTerms(V + sigV);
  const double logRatio = u * (1.0 - u * (1.0 / 2.0 - u * (1.0 / 3.0 - u * (1.0 / 4.0))));
  const double rootRatio = 1.0 - u * (1.0 / 3.0 - u * (2.0 / 9.0 - u * (14.0 / 81.0 - u * (35.0 / 243.0))));
  return {t.lnV + logRatio, t.inverseCubeRoot * rootRatio};
}

// The points with the terms of their volumes and their fixed weights; false
// when a fixed weight comes near failing.
bool preparePoints(const FitData& d, FastProblem& c) {
  c.points.resize(d.P.size());
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    FastPoint& p = c.points[i];
    p.P = d.P[i];
    p.at = volumeTerms(d.V[i]);
    if (c.weightsFollowModel) {
      const double sigV = sigmaAt(d.sigV, i);
      const double sigP = sigmaAt(d.sigP, i);
      p.shifted = sigV == 0.0 ? p.at : shiftedTerms(p.at, d.V[i], sigV);
      p.sigPSquared = sigP * sigP;
    } else if (c.weighting == Weighting::SigmaP) {
      const double s = sigmaAt(d.sigP, i);
      if (!(s >= kSmallestSigma)) return false;
      p.weight = 1.0 / (s * s);
    }
  }
  return true;
}

// The weight of a point whose model pressure is Pc; false when it comes near
// failing or is not a number.
template <class Pressure>
inline bool weightAt(const FastProblem& c, Pressure pressure, const FastModel& f, const FastPoint& p, double Pc,
                     double& w) {
  if (!c.weightsFollowModel) {
    w = p.weight;
    return true;
  }
  const double dP = std::fabs(pressure(f, p.shifted) - Pc);
  if (c.weighting == Weighting::SigmaV) {
    w = 1.0 / (dP * dP);
    return dP > kSmallestSigma;
  }
  const double s = dP * dP + p.sigPSquared;
  w = 1.0 / s;
  return s > kSmallestVariance;
}

// The normal equations of n refined parameters (lower triangle), and the
// weighted sum of squares.
struct NormalEquations {
  double a[4][4] = {};
  double rhs[4] = {};
  double weightedSum = 0.0;
};

// Every sum in local variables, which the compiler keeps in registers; n is a
// template argument so that the loops over the parameters unroll, and so is
// whether the refined slots are the first n (as when nothing is fixed), which
// spares the row its gather. False when a weight fails.
template <int n, bool firstSlots, class Pressure>
bool accumulate(const FastProblem& c, Pressure pressure, const FastModel& f, NormalEquations& ne) {
  double a[4][4] = {}, rhs[4] = {}, weightedSum = 0.0;
  int slots[4];
  for (int j = 0; j < 4; ++j) slots[j] = firstSlots ? j : c.slots[j];
  for (const FastPoint& p : c.points) {
    double d[4];
    const double Pc = pressure(f, p.at, d);
    double w = 0.0;
    if (!weightAt(c, pressure, f, p, Pc, w)) return false;
    const double r = p.P - Pc;
    double row[4];
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) row[j] = d[slots[j]];
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) {
      const double wd = w * row[j];
#pragma GCC unroll 4
      for (int k = 0; k <= j; ++k) a[j][k] += wd * row[k];
      rhs[j] += wd * r;
    }
    weightedSum += w * (r * r);
  }
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k <= j; ++k) ne.a[j][k] = a[j][k];
    ne.rhs[j] = rhs[j];
  }
  ne.weightedSum = weightedSum;
  return true;
}

bool normalEquations(const FastProblem& c, const FastModel& f, NormalEquations& ne) {
  bool first = true;
  for (int j = 0; j < c.nRefined; ++j) first = first && c.slots[j] == j;
  return withPressureOf(f, [&](auto pressure) {
    switch (c.nRefined) {
      case 1:
        return first ? accumulate<1, true>(c, pressure, f, ne) : accumulate<1, false>(c, pressure, f, ne);
      case 2:
        return first ? accumulate<2, true>(c, pressure, f, ne) : accumulate<2, false>(c, pressure, f, ne);
      case 3:
        return first ? accumulate<3, true>(c, pressure, f, ne) : accumulate<3, false>(c, pressure, f, ne);
      default:
        return first ? accumulate<4, true>(c, pressure, f, ne) : accumulate<4, false>(c, pressure, f, ne);
    }
  });
}

double& slotOf(EosModel& m, int k) {
  double* values[4] = {&m.Vo, &m.Ko, &m.Kp, &m.Kpp};
  return *values[k];
}

}  // namespace

bool fastProblem(const EosModel& start, const FitOptions& options, const FitData& data, FastProblem& c) {
  if (!spansAgree(data)) return false;
  c = FastProblem{};
  c.weighting = knownWeighting(options.weighting);
  c.weightsFollowModel = c.weighting == Weighting::SigmaV || c.weighting == Weighting::Both;
  const int order = std::clamp(start.order, 0, 4);
  for (int k = 0; k < order; ++k) {
    if (options.refine[k] == 1) c.slots[c.nRefined++] = k;
  }
  c.nShown = start.type == kMurnaghan || start.type == kVinet ? 3 : std::min(start.order + 1, 4);
  if (c.nRefined == 0 || data.P.size() <= static_cast<std::size_t>(c.nRefined)) return false;
  return preparePoints(data, c);
}

bool fastCycle(const FastProblem& c, const EosModel& m, FastCycle& out) {
  NormalEquations ne;
  const int n = c.nRefined;
  if (!normalEquations(c, fastModel(m), ne) || !std::isfinite(ne.weightedSum) ||
      choleski(ne.a, n) != CholeskiResult::Inverted)
    return false;
  const double chi2w = ne.weightedSum / (static_cast<double>(c.points.size()) - static_cast<double>(n));
  const double scale = c.weighting == Weighting::Unit || chi2w > 1.0 ? chi2w : 1.0;
  out.weightedSum = ne.weightedSum;
  out.ratioSum = 0.0;
  for (int j = 0; j < n; ++j) {
    double shift = 0.0;
    for (int k = 0; k < n; ++k) shift += ne.a[j][k] * ne.rhs[k];
    out.shift[j] = shift;
    out.esd[j] = std::sqrt(scale * ne.a[j][j]);
    if (!std::isfinite(shift) || !std::isfinite(out.esd[j])) return false;
    if (c.slots[j] < c.nShown) out.ratioSum += std::fabs(shift / out.esd[j]);
  }
  return true;
}

EosModel shifted(const FastProblem& c, const EosModel& m, const FastCycle& cycle, double fraction) {
  EosModel next = m;
  for (int j = 0; j < c.nRefined; ++j) slotOf(next, c.slots[j]) += fraction * cycle.shift[j];
  applyImpliedValues(next);
  return next;
}

}  // namespace eoscore::detail
