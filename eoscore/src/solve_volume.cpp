// The precise volume at a pressure: the Murnaghan closed form, otherwise
// safeguarded Newton steps on the branch of P(V) that passes through Vo, from
// the Murnaghan volume of the model's Ko and Kp.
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

// dP/dV at V: the closed-form modulus of Birch-Murnaghan, otherwise from
// dP/dVo, since P depends on V only through x = Vo/V: dP/dV = -(Vo/V) dP/dVo.
double pressureSlope(const EosModel& m, double V) {
  if (m.type == kBirchMurnaghan) return -bulkModulusAtVolume(m, V) / V;
  const int none[4] = {0, 0, 0, 0};
  double d[4];
  double packed[4];
  pressureDerivatives(m, none, V, d, packed);
  return -(m.Vo / V) * d[0];
}

// First guess: the Murnaghan volume of the model's Ko and Kp, or of a
// constant modulus Ko where that has no value, kept within a factor 8 of Vo.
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

// True when the Newton step from V needs no check: it is below a few units
// in the last place, or the error left after it is. The slopes are those of
// the exact exponents while the pressure holds single-precision ones, so the
// steps shrink at least linearly, by about step / last each time (faster,
// quadratically, while they are large): the error left is at most about
// step^2 / last.
bool newtonHasConverged(double step, double lastNewtonStep, double V) {
  if (step <= kStepUlps * kEpsilon * V) return true;
  if (lastNewtonStep == kInfinity) return false;
  return step < lastNewtonStep && step * (step / lastNewtonStep) <= 0.01 * kEpsilon * V;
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
  double lastNewtonStep = kInfinity;  // the last move, when it was a Newton step
  for (int i = 0; i < kMaxIterations; ++i) {
    const double p = pressureAtVolume(m, V);
    const double s = pressureSlope(m, V);
    const bool onBranch = std::isfinite(p) && std::isfinite(s) && s < 0.0;
    double newton = std::numeric_limits<double>::quiet_NaN();
    if (onBranch) {
      const double r = p - P;
      if (r == 0.0) {
        out = V;
        return true;
      }
      newton = V - r / s;
      if (newtonHasConverged(std::fabs(newton - V), lastNewtonStep, V) && newton > b.lo && newton < b.hi) {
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
    const double next = nextVolume(b, V, newton, lastStep);
    lastNewtonStep = next == newton ? std::fabs(newton - V) : kInfinity;
    V = next;
    if (!(V > 0.0) || !std::isfinite(V)) return false;
  }
  return false;
}

// The Murnaghan closed form Vo (1 + Kp P/Ko)^(-1/Kp), good to a unit or two
// in the last place (the console's volume, bit for bit; Vo at P = 0). Beyond
// P = -Ko/Kp (the asymptote in tension, or the maximum for Kp < 0) no volume
// has the pressure; a Vo or P that is not a finite number gives none either.
bool murnaghanVolume(const EosModel& m, double P, double& V) {
  if (!(m.Ko > 0.0 && m.Ko < kInfinity) || m.Kp == 0.0) return false;
  const double t = m.Kp * P / m.Ko + 1.0;
  if (!(t > 0.0)) return false;
  const double closed = std::pow(t, -(1.0 / m.Kp)) * m.Vo;
  if (!(closed > 0.0 && closed < kInfinity)) return false;
  V = closed;
  return true;
}

}  // namespace

bool solveVolume(const EosModel& m, double P, double& V) {
  if (m.type != kBirchMurnaghan && m.type != kVinet && m.type != kNaturalStrain) {
    return murnaghanVolume(m, P, V);
  }
  if (!std::isfinite(P) || !(m.Vo > 0.0) || !std::isfinite(m.Vo)) return false;
  // The branch through Vo is where P falls as V grows: none when K(Vo) = Ko
  // is not positive. A model with a value at Vo has P(Vo) = 0 exactly.
  if (!(m.Ko > 0.0) || pressureAtVolume(m, m.Vo) != 0.0) return false;
  if (P == 0.0) {
    V = m.Vo;
    return true;
  }
  return refineVolume(m, P, firstGuess(m, P), V);
}

}  // namespace eoscore
