// Optical gauges: each form's pressure, its slope in the line, and its
// closed-form inverse, written in the relative shift s = (L - L0)/L0 with
// log1p and expm1 so that small shifts keep their digits.
#include "eoscore/gauges.h"

#include <cmath>
#include <limits>

namespace eos {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The shift relative to L0 of the line at P, by each form's inverse; NaN
// where the form has none.
double relativeShiftAt(const OpticalGauge& g, double P) {
  switch (g.form) {
    case GaugeForm::PowerLaw:
      return std::expm1(std::log1p(P * g.B / g.A) / g.B);
    case GaugeForm::Quadratic: {
      // B s^2 + s - P/A = 0, the root through s = 0 in the form without cancellation.
      const double r = P / g.A, disc = 1.0 + 4.0 * g.B * r;
      return disc < 0.0 ? kNaN : 2.0 * r / (1.0 + std::sqrt(disc));
    }
    case GaugeForm::Holzapfel: {
      // 1 - (L0/L)^C = C/(B + C) ln(1 + P (B + C)/A).
      const double w = g.C / (g.B + g.C) * std::log1p(P * (g.B + g.C) / g.A);
      return w >= 1.0 ? kNaN : std::expm1(-std::log1p(-w) / g.C);
    }
    case GaugeForm::Rational:
      break;
  }
  return kNaN;
}

// The absolute shift d = L - L0 of the rational form at P: the root of
// A B d^2 + (A - C P) d - P = 0 through d = 0.
double rationalShiftAt(const OpticalGauge& g, double P) {
  const double lin = g.A - g.C * P, disc = lin * lin + 4.0 * g.A * g.B * P;
  if (disc < 0.0) return kNaN;
  if (lin > 0.0) return 2.0 * P / (lin + std::sqrt(disc));
  return g.B > 0.0 ? (-lin + std::sqrt(disc)) / (2.0 * g.A * g.B) : kNaN;
}

}  // namespace

GaugePressure gaugePressure(const OpticalGauge& g, double line, double line0) {
  if (!(line0 > 0.0) || !(line >= line0) || !std::isfinite(line)) return {kNaN, kNaN};
  const double d = line - line0, s = d / line0;
  switch (g.form) {
    case GaugeForm::PowerLaw:
      return {g.A / g.B * std::expm1(g.B * std::log1p(s)), g.A * std::pow(line / line0, g.B - 1.0) / line0};
    case GaugeForm::Quadratic:
      return {g.A * s * (1.0 + g.B * s), g.A * (1.0 + 2.0 * g.B * s) / line0};
    case GaugeForm::Holzapfel: {
      const double u = std::pow(line0 / line, g.C), oneLessU = -std::expm1(-g.C * std::log1p(s));
      const double e = (g.B + g.C) / g.C * oneLessU;
      return {g.A / (g.B + g.C) * std::expm1(e), g.A * std::exp(e) * u / line};
    }
    case GaugeForm::Rational: {
      const double den = 1.0 + g.C * d;
      return {g.A * d * (1.0 + g.B * d) / den, g.A * (1.0 + d * (2.0 * g.B + g.B * g.C * d)) / (den * den)};
    }
  }
  return {kNaN, kNaN};
}

GaugePressure gaugePressure(const OpticalGauge& g, double line) { return gaugePressure(g, line, g.line0); }

std::optional<double> gaugeLine(const OpticalGauge& g, double P, double line0) {
  if (!(P >= 0.0) || !(line0 > 0.0) || !std::isfinite(P)) return std::nullopt;
  const double line = g.form == GaugeForm::Rational ? line0 + rationalShiftAt(g, P)
                                                    : line0 * (1.0 + relativeShiftAt(g, P));
  if (!std::isfinite(line)) return std::nullopt;
  return line;
}

}  // namespace eos
