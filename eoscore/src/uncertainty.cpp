// Standard uncertainties of the parameters and of P, K and K' at a volume,
// V, K and K' at a pressure, and of the model's normalised pressure, by
// first-order propagation of the fit's covariance.
#include <cmath>
#include <limits>

#include "eoscore/uncertainty.h"
#include "propagation.h"

namespace eoscore {

using namespace detail;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kNoneRefined[4] = {0, 0, 0, 0};

EosModel withImpliedValues(EosModel m) {
  applyImpliedValues(m);
  return m;
}

// True when applyImpliedValues sets the slot's parameter for this type and
// order: Kp at order 2 (Birch-Murnaghan, Vinet, Natural Strain), and Kpp
// wherever the order does not free it.
bool slotIsImplied(const EosModel& m, int slot) {
  const bool strainType = m.type == kBirchMurnaghan || m.type == kVinet || m.type == kNaturalStrain;
  if (slot == 2) return strainType && m.order == 2;
  return slot == 3 && !slotIsFree(m, 3);
}

// Gradient of the implied Kpp with respect to Ko and Kp (the latter only
// where Kp is free), from the implied-value rule of each type: Kpp =
// -q(Kp)/Ko, so dKpp/dKo = -Kpp/Ko and dKpp/dKp = -q'(Kp)/Ko.
void impliedKppGradient(const EosModel& m, double g[4]) {
  for (int k = 0; k < 4; ++k) g[k] = 0.0;
  double dq = 0.0;
  switch (m.type) {
    case kBirchMurnaghan:
      dq = 2.0 * m.Kp - 7.0;
      break;
    case kVinet:
      dq = m.Kp / 2.0 + 0.5;
      break;
    case kNaturalStrain:
      dq = 2.0 * (m.Kp - 2.0) + 1.0;
      break;
    default:
      return;  // Kpp = 0 whatever the parameters
  }
  g[1] = -m.Kpp / m.Ko;
  if (slotIsFree(m, 2)) g[2] = -dq / m.Ko;
}

// q(model) and its sigma from the differences of q in the parameters.
template <class Quantity>
Uncertain propagated(const EosModel& m, const ParameterCovariance& c, Quantity q) {
  double g[4];
  parameterGradient(m, c, q, g);
  return {q(m), propagatedSigma(m, c, g)};
}

}  // namespace

double parameterSigma(const EosModel& m, const ParameterCovariance& c, int slot) {
  if (slot < 0 || slot > 3) return kNaN;
  const EosModel model = withImpliedValues(m);
  const int i = covarianceIndex(model, c, slot);
  if (i >= 0) return std::sqrt(c.matrix[i][i]);
  if (!slotIsImplied(model, slot)) return kNaN;
  if (slot == 2) return 0.0;  // a constant of the order
  double g[4];
  impliedKppGradient(model, g);
  return propagatedSigma(model, c, g);
}

StateAtVolume stateAtVolume(const EosModel& m, const ParameterCovariance& c, double V) {
  const EosModel model = withImpliedValues(m);
  double d[4];
  double packed[4];
  pressureDerivatives(model, kNoneRefined, V, d, packed);
  StateAtVolume s;
  s.P = {pressureAtVolume(model, V), propagatedSigma(model, c, d)};
  s.K = propagated(model, c, [V](const EosModel& e) { return bulkModulusAtVolume(e, V); });
  s.Kp = propagated(model, c,
                       [V](const EosModel& e) { return bulkModulusDerivativeAtVolume(e, V); });
  return s;
}

namespace {

// The sigma of q at the volume of a fixed pressure: the difference at fixed
// volume plus dq/dV times dV/dparameter. P, K and K' depend on V and Vo only
// through Vo/V, and so does V/Vo at a fixed pressure: q has no part in Vo.
template <class Quantity>
Uncertain atFixedPressure(const EosModel& m, const ParameterCovariance& c, double V, const double dV[4],
                          Quantity q) {
  double g[4];
  parameterGradient(m, c, [&q, V](const EosModel& e) { return q(e, V); }, g);
  const double slope = volumeDerivative(V, [&q, &m](double v) { return q(m, v); });
  g[0] = 0.0;
  for (int k = 1; k < 4; ++k) g[k] += slope * dV[k];
  return {q(m, V), propagatedSigma(m, c, g)};
}

}  // namespace

bool stateAtPressure(const EosModel& m, const ParameterCovariance& c, double P, StateAtPressure& out) {
  const EosModel model = withImpliedValues(m);
  double V = 0.0;
  if (!solveVolume(model, P, V)) return false;
  // dV/dparameter = -(dP/dparameter)/(dP/dV), with dP/dV = -(Vo/V) dP/dVo;
  // for Vo itself V/Vo exactly.
  double d[4];
  double packed[4];
  pressureDerivatives(model, kNoneRefined, V, d, packed);
  double dV[4];
  dV[0] = V / model.Vo;
  for (int k = 1; k < 4; ++k) dV[k] = d[k] * V / (model.Vo * d[0]);
  StateAtPressure s;
  s.V = {V, propagatedSigma(model, c, dV)};
  s.K = atFixedPressure(model, c, V, dV,
                        [](const EosModel& e, double v) { return bulkModulusAtVolume(e, v); });
  s.Kp = atFixedPressure(model, c, V, dV, [](const EosModel& e, double v) {
    return bulkModulusDerivativeAtVolume(e, v);
  });
  s.a = {kNaN, kNaN};
  if (model.linear == 1) {
    const double a = std::cbrt(V);
    s.a = {a, s.V.sigma / (3.0 * a * a)};
  }
  out = s;
  return true;
}

Uncertain modelNormalisedPressure(const EosModel& m, const ParameterCovariance& c, double f) {
  if (m.type != kBirchMurnaghan && m.type != kVinet && m.type != kNaturalStrain) return {kNaN, kNaN};
  return propagated(withImpliedValues(m), c,
                       [f](const EosModel& e) { return normalisedPressureAtStrain(e, f); });
}

}  // namespace eoscore
