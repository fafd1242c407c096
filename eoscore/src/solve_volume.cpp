// The precise volume at a pressure: safeguarded Newton steps on the branch of
// P(V) that passes through Vo, from the Murnaghan volume of the model's Ko and
// Kp.
#include <cmath>
#include <limits>

#include "eoscore/uncertainty.h"

namespace eoscore {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Enough for the bisections that decide a pressure beyond the branch's
// maximum or minimum (about 60), with room for the Newton steps before them.
constexpr int kMaxIterations = 200;
// A step, or the width of the bracket, below this many units in the last
// place of the volume ends the search.
constexpr double kStepUlps = 2.0;

// dP/dV at V. P depends on V only through x = Vo/V, so dP/dV = -(Vo/V)
// dP/dVo; the closed-form modulus serves where the library has one.
double pressureSlope(const EosModel& m, double V, double P) {
  switch (m.type) {
    case kBirchMurnaghan:
      return -bulkModulusAtVolume(m, V) / V;
    case kVinet:
    case kNaturalStrain: {
      const int none[4] = {0, 0, 0, 0};
      double d[4];
      double packed[4];
      pressureDerivatives(m, none, V, d, packed);
      return -(m.Vo / V) * d[0];
    }
    default:
      return -(m.Ko + m.Kp * P) / V;
  }
}

// First guess: the Murnaghan volume of the model's Ko and Kp (exact for a
// Murnaghan model), or of a constant modulus Ko where that has no value,
// kept within a factor 8 of Vo.
double firstGuess(const EosModel& m, double P) {
  double V = kInfinity;
  if (m.Kp > 0.0) {
    const double t = m.Kp * P / m.Ko + 1.0;
    if (t > 0.0) V = m.Vo * std::pow(t, -1.0 / m.Kp);
  }
  if (!std::isfinite(V)) V = m.Vo * std::exp(-P / m.Ko);
  if (!(V >= m.Vo / 8.0)) V = m.Vo / 8.0;
  if (!(V <= m.Vo * 8.0)) V = m.Vo * 8.0;
  return V;
}

// The root of P(V) = P between the bounds lo < hi. On the branch the slope
// is negative, so the residual r = P(V) - P falls as V grows: a volume on the
// branch with r > 0 lies below the root, one with r < 0 above it. A volume off
// the branch (slope not negative, or no value) lies beyond its end, which is
// below the root for P > 0 and above it for P < 0. The root is bracketed once
// both bounds are volumes on the branch; a bound beyond the branch's end may
// close onto it without a root, which means no volume.
struct Bracket {
  double lo = 0.0;
  double hi = kInfinity;
  bool loOnBranch = false;
  bool hiOnBranch = false;
};

// The next trial volume. While one bound is still unknown, the Newton step
// towards it, at most a halving or doubling of the volume. Once both are
// known, the Newton step when it stays inside them and at most halves the
// previous step, otherwise a bisection.
double nextVolume(const Bracket& b, double V, double newton, double& lastStep) {
  double next;
  if (b.lo == 0.0 || b.hi == kInfinity) {
    const bool inside = newton > b.lo && newton < b.hi;
    next = b.lo == 0.0 ? 0.5 * V : 2.0 * V;
    if (inside) next = std::fmin(std::fmax(newton, 0.5 * V), 2.0 * V);
  } else {
    const bool inside = newton > b.lo && newton < b.hi;
    next = b.lo + 0.5 * (b.hi - b.lo);
    if (inside && std::fabs(newton - V) <= 0.5 * lastStep) next = newton;
  }
  lastStep = std::fabs(next - V);
  return next;
}

bool refineVolume(const EosModel& m, double P, double V, double& out) {
  Bracket b;
  if (P > 0.0) {
    b.hi = m.Vo;
    b.hiOnBranch = true;
  } else {
    b.lo = m.Vo;
    b.loOnBranch = true;
  }
  double lastStep = kInfinity;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double p = pressureAtVolume(m, V);
    const double s = pressureSlope(m, V, p);
    const bool onBranch = std::isfinite(p) && std::isfinite(s) && s < 0.0;
    double newton = std::numeric_limits<double>::quiet_NaN();
    if (onBranch) {
      const double r = p - P;
      if (r == 0.0) {
        out = V;
        return true;
      }
      newton = V - r / s;
      if (std::fabs(newton - V) <= kStepUlps * kEpsilon * V && newton > b.lo && newton < b.hi) {
        out = newton;
        return true;
      }
      if (r > 0.0) {
        b.lo = V;
        b.loOnBranch = true;
      } else {
        b.hi = V;
        b.hiOnBranch = true;
      }
    } else if (P > 0.0) {
      b.lo = V;
      b.loOnBranch = false;
    } else {
      b.hi = V;
      b.hiOnBranch = false;
    }
    if (b.hi != kInfinity && b.hi - b.lo <= kStepUlps * kEpsilon * b.hi) {
      if (!(b.loOnBranch && b.hiOnBranch)) return false;
      out = b.lo + 0.5 * (b.hi - b.lo);
      return true;
    }
    V = nextVolume(b, V, newton, lastStep);
    if (!(V > 0.0) || !std::isfinite(V)) return false;
  }
  return false;
}

}  // namespace

bool solveVolume(const EosModel& m, double P, double& V) {
  if (!std::isfinite(P) || !(m.Vo > 0.0) || !std::isfinite(m.Vo)) return false;
  // A model with a value at Vo has P(Vo) = 0 exactly.
  if (pressureAtVolume(m, m.Vo) != 0.0) return false;
  if (P == 0.0) {
    V = m.Vo;
    return true;
  }
  // The branch through Vo is where P falls as V grows: none when K(Vo) = Ko
  // is not positive.
  if (!(m.Ko > 0.0)) return false;
  if (m.type != kBirchMurnaghan && m.type != kVinet && m.type != kNaturalStrain) {
    // Murnaghan: beyond P = -Ko/Kp (the asymptote in tension, or the maximum
    // for Kp < 0) no volume has the pressure.
    if (!(m.Kp * P / m.Ko + 1.0 > 0.0)) return false;
  }
  return refineVolume(m, P, firstGuess(m, P), V);
}

}  // namespace eoscore
