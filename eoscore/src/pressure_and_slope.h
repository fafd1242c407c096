// The pressure at a volume together with its slope dP/dV, from the same
// powers, for the Newton steps of the precise volume search.
#pragma once

#include <cmath>

#include "eoscore/eoscore.h"
#include "series_coefficients.h"
#include "single_precision.h"

namespace eoscore::detail {

// The derivatives of each type's pressure in the variable its powers come
// from, with the exact exponents, which the fast pressures, the slope below
// and the volume search's guesses share.

// Birch-Murnaghan: x dP/dx from p7 = x^(7/3), p5 = x^(5/3), w = x^(2/3) and
// the series coefficients a1, b1 (x d(x^e)/dx = e x^e).
inline double birchLogSlope(double Ko, double a1, double b1, double p7, double p5, double w) {
  const double y = w - 1.0;
  const double S = 1.0 + a1 * y + b1 * (y * y);
  return 1.5 * Ko * ((7.0 / 3.0 * p7 - 5.0 / 3.0 * p5) * S + (p7 - p5) * (a1 + 2.0 * b1 * y) * (2.0 / 3.0) * w);
}

// Vinet: dP/dX of P = 3 Ko (1 - X) / X^2 H, H = exp(eta (1 - X)).
inline double vinetSlopeInX(double Ko, double eta, double X, double H) {
  const double E = 1.0 - X;
  return 3.0 * Ko * H * (-1.0 / (X * X) - 2.0 * E / (X * X * X) - eta * E / (X * X));
}

// Natural Strain: x dP/dx of P = Ko x series(L), series = L + a L^2 + c L^3.
inline double naturalStrainLogSlope(double Ko, double a, double c, double x, double L, double series) {
  return Ko * x * (series + 1.0 + 2.0 * a * L + 3.0 * c * (L * L));
}

// Returns pressureAtVolume(m, V), bit for bit (each written as
// pressureAtVolume writes it), and sets slope to dP/dV. The slope is the
// derivative with the exact exponents 1/3, 2/3, ... where the pressure holds
// single-precision ones: good to a few parts in 1e8, enough to steer Newton
// steps, never a modulus to report. Murnaghan, and types outside 1-4, as
// pressureAtVolume computes them.
inline double pressureAndSlope(const EosModel& m, double V, double& slope) {
  const double x = m.Vo / V;
  switch (m.type) {
    case kBirchMurnaghan: {
      const double w = std::pow(x, kTwoThirds);
      const double y = w - 1.0;
      const double a1 = birchPressureA(m);
      const double b1 = birchPressureB(m);
      const double p7 = std::pow(x, kSevenThirds);
      const double p5 = std::pow(x, kFiveThirds);
      slope = -birchLogSlope(m.Ko, a1, b1, p7, p5, w) / V;
      return 1.5 * m.Ko * (p7 - p5) * (1.0 + a1 * y + b1 * (y * y));
    }
    case kVinet: {
      const double X = std::pow(x, -kOneThird);
      const double H = std::exp(1.5 * (m.Kp - 1.0) * (1.0 - X));
      // dX/dV = X / (3 V).
      slope = vinetSlopeInX(m.Ko, 1.5 * (m.Kp - 1.0), X, H) * X / (3.0 * V);
      return 3.0 * m.Ko * (1.0 - X) / X / X * H;
    }
    case kNaturalStrain: {
      const double L = std::log(x);
      const double a4 = m.order >= 3 ? naturalA(m.Kp) : 0.0;
      const double c4 = m.order == 4 ? naturalC(m) : 0.0;
      const double series = L + a4 * (L * L) + c4 * ((L * L) * L);
      slope = -naturalStrainLogSlope(m.Ko, a4, c4, x, L, series) / V;
      return x * m.Ko * (L + a4 * (L * L) + c4 * ((L * L) * L));
    }
    default: {
      const double xKp = std::pow(x, m.Kp);
      slope = -m.Ko * xKp / V;
      return (m.Ko / m.Kp) * (xKp - 1.0);
    }
  }
}

}  // namespace eoscore::detail
