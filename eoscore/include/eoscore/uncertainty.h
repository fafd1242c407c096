// What users compute from a fit, with its standard uncertainty: the precise
// volume at a pressure, P, K and K' at a volume, V, K and K' at a pressure,
// the ESD of every parameter (implied ones included), confidence ellipses of
// two parameters, the strain f and normalised pressure F of observed points
// with their sigmas, and a starting model from the data alone.
//
// Uncertainties are first-order propagation of a ParameterCovariance (as a
// fit reports it) through the gradient with respect to the refined
// parameters; implied parameters follow the refined ones through the
// implied-value rule. Units are the caller's own. Every function is pure and
// safe to call from many threads at once.
#pragma once

#include <span>

#include "eoscore/eoscore.h"
#include "eoscore/fit.h"

namespace eoscore {

// A value and its standard uncertainty (NaN when it has none).
struct Uncertain {
  double value = 0.0;
  double sigma = 0.0;
};

// Volume at pressure P on the branch of P(V) that passes through Vo, to a few
// units in the last place. Returns false (V untouched) when P lies beyond
// that branch's pressure maximum or minimum or the model has no value there.
// Volume-like for cell-edge models. Pure; thread-safe.
bool solveVolume(const EosModel& m, double P, double& V);

// The ESD of parameter `slot` (0 Vo, 1 Ko, 2 Kp, 3 Kpp): the refined ones
// from the covariance, implied ones propagated through the implied-value
// rule, NaN for a fixed parameter.
double parameterSigma(const EosModel& m, const ParameterCovariance& c, int slot);

// P, K and K' at volume V (volume-like), with their sigmas.
struct StateAtVolume {
  Uncertain P, K, Kp;
};
StateAtVolume stateAtVolume(const EosModel& m, const ParameterCovariance& c, double V);

// V, K and K' at pressure P through solveVolume, with their sigmas; for a
// cell-edge model also the cell edge a = cbrt(V) (exact cube root). At P = 0
// the sigma of V is the ESD of Vo and that of K the ESD of Ko. Returns false
// (out untouched) when solveVolume finds no volume.
struct StateAtPressure {
  Uncertain V, K, Kp, a;
};
bool stateAtPressure(const EosModel& m, const ParameterCovariance& c, double P, StateAtPressure& out);

// The delta-chi^2 that bounds a joint confidence region of `parameters`
// (1 or 2) parameters at probability `level` (0 < level < 1): 1 and 2.2957...
// for 68.27 %, 4 and 6.1801... for 95.45 %.
double confidenceChiSquare(double level, int parameters);

// The half-width of the one-parameter interval of `slot` at `level`.
double confidenceHalfWidth(const EosModel& m, const ParameterCovariance& c, int slot, double level);

// The joint confidence ellipse of two refined slots at `level`, centred on
// the model's values, as a closed polyline of x.size() points (the last
// equals the first). False when a slot is not refined, the sizes differ or
// are below 3, or the 2 x 2 block is not positive definite.
bool confidenceEllipse(const EosModel& m, const ParameterCovariance& c, int slotX, int slotY, double level,
                       std::span<double> x, std::span<double> y);

// Strain f and normalised pressure F of an observed point (P, V) of a model
// type (2, 3, 4; as strainAndNormalisedPressure defines them), with sigma f
// and sigma F propagated to first order from sigP, sigV and the sigma of Vo,
// taken as independent; the dependence of F on V included. NaN for type 1,
// and F (and sigF) NaN at f = 0.
struct StrainPoint {
  double f = 0.0, sigf = 0.0, F = 0.0, sigF = 0.0;
};
StrainPoint strainPoint(int type, double P, double sigP, double V, double sigV, double Vo, double sigVo);

// A starting model from the data alone: type and order in, Vo, Ko, Kp (and Kpp
// at order 4) out, implied values applied, good enough for fitEos to converge
// from it. V is volume-like. False when the data cannot give one (fewer than
// two distinct points, values that are not numbers). out.linear is kept.
bool estimateStartingModel(int type, int order, const FitData& data, EosModel& out);

}  // namespace eoscore
