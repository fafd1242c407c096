// First-order propagation of a fit's covariance to parameter ESDs, P, K, K'
// at a volume or a pressure, confidence regions and F-f points, in double
// precision on an eos::Isotherm.
#include <cmath>
#include <limits>
#include <numbers>

#include "dual.h"
#include "eoscore/propagation.h"
#include "isotherm_forms.h"

namespace eos {

using detail::Dual;
using detail::kNaN;

namespace {

Isotherm withImpliedValues(Isotherm m) {
  applyImpliedValues(m);
  return m;
}

// The slots the covariance contributes: refined and freed by the order.
ParamMask contributing(const Isotherm& m, const Covariance& c) {
  if (!hasOrder(m.type, m.order)) return {};
  return c.refined & ~impliedParameters(m);
}

Parameters gradientOf(const Dual& q) { return {q.d[0], q.d[1], q.d[2], q.d[3]}; }

// The shape of the model with each parameter a variable of its own slot.
detail::ShapeOf<Dual> variableShape(const Isotherm& m) {
  return detail::shapeOf(m.type, m.order, Dual::slot(m.p.Ko, Param::Ko), Dual::slot(m.p.Kp, Param::Kp),
                         Dual::slot(m.p.Kpp, Param::Kpp));
}

// K and K' with their gradients at L, given as a Dual that carries dL/dparameter.
struct ModulusGradients {
  Uncertain K, Kp;
};

ModulusGradients moduliWithSigmas(const Isotherm& m, const Covariance& c, const Dual& L) {
  Dual Kprime;
  const detail::PressureAndModulusOf<Dual> pk = detail::stateAt(variableShape(m), L, &Kprime);
  return {{pk.K.v, propagatedSigma(m, c, gradientOf(pk.K))}, {Kprime.v, propagatedSigma(m, c, gradientOf(Kprime))}};
}

}  // namespace

double propagatedSigma(const Isotherm& m, const Covariance& c, const Parameters& g) {
  const ParamMask slots = contributing(m, c);
  double variance = 0.0;
  for (Param i : kAllParams) {
    if (!slots.test(i)) continue;
    for (Param j : kAllParams) {
      if (slots.test(j)) variance += g[i] * c(i, j) * g[j];
    }
  }
  return std::sqrt(variance);
}

// The implied Kpp = -q(Kp)/Ko of each type: dKpp/dKo = -Kpp/Ko and
// dKpp/dKp = -q'(Kp)/Ko (the latter only where Kp is free).
double parameterSigma(const Isotherm& model, const Covariance& c, Param k) {
  if (!hasOrder(model.type, model.order)) return kNaN;
  const Isotherm m = withImpliedValues(model);
  const ParamMask implied = impliedParameters(m);
  if (!implied.test(k)) return c.refined.test(k) ? std::sqrt(c(k, k)) : kNaN;
  if (k == Param::Kp || m.type == EosType::Murnaghan) return 0.0;
  double dq = 0.0;
  switch (m.type) {
    case EosType::BirchMurnaghan: dq = 2.0 * m.p.Kp - 7.0; break;
    case EosType::Vinet: dq = 0.5 * m.p.Kp + 0.5; break;
    case EosType::NaturalStrain: dq = 2.0 * (m.p.Kp - 2.0) + 1.0; break;
    case EosType::Murnaghan: break;
  }
  Parameters g;
  g.Ko = -m.p.Kpp / m.p.Ko;
  if (!implied.test(Param::Kp)) g.Kp = -dq / m.p.Ko;
  return propagatedSigma(m, c, g);
}

StateAtVolume stateAtVolume(const Isotherm& model, const Covariance& c, double V) {
  const Isotherm m = withImpliedValues(model);
  StateAtVolume s;
  const PressureTerms t = pressureTerms(m, V);
  s.P = {t.P, propagatedSigma(m, c, t.dP)};
  if (std::isnan(t.P)) {
    s.K = s.Kp = {kNaN, kNaN};
    return s;
  }
  // L = log1p((Vo - V)/V) with Vo a variable: dL/dVo = 1/Vo.
  const Dual Vo = Dual::slot(m.p.Vo, Param::Vo);
  const ModulusGradients k = moduliWithSigmas(m, c, detail::log1p((Vo - V) / V));
  s.K = k.K;
  s.Kp = k.Kp;
  return s;
}

// At a fixed pressure L = ln(Vo/V) moves with the parameters by dL = -(dP at
// fixed L)/K; P at fixed L does not depend on Vo, so V/Vo, K and K' do not
// either, and dV/dVo = V/Vo.
std::optional<StateAtPressure> stateAtPressure(const Isotherm& model, const Covariance& c, double P) {
  const Isotherm m = withImpliedValues(model);
  if (!isUsable(m) || !std::isfinite(P)) return std::nullopt;
  const std::optional<double> logRatio = detail::logRatioAtPressure(m, P);
  if (!logRatio) return std::nullopt;
  const std::optional<double> volume = volumeAtPressure(m, P);
  if (!volume) return std::nullopt;
  const double V = *volume;
  const detail::Shape shape = detail::shapeOf(m);
  const double K = detail::stateAt(shape, *logRatio).K;
  Parameters dP;
  detail::pressureParameterDerivatives(shape, *logRatio, dP);
  // The values are those of bulkModulus and bulkModulusDerivative at the
  // volume found, to the bit: L from V as they take it.
  Dual L(detail::logVolumeRatio(m.p.Vo, V));
  Parameters dV;
  dV.Vo = V / m.p.Vo;
  for (Param k : {Param::Ko, Param::Kp, Param::Kpp}) {
    L.d[static_cast<int>(k)] = -dP[k] / K;
    dV[k] = V * dP[k] / K;
  }
  StateAtPressure s;
  s.V = {V, propagatedSigma(m, c, dV)};
  const ModulusGradients moduli = moduliWithSigmas(m, c, L);
  s.K = moduli.K;
  s.Kp = moduli.Kp;
  s.a = {kNaN, kNaN};
  if (m.linear) {
    const double a = std::cbrt(V);
    s.a = {a, s.V.sigma / (3.0 * a * a)};
  }
  return s;
}

namespace {

// t with erfc(t) = q, 0 < q < 1, by bisection on [0, 27] (erfc(27) is below
// the smallest double) down to adjacent doubles.
double inverseComplementaryError(double q) {
  double lo = 0.0;
  double hi = 27.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = lo + 0.5 * (hi - lo);
    if (mid <= lo || mid >= hi) break;
    (std::erfc(mid) > q ? lo : hi) = mid;
  }
  return lo + 0.5 * (hi - lo);
}

}  // namespace

// One parameter: the square of the normal quantile, z^2 with erf(z/sqrt 2) =
// level. Two: the chi^2 distribution of 2 degrees of freedom, -2 ln(1 -
// level).
double confidenceChiSquare(double level, int parameters) {
  if (!(level > 0.0 && level < 1.0)) return kNaN;
  if (parameters == 1) {
    const double z = std::numbers::sqrt2 * inverseComplementaryError(1.0 - level);
    return z * z;
  }
  if (parameters == 2) return -2.0 * std::log1p(-level);
  return kNaN;
}

double confidenceHalfWidth(const Isotherm& m, const Covariance& c, Param k, double level) {
  return std::sqrt(confidenceChiSquare(level, 1)) * parameterSigma(m, c, k);
}

// With the 2 x 2 block C = L L^T (Cholesky), the points centre + r L (cos t,
// sin t), r^2 the delta-chi^2 of the level, satisfy (p - centre)^T C^-1
// (p - centre) = r^2: they lie on the boundary of the joint region.
bool confidenceEllipse(const Isotherm& m, const Covariance& c, Param kx, Param ky, double level,
                       std::span<double> x, std::span<double> y) {
  if (x.size() != y.size() || x.size() < 3 || kx == ky) return false;
  const ParamMask slots = contributing(m, c);
  if (!slots.test(kx) || !slots.test(ky)) return false;
  const double r2 = confidenceChiSquare(level, 2);
  if (!std::isfinite(r2)) return false;
  const double a = c(kx, kx);
  if (!(a > 0.0) || !std::isfinite(a)) return false;
  const double l11 = std::sqrt(a);
  const double l21 = c(kx, ky) / l11;
  const double t = c(ky, ky) - l21 * l21;
  if (!(t > 0.0) || !std::isfinite(t)) return false;
  const double l22 = std::sqrt(t);
  const double r = std::sqrt(r2);
  const double cx = m.p[kx], cy = m.p[ky];
  const std::size_t n = x.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double u = std::cos(angle), v = std::sin(angle);
    x[i] = cx + r * l11 * u;
    y[i] = cy + r * (l21 * u + l22 * v);
  }
  x[n - 1] = x[0];
  y[n - 1] = y[0];
  return true;
}

// f and F of each type as functions of y = V/Vo (L = -ln y) and P, with
// df/dy, dF/df at fixed P and dF/dP at fixed f:
//   Birch-Murnaghan f = (y^(-2/3) - 1)/2, F = P / (3 f (1+2f)^(5/2));
//   Vinet           f = y^(1/3),          F = ln(P f^2 / (3 (1 - f)));
//   Natural Strain  f = -ln(y)/3,         F = P y / (3 f).
StrainPoint strainPoint(EosType type, double P, double sigP, double V, double sigV, double Vo, double sigVo) {
  const double L = detail::logVolumeRatio(Vo, V);
  if (type == EosType::Murnaghan || std::isnan(L)) return {kNaN, kNaN, kNaN, kNaN};
  const double y = V / Vo;
  StrainPoint s;
  s.F = normalisedPressureOf(type, Vo, V, P);
  double fy = 0.0, Ff = 0.0, FP = 0.0;
  switch (type) {
    case EosType::BirchMurnaghan: {
      s.f = 0.5 * std::expm1(L * (2.0 / 3.0));
      const double u52 = std::exp(L * (5.0 / 3.0));  // (1 + 2f)^(5/2) = y^(-5/3)
      fy = -u52 / 3.0;
      Ff = -s.F * (1.0 / s.f + 5.0 / (1.0 + 2.0 * s.f));
      FP = 1.0 / (3.0 * s.f * u52);
      break;
    }
    case EosType::Vinet: {
      const double E = detail::vinetStrain(L).E;
      s.f = std::cbrt(y);
      fy = s.f / (3.0 * y);
      Ff = 2.0 / s.f + 1.0 / E;
      FP = 1.0 / P;
      break;
    }
    case EosType::NaturalStrain:
      s.f = L / 3.0;
      fy = -1.0 / (3.0 * y);
      Ff = -s.F * (3.0 + 1.0 / s.f);
      FP = y / (3.0 * s.f);
      break;
    case EosType::Murnaghan: break;
  }
  // y = V/Vo with V and Vo independent.
  const double sigY = std::hypot(sigV / Vo, y * sigVo / Vo);
  s.sigf = std::fabs(fy) * sigY;
  s.sigF = std::isfinite(s.F) ? std::hypot(FP * sigP, Ff * fy * sigY) : kNaN;
  return s;
}

Uncertain modelNormalisedPressure(const Isotherm& model, const Covariance& c, double f) {
  const Isotherm m = withImpliedValues(model);
  if (!isUsable(m) || m.type == EosType::Murnaghan) return {kNaN, kNaN};
  const Dual F = detail::normalisedPressureAt(variableShape(m), Dual(f));
  return {F.v, propagatedSigma(m, c, gradientOf(F))};
}

}  // namespace eos
