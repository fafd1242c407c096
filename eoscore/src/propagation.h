// First-order propagation of a parameter covariance: the model's parameter
// by slot, which slots the order leaves free, the variance of a quantity
// from its gradient, and the gradient of a quantity by a five-point
// difference in each refined parameter.
#pragma once

#include <cmath>

#include "eoscore/eoscore.h"
#include "eoscore/fit.h"

namespace eoscore::detail {

// The parameter in slot 0 Vo, 1 Ko, 2 Kp, 3 Kpp.
inline double& parameterInSlot(EosModel& m, int slot) {
  double EosModel::*const fields[4] = {&EosModel::Vo, &EosModel::Ko, &EosModel::Kp, &EosModel::Kpp};
  return m.*fields[slot];
}
inline double parameterInSlot(const EosModel& m, int slot) {
  return parameterInSlot(const_cast<EosModel&>(m), slot);
}

// True when the type and order leave the slot's parameter free (refinable):
// the slots below the order, except Kpp of Murnaghan and Vinet, which no
// order frees.
inline bool slotIsFree(const EosModel& m, int slot) {
  if (slot < 0 || slot > 3 || slot >= m.order) return false;
  return slot < 3 || (m.type != kMurnaghan && m.type != kVinet);
}

// Position of a free slot in the covariance, or -1.
inline int covarianceIndex(const EosModel& m, const ParameterCovariance& c, int slot) {
  if (!slotIsFree(m, slot)) return -1;
  for (int i = 0; i < c.count; ++i) {
    if (c.slots[i] == slot) return i;
  }
  return -1;
}

// sum over the covariance's slots of g[i] C(i,j) g[j]; g is indexed by slot
// and read only for the slots the order leaves free.
inline double propagatedVariance(const EosModel& m, const ParameterCovariance& c, const double g[4]) {
  double variance = 0.0;
  for (int i = 0; i < c.count; ++i) {
    if (!slotIsFree(m, c.slots[i])) continue;
    for (int j = 0; j < c.count; ++j) {
      if (!slotIsFree(m, c.slots[j])) continue;
      variance += g[c.slots[i]] * c.matrix[i][j] * g[c.slots[j]];
    }
  }
  return variance;
}

inline double propagatedSigma(const EosModel& m, const ParameterCovariance& c, const double g[4]) {
  return std::sqrt(propagatedVariance(m, c, g));
}

// The scale of a parameter's difference step: its magnitude, but at least 1
// for Kp and 1/Ko for Kpp, so that a parameter near zero still gets a step.
inline double stepScale(const EosModel& m, int slot) {
  const double value = std::fabs(parameterInSlot(m, slot));
  if (slot == 2) return std::fmax(value, 1.0);
  if (slot == 3) return std::fmax(value, 1.0 / std::fabs(m.Ko));
  return value;
}

// Relative step of the parameter differences. The quantities differenced
// carry rounding of up to about 1e-9 relative (K' of Vinet and Natural Strain
// is itself a difference of differences); with the five-point rule the
// truncation error is of order step^4, so 1e-3 keeps both near 1e-6.
inline constexpr double kParameterStep = 1e-3;

// The five-point difference of q(model) in each free slot of the
// covariance, into g (other slots set to 0). The implied values follow each
// displaced parameter.
template <class Quantity>
void parameterGradient(const EosModel& m, const ParameterCovariance& c, Quantity q, double g[4]) {
  for (int k = 0; k < 4; ++k) g[k] = 0.0;
  for (int i = 0; i < c.count; ++i) {
    const int slot = c.slots[i];
    if (!slotIsFree(m, slot)) continue;
    const double h = kParameterStep * stepScale(m, slot);
    double values[4];
    const double offsets[4] = {-2.0, -1.0, 1.0, 2.0};
    for (int k = 0; k < 4; ++k) {
      EosModel displaced = m;
      parameterInSlot(displaced, slot) += offsets[k] * h;
      applyImpliedValues(displaced);
      values[k] = q(displaced);
    }
    g[slot] = (values[0] - 8.0 * values[1] + 8.0 * values[2] - values[3]) / (12.0 * h);
  }
}

// The five-point difference of q(V) in V, with the relative step above.
template <class Quantity>
double volumeDerivative(double V, Quantity q) {
  const double h = kParameterStep * V;
  return (q(V - 2.0 * h) - 8.0 * q(V - h) + 8.0 * q(V + h) - q(V + 2.0 * h)) / (12.0 * h);
}

}  // namespace eoscore::detail
