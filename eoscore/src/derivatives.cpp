// Partial derivatives of the pressure with respect to Vo, Ko, Kp and Kpp, for
// the design matrix of the fit, and the cell-edge/volume conversion.
#include <cmath>

#include "eoscore/eoscore.h"
#include "pressure_and_derivatives.h"
#include "series_coefficients.h"
#include "single_precision.h"

namespace eoscore {

using namespace detail;

namespace {

// x = Vo/V and xKp = x^Kp, which the pressure shares.
void murnaghanDerivatives(const EosModel& m, double V, double x, double xKp, double d[4]) {
  d[0] = m.Ko * std::pow(x, m.Kp - 1.0) / V;
  d[1] = (xKp - 1.0) / m.Kp;
  d[2] = (m.Ko / m.Kp) * ((std::log(x) - 1.0 / m.Kp) * xKp + 1.0 / m.Kp);
  d[3] = 0.0;
}

// The powers of x = Vo/V that the Birch-Murnaghan pressure shares with its
// derivatives: w = x^(2/3), y = w - 1 and D = x^(7/3) - x^(5/3).
struct BirchPowers {
  double x, w, y, D;
};

BirchPowers birchPowers(const EosModel& m, double V) {
  const double x = m.Vo / V;
  const double w = std::pow(x, kTwoThirds);
  return {x, w, w - 1.0, std::pow(x, kSevenThirds) - std::pow(x, kFiveThirds)};
}

// a1 is taken whatever the order: at order 2 Kp is 4 and a1 is 0.
void birchDerivatives(const EosModel& m, double V, const BirchPowers& p, double d[4]) {
  const auto [x, w, y, D] = p;
  const double G = kSevenThirds * std::pow(x, kFourThirds) - kFiveThirds * w;
  const double a1 = 0.75 * (m.Kp - 4.0);
  if (m.order != 4) {
    d[0] = (1.5 * m.Ko / V) *
           (D * a1 * kTwoThirds * std::pow(x, -kOneThird) + G * (1.0 + a1 * y));
    d[1] = 1.5 * D * (1.0 + a1 * y);
    d[2] = 1.5 * m.Ko * D * 0.75 * y;
    d[3] = 0.0;
    return;
  }
  const double A = 1.5 * m.Ko;
  const double T = A * D;
  const double b1 = 0.375 * (m.Ko * m.Kpp + (m.Kp - 3.0) * (m.Kp - 4.0) + kThirtyFiveNinths);
  const double R = 1.0 + a1 * y + b1 * (y * y);
  d[0] = (std::pow(x, -kOneThird) * (2.0 * T / 3.0) * (a1 + 2.0 * b1 * y) + A * G * R) / V;
  d[1] = 0.375 * T * m.Kpp * (y * y) + (T / m.Ko) * R;
  d[2] = T * (0.75 * y + 0.375 * (2.0 * m.Kp - 7.0) * (y * y));
  d[3] = 0.375 * T * m.Ko * (y * y);
}

// X = (V/Vo)^(1/3) and H = exp(1.5 (Kp - 1)(1 - X)), which the pressure
// shares when its own X (from Vo/V) has the same bits.
struct VinetTerms {
  double X, H;
};

VinetTerms vinetTerms(const EosModel& m, double V) {
  const double X = std::pow(V / m.Vo, kOneThird);
  return {X, std::exp(1.5 * (m.Kp - 1.0) * (1.0 - X))};
}

// Q is the derivative of the pressure with respect to X = (V/Vo)^(1/3).
void vinetDerivatives(const EosModel& m, double V, const VinetTerms& t, double d[4]) {
  const double X = t.X;
  const double E = 1.0 - X;
  const double H = t.H;
  const double X2 = X * X;
  const double X3 = X2 * X;
  const double Q = 3.0 * m.Ko *
                   (-2.0 * E * H / X3 + 1.5 * (1.0 - m.Kp) * E * H / X2 - H / X2);
  d[0] = -std::pow(V, kOneThird) * Q * std::pow(m.Vo, -kFourThirds) / 3.0;
  d[1] = 3.0 * E / X / X * H;
  d[2] = 4.5 * m.Ko * (E * E) / X / X * H;
  d[3] = 0.0;
}

// x = Vo/V and L = ln x, which the pressure shares. a4 and c4 are taken
// whatever the order; the dKpp formula is that of the fourth-order model and
// enters the row only when Kpp is refined.
void naturalStrainDerivatives(const EosModel& m, double V, double x, double L, double d[4]) {
  const double L2 = L * L;
  const double L3 = L2 * L;
  const double a4 = naturalA(m.Kp);
  const double c4 = naturalC(m);
  d[0] = (m.Ko / V) * (1.0 + (2.0 * a4 + 1.0) * L + a4 * L2);
  d[1] = x * (L + a4 * L2);
  d[2] = 0.5 * x * m.Ko * L2;
  if (m.order == 4) {
    d[0] = d[0] + (m.Ko / V) * (3.0 * c4 * L2 + c4 * L3);
    d[1] = d[1] + x * L3 * (c4 + m.Ko * m.Kpp / 6.0);
    d[2] = d[2] + x * m.Ko * L3 * (2.0 * m.Kp - 3.0) / 6.0;
  }
  d[3] = x * (m.Ko * m.Ko) * L3 / 6.0;
}

}  // namespace

// The packed row holds the derivatives of the refined parameters (flag 1) in
// parameter order from its first position; later positions keep their values.
void pressureDerivatives(const EosModel& m, const int refine[4], double V, double d[4],
                         double derivs[4]) {
  const double x = m.Vo / V;
  switch (m.type) {
    case kBirchMurnaghan:
      birchDerivatives(m, V, birchPowers(m, V), d);
      break;
    case kVinet:
      vinetDerivatives(m, V, vinetTerms(m, V), d);
      break;
    case kNaturalStrain:
      naturalStrainDerivatives(m, V, x, std::log(x), d);
      break;
    default:
      murnaghanDerivatives(m, V, x, std::pow(x, m.Kp), d);
      break;
  }
  int next = 0;
  for (int k = 0; k < 4; ++k) {
    if (refine[k] == 1) derivs[next++] = d[k];
  }
}

// Each pressure below is written as pressureAtVolume writes it, from the
// shared terms, so that its bits are those of pressureAtVolume.
double detail::pressureAndDerivatives(const EosModel& m, double V, double d[4]) {
  const double x = m.Vo / V;
  switch (m.type) {
    case kBirchMurnaghan: {
      const BirchPowers p = birchPowers(m, V);
      birchDerivatives(m, V, p, d);
      return 1.5 * m.Ko * p.D * (1.0 + birchPressureA(m) * p.y + birchPressureB(m) * (p.y * p.y));
    }
    case kVinet: {
      const VinetTerms t = vinetTerms(m, V);
      vinetDerivatives(m, V, t, d);
      // The pressure's own X comes from Vo/V; its exponential is the
      // derivatives' one whenever the two X agree to the bit.
      const double X = std::pow(x, -kOneThird);
      const double H = X == t.X ? t.H : std::exp(1.5 * (m.Kp - 1.0) * (1.0 - X));
      return 3.0 * m.Ko * (1.0 - X) / X / X * H;
    }
    case kNaturalStrain: {
      const double L = std::log(x);
      naturalStrainDerivatives(m, V, x, L, d);
      const double a4 = m.order >= 3 ? naturalA(m.Kp) : 0.0;
      const double c4 = m.order == 4 ? naturalC(m) : 0.0;
      return x * m.Ko * (L + a4 * (L * L) + c4 * ((L * L) * L));
    }
    default: {
      const double xKp = std::pow(x, m.Kp);
      murnaghanDerivatives(m, V, x, xKp, d);
      return (m.Ko / m.Kp) * (xKp - 1.0);
    }
  }
}

void convertLinearValue(double value, double esd, bool toVolume, double& out,
                        double& outEsd) {
  if (toVolume) {
    out = value * value * value;
    outEsd = 3.0 * value * value * esd;
  } else if (value > kOneE5) {
    out = std::pow(value, kOneThird);
    outEsd = esd / 3.0 / out / out;
  } else {
    out = 0.0;
    outEsd = 0.0;
  }
}

}  // namespace eoscore
