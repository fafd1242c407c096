// The precise volume at a pressure: the Murnaghan closed form, otherwise
// safeguarded Newton steps on the branch of P(V) that passes through Vo, from
// a guess within a few units in the last place (Newton steps on the type's
// strain variable) or the Murnaghan volume of the model's Ko and Kp.
#include <cmath>
#include <limits>

#include "eoscore/uncertainty.h"
#include "fast_pressure.h"
#include "pressure_and_slope.h"
#include "series_coefficients.h"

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

// A guess within a few units in the last place, where it can be had: Newton
// steps on the pressure as a function of the type's own strain variable,
// from the Murnaghan volume of the model's Ko and Kp: c = (Vo/V)^(1/3) for
// Birch-Murnaghan (a polynomial in c with the exact exponents, then steps
// with the single-precision exponents kept through x^(e + d) = x^e (1 + d ln
// x)); X = x^(-1/3) as the pressure holds it for Vinet; L = ln(Vo/V) for
// Natural Strain. False, V untouched, where the Murnaghan volume has no value
// (the search then starts from firstGuess), or when a step meets a slope of
// the wrong sign (the branch ends, or another begins) or a value that is not
// finite, or the steps do not settle: the search decides those.
constexpr int kMaxStrainSteps = 12;
// Newton steps converge quadratically: once a step is below 1e-10 of the
// variable, the error left is far below a unit in the last place.
constexpr double kSettledStep = 1e-10;
// The steps with the exact exponents only bring c near enough for those
// with the single-precision ones.
constexpr double kNearStep = 1e-6;
// What the volume of such a guess is taken to be within, relative: it lies
// within a few units in the last place, from rounding (V = Vo / c^3).
constexpr double kStrainGuessError = 1e-12;

// Newton steps on g(u) = 0 until a step is below `settled` of u, g(u, slope)
// returning g and setting dg/du; the slope must keep the sign `sign` (that of
// the branch through Vo).
template <class G>
bool newtonOnStrain(G g, double sign, double settled, double& u) {
  for (int i = 0; i < kMaxStrainSteps; ++i) {
    double slope = 0.0;
    const double value = g(u, slope);
    if (!(slope * sign > 0.0) || !std::isfinite(value)) return false;
    const double step = value / slope;
    u -= step;
    if (std::fabs(step) <= settled * std::fabs(u)) return std::isfinite(u);
  }
  return false;
}

bool birchGuess(const EosModel& m, double P, double lnx, double& V) {
  const double a = detail::birchPressureA(m);
  const double b = detail::birchPressureB(m);
  double c = std::exp(lnx / 3.0);
  // 1.5 Ko (c^7 - c^5)(1 + a y + b y^2), y = c^2 - 1, with c^7 - c^5 = c^5 y.
  auto exact = [&](double u, double& slope) {
    const double u2 = u * u, y = u2 - 1.0, u4 = u2 * u2;
    const double D = u4 * u * y;
    const double S = 1.0 + a * y + b * (y * y);
    slope = 1.5 * m.Ko * (u4 * (7.0 * u2 - 5.0) * S + D * (a + 2.0 * b * y) * 2.0 * u);
    return 1.5 * m.Ko * D * S - P;
  };
  if (!newtonOnStrain(exact, 1.0, kNearStep, c)) return false;
  const double L = 3.0 * std::log(c);
  auto held = [&](double u, double& slope) {
    const double u2 = u * u, u5 = u2 * u2 * u;
    const double w = u2 * (1.0 + detail::kTwoThirdsExcess * L) - 1.0;
    const double D = u5 * u2 * (1.0 + detail::kSevenThirdsExcess * L) - u5 * (1.0 + detail::kFiveThirdsExcess * L);
    exact(u, slope);
    return 1.5 * m.Ko * D * (1.0 + a * w + b * (w * w)) - P;
  };
  if (!newtonOnStrain(held, 1.0, kSettledStep, c)) return false;
  V = m.Vo / (c * c * c);
  return true;
}

bool vinetGuess(const EosModel& m, double P, double lnx, double& V) {
  const double eta = 1.5 * (m.Kp - 1.0);
  double X = std::exp(-detail::kOneThird * lnx);
  auto g = [&](double u, double& slope) {
    const double E = 1.0 - u;
    const double H = std::exp(eta * E);
    slope = detail::vinetSlopeInX(m.Ko, eta, u, H);
    return 3.0 * m.Ko * E / (u * u) * H - P;
  };
  if (!newtonOnStrain(g, -1.0, kSettledStep, X)) return false;
  V = m.Vo * std::pow(X, 1.0 / detail::kOneThird);
  return true;
}

bool naturalStrainGuess(const EosModel& m, double P, double lnx, double& V) {
  const double a = m.order >= 3 ? detail::naturalA(m.Kp) : 0.0;
  const double c = m.order == 4 ? detail::naturalC(m) : 0.0;
  double L = lnx;
  auto g = [&](double u, double& slope) {
    const double x = std::exp(u);
    const double series = u + a * (u * u) + c * ((u * u) * u);
    slope = detail::naturalStrainLogSlope(m.Ko, a, c, x, u, series);
    return m.Ko * x * series - P;
  };
  if (!newtonOnStrain(g, 1.0, kSettledStep, L)) return false;
  V = m.Vo * std::exp(-L);
  return true;
}

bool strainGuess(const EosModel& m, double P, double& V) {
  if (!(m.Kp > 0.0)) return false;
  const double t = m.Kp * P / m.Ko + 1.0;
  if (!(t > 0.0)) return false;
  const double lnx = std::log(t) / m.Kp;  // ln(Vo/V) of the Murnaghan volume
  double guess = 0.0;
  const bool found = m.type == kBirchMurnaghan ? birchGuess(m, P, lnx, guess)
                     : m.type == kVinet        ? vinetGuess(m, P, lnx, guess)
                                               : naturalStrainGuess(m, P, lnx, guess);
  if (!found || !(guess > 0.0) || !std::isfinite(guess)) return false;
  V = guess;
  return true;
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

// `guessError` bounds the distance of V from the root (infinity when
// unknown): the first Newton step is judged as if it followed a step of that
// size.
bool refineVolume(const EosModel& m, double P, double V, double guessError, double& out) {
  Bracket b;
  if (P > 0.0) {
    b.hi = m.Vo;
    b.hiOnBranch = true;
  } else {
    b.lo = m.Vo;
    b.loOnBranch = true;
  }
  double lastStep = kInfinity;
  double lastNewtonStep = guessError;  // the last move, when it was a Newton step
  for (int i = 0; i < kMaxIterations; ++i) {
    double s = 0.0;
    const double p = detail::pressureAndSlope(m, V, s);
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

// pressureAtVolume(m, m.Vo) of a Birch-Murnaghan, Vinet or Natural Strain
// model, bit for bit, without its powers: at x = Vo/Vo = 1 exactly every
// power of x is exactly 1 and its logarithm exactly 0, and exp(h) is exactly
// 1 for h = +-0 (NaN for h NaN), so each expression of pressureAtVolume keeps
// only its products and sums: 0 for a model whose parameters are finite
// where the pressure reads them, NaN otherwise.
double pressureAtVo(const EosModel& m) {
  switch (m.type) {
    case kBirchMurnaghan: {
      const double a1 = detail::birchPressureA(m);
      const double b1 = detail::birchPressureB(m);
      return 1.5 * m.Ko * (1.0 - 1.0) * (1.0 + a1 * 0.0 + b1 * (0.0 * 0.0));
    }
    case kVinet: {
      const double h = 1.5 * (m.Kp - 1.0) * (1.0 - 1.0);
      return 3.0 * m.Ko * (1.0 - 1.0) / 1.0 / 1.0 * (h == 0.0 ? 1.0 : h);
    }
    default: {
      const double a4 = m.order >= 3 ? detail::naturalA(m.Kp) : 0.0;
      const double c4 = m.order == 4 ? detail::naturalC(m) : 0.0;
      return 1.0 * m.Ko * (0.0 + a4 * (0.0 * 0.0) + c4 * ((0.0 * 0.0) * 0.0));
    }
  }
}

}  // namespace

bool solveVolume(const EosModel& m, double P, double& V) {
  if (m.type != kBirchMurnaghan && m.type != kVinet && m.type != kNaturalStrain) {
    return murnaghanVolume(m, P, V);
  }
  if (!std::isfinite(P) || !(m.Vo > 0.0) || !std::isfinite(m.Vo)) return false;
  // The branch through Vo is where P falls as V grows: none when K(Vo) = Ko
  // is not positive. A model with a value at Vo has P(Vo) = 0 exactly.
  if (!(m.Ko > 0.0) || pressureAtVo(m) != 0.0) return false;
  if (P == 0.0) {
    V = m.Vo;
    return true;
  }
  double guess = 0.0;
  if (strainGuess(m, P, guess)) return refineVolume(m, P, guess, kStrainGuessError * guess, V);
  return refineVolume(m, P, firstGuess(m, P), kInfinity, V);
}

}  // namespace eoscore
