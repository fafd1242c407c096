// Partial derivatives of the pressure with respect to Vo, Ko, Kp and Kpp, for
// the design matrix of the fit, and the cell-edge/volume conversion.
#include <cmath>

#include "eoscore/eoscore.h"
#include "series_coefficients.h"
#include "single_precision.h"

namespace eoscore {

using namespace detail;

namespace {

void murnaghanDerivatives(const EosModel& m, double V, double d[4]) {
  const double x = m.Vo / V;
  const double xKp = std::pow(x, m.Kp);
  d[0] = m.Ko * std::pow(x, m.Kp - 1.0) / V;
  d[1] = (xKp - 1.0) / m.Kp;
  d[2] = (m.Ko / m.Kp) * ((std::log(x) - 1.0 / m.Kp) * xKp + 1.0 / m.Kp);
  d[3] = 0.0;
}

// a1 is taken whatever the order: at order 2 Kp is 4 and a1 is 0.
void birchDerivatives(const EosModel& m, double V, double d[4]) {
  const double x = m.Vo / V;
  const double w = std::pow(x, kTwoThirds);
  const double y = w - 1.0;
  const double D = std::pow(x, kSevenThirds) - std::pow(x, kFiveThirds);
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

// Q is the derivative of the pressure with respect to X = (V/Vo)^(1/3).
void vinetDerivatives(const EosModel& m, double V, double d[4]) {
  const double X = std::pow(V / m.Vo, kOneThird);
  const double E = 1.0 - X;
  const double H = std::exp(1.5 * (m.Kp - 1.0) * E);
  const double X2 = X * X;
  const double X3 = X2 * X;
  const double Q = 3.0 * m.Ko *
                   (-2.0 * E * H / X3 + 1.5 * (1.0 - m.Kp) * E * H / X2 - H / X2);
  d[0] = -std::pow(V, kOneThird) * Q * std::pow(m.Vo, -kFourThirds) / 3.0;
  d[1] = 3.0 * E / X / X * H;
  d[2] = 4.5 * m.Ko * (E * E) / X / X * H;
  d[3] = 0.0;
}

// a4 and c4 are taken whatever the order; the dKpp formula is that of the
// fourth-order model and enters the row only when Kpp is refined.
void naturalStrainDerivatives(const EosModel& m, double V, double d[4]) {
  const double x = m.Vo / V;
  const double L = std::log(x);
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
  switch (m.type) {
    case kBirchMurnaghan:
      birchDerivatives(m, V, d);
      break;
    case kVinet:
      vinetDerivatives(m, V, d);
      break;
    case kNaturalStrain:
      naturalStrainDerivatives(m, V, d);
      break;
    default:
      murnaghanDerivatives(m, V, d);
      break;
  }
  int next = 0;
  for (int k = 0; k < 4; ++k) {
    if (refine[k] == 1) derivs[next++] = d[k];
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
