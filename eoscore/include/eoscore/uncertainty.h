// What users compute from a fit, with its standard uncertainty: the precise
// volume at a pressure, P, K and K' at a volume, V, K and K' at a pressure,
// the ESD of every parameter (implied ones included), confidence ellipses of
// two parameters, the strain f and normalised pressure F of observed points
// with their sigmas, and a starting model from the data alone.
//
// Uncertainties are first-order propagation of a ParameterCovariance (as a
// fit reports it, rescaled or not) through the gradient with respect to the
// refined parameters: sigma^2 = g^T C g. Slots of the covariance that the
// model's order does not free are ignored; fixed parameters add nothing;
// implied parameters follow the refined ones through the
// implied-value rule (each function applies it to its copy of the model
// first). Gradients of P and V are analytic; those of K and K' are five-point
// differences (relative step 1e-3) of bulkModulusAtVolume and
// bulkModulusDerivativeAtVolume, good to a few parts in 1e5 (the K' of Vinet
// and Natural Strain is itself a difference of differences). A covariance
// with no refined parameter gives sigmas of 0; one holding NaN (a fit whose
// first cycle failed) gives NaN. Units are the caller's own; volumes are
// volume-like (a^3 for cell-edge models, whose covariance is in volume terms
// too). Every function is pure, allocates nothing and is safe to call from
// many threads at once.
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

// Volume at pressure P on the branch of P(V) that passes through Vo (the
// interval around Vo on which P falls as V grows), to a few units in the last
// place of the root of pressureAtVolume(m, V) = P; Vo exactly at P = 0.
// Returns false (V untouched) when P lies beyond that branch's pressure
// maximum (compression) or minimum (tension), when the model has no value
// there (Vo not positive, Ko not positive, a pressure that is not a number at
// Vo or on the way), or when P is not finite. Volume-like for cell-edge
// models; the model is taken as given (implied values not applied). A
// Murnaghan model (and any type outside 1-4) gives its closed form, the
// console's volume bit for bit. The others take safeguarded Newton steps
// from a guess: Newton steps on the pressure as a function of the type's
// strain variable (a polynomial for Birch-Murnaghan) from the Murnaghan
// volume of the model's Ko and Kp, within a few units in the last place, so
// that one evaluation of the pressure and its slope usually confirms it
// (about 190 ns for Birch-Murnaghan, a sixth of the console's search); the
// Murnaghan volume itself where that guess cannot be had; about 60
// evaluations when it has to establish that no volume exists, at most 200.
// Pure; thread-safe.
bool solveVolume(const EosModel& m, double P, double& V);

// The ESD of parameter `slot` (0 Vo, 1 Ko, 2 Kp, 3 Kpp): the refined ones
// from the covariance, implied ones propagated through the implied-value
// rule (the implied Kpp below order 4 from Ko and Kp; 0 for the Kp of order
// 2 and the Murnaghan Kpp, constants), NaN for a fixed parameter and for a
// slot outside 0-3.
double parameterSigma(const EosModel& m, const ParameterCovariance& c, int slot);

// P, K and K' at volume V > 0 (volume-like), with their sigmas. The values
// are pressureAtVolume, bulkModulusAtVolume and
// bulkModulusDerivativeAtVolume of the model. For n refined parameters it
// evaluates K and K' 4n + 1 times each (4n + 5 at a pressure, after the
// solveVolume); a Vinet or Natural Strain K costs two pressure evaluations,
// its K' six.
struct StateAtVolume {
  Uncertain P, K, Kp;
};
StateAtVolume stateAtVolume(const EosModel& m, const ParameterCovariance& c, double V);

// V, K and K' at pressure P through solveVolume, with their sigmas; for a
// cell-edge model (linear = 1) also the cell edge a = cbrt(V) (exact cube
// root) with sigma(V) / (3 a^2), NaN for a volume model. The sigma of V comes
// from dV/dparameter = -(dP/dparameter)/(dP/dV); those of K and K' add their
// change with V along it. At P = 0 the sigma of V is the ESD of Vo and that
// of K the ESD of Ko (to rounding). Returns false (out untouched) when
// solveVolume finds no volume.
struct StateAtPressure {
  Uncertain V, K, Kp, a;
};
bool stateAtPressure(const EosModel& m, const ParameterCovariance& c, double P, StateAtPressure& out);

// The delta-chi^2 that bounds a joint confidence region of `parameters`
// (1 or 2) parameters at probability `level` (0 < level < 1): 1 and 2.2957...
// for 68.27 %, 4 and 6.1801... for 95.45 %. NaN for any other count or a
// level outside (0, 1).
double confidenceChiSquare(double level, int parameters);

// The half-width of the one-parameter interval of `slot` at `level`:
// sqrt(confidenceChiSquare(level, 1)) parameterSigma(m, c, slot) (1.96 sigma
// at 95 %). NaN where parameterSigma is.
double confidenceHalfWidth(const EosModel& m, const ParameterCovariance& c, int slot, double level);

// The joint confidence ellipse of two refined slots at `level`, centred on
// the model's values, as a closed polyline of x.size() points (the last
// equals the first), in the direction of increasing angle: every point p
// satisfies (p - centre)^T C2^-1 (p - centre) = confidenceChiSquare(level, 2),
// C2 the 2 x 2 block of the covariance. False (x and y untouched) when a slot
// is not refined or both are the same, the sizes differ or are below 3, the
// level is outside (0, 1), or the block is not positive definite.
bool confidenceEllipse(const EosModel& m, const ParameterCovariance& c, int slotX, int slotY, double level,
                       std::span<double> x, std::span<double> y);

// Strain f and normalised pressure F of an observed point (P, V) of a model
// type (2, 3, 4; as strainAndNormalisedPressure defines them, y = V/Vo), with
// sigma f and sigma F propagated to first order from sigP, sigV and the sigma
// of Vo, taken as independent; the dependence of F on V (through f) included.
// All NaN for type 1 and any other type; F and sigF NaN where F has no value
// (V = Vo, and a Vinet logarithm of a number that is not positive). For
// cell-edge data pass V = a^3 and sigV = 3 a^2 sigma(a).
struct StrainPoint {
  double f = 0.0, sigf = 0.0, F = 0.0, sigF = 0.0;
};
StrainPoint strainPoint(int type, double P, double sigP, double V, double sigV, double Vo, double sigVo);

// The model's normalised pressure at strain f (normalisedPressureAtStrain,
// the F(f) line of the F-f plot) with its sigma; NaN for type 1 and others.
Uncertain modelNormalisedPressure(const EosModel& m, const ParameterCovariance& c, double f);

// A starting model from the data alone: type and order in, Vo, Ko, Kp (and
// Kpp at order 4) out, implied values applied, good enough for fitEos to
// converge from it. V is volume-like (a^3 for cell-edge data); the sigmas are
// not read. The estimate is the unweighted least-squares fit of the
// pressures: Gauss-Newton steps (each halved until the sum of squares
// falls), in pressures that take the logarithm and cube root of each volume
// once, from the Vo and Ko of a Murnaghan line of V^-4 in P with Kp = 4.
// Where those steps do not settle on a model with Vo between half the
// smallest and twice the largest volume and a positive Ko, a search gives
// it: Vo within 3 % of a Murnaghan line's, the other parameters from linear
// least squares at each trial Vo (and a search of Kp for Murnaghan and
// third-order Vinet). It uses at most 200 points, spread evenly over the data
// (every point is checked): about 5-12 us at 100 points (the search, where
// it runs, 1 ms, or 20 ms for Murnaghan and Vinet). With fewer distinct
// volumes than parameters the lower order's implied values stand in (Kp = 4
// for Murnaghan and Vinet). False (out untouched) when the data cannot give
// one: spans P and V of different lengths, fewer than two distinct volumes, a
// value that is not a number, a volume that is not positive, or a fit with no
// positive Ko. out.linear is kept.
bool estimateStartingModel(int type, int order, const FitData& data, EosModel& out);

}  // namespace eoscore
