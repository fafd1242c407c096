// What users compute from a fit with its standard uncertainty, in double
// precision on an eos::Isotherm: parameter ESDs (implied ones included), P,
// K and K' at a volume, V, K and K' at a pressure, confidence intervals and
// ellipses, the strain and normalised pressure of observed points and the
// model's F(f) line.
//
// Uncertainties are first-order propagation of a Covariance (as a fit
// reports it, rescaled or not) through the exact gradient of each quantity in
// the refined parameters: sigma^2 = g^T C g. Gradients are analytic (those
// of K, K' and F by forward-mode differentiation of the formulas
// themselves), so sigmas carry no difference error. Refined slots that the
// model's order implies are ignored; fixed parameters add nothing. A
// covariance with no refined slot gives sigmas of 0; one holding NaN gives
// NaN. Each function applies the implied values to its copy of the model
// first. Units are the caller's own; volumes are volume-like (a^3 for
// cell-edge models, whose covariance is in volume terms too). Pure and
// thread-safe; nothing allocates.
#pragma once

#include <optional>
#include <span>

#include "eoscore/isotherm.h"

namespace eos {

// The covariance of the refined parameters of a fit, by slot: m[i][j] for
// slots i, j in `refined`; other rows and columns 0.
struct Covariance {
  ParamMask refined;
  double m[kParamCount][kParamCount] = {};

  double operator()(Param i, Param j) const { return m[static_cast<int>(i)][static_cast<int>(j)]; }
  double& operator()(Param i, Param j) { return m[static_cast<int>(i)][static_cast<int>(j)]; }
};

// A value and its standard uncertainty (NaN when it has none).
struct Uncertain {
  double value = 0.0;
  double sigma = 0.0;
};

// sqrt(g^T C g) over the slots that are refined and that the order frees, g
// the gradient of a quantity by slot.
double propagatedSigma(const Isotherm& m, const Covariance& c, const Parameters& gradient);

// The ESD of a parameter: a refined one from the covariance; an implied one
// through the implied-value rule (the implied Kpp from Ko and Kp; 0 for the
// Kp of order 2 and the Murnaghan Kpp, constants); NaN for a fixed one and
// for an order the type does not offer.
double parameterSigma(const Isotherm& m, const Covariance& c, Param k);

// P, K and K' at volume V with their sigmas; values as pressure, bulkModulus
// and bulkModulusDerivative give them (NaN where they are).
struct StateAtVolume {
  Uncertain P, K, Kp;
};
StateAtVolume stateAtVolume(const Isotherm& m, const Covariance& c, double V);

// V, K and K' at pressure P (V by volumeAtPressure; K and K' as bulkModulus
// and bulkModulusDerivative give them at that V) with their sigmas, and
// for a cell-edge model (`linear`) the edge a = cbrt(V) with sigma(V) / (3
// a^2) (NaN, NaN for a volume model). The sigma of V comes from dV/dparameter
// = -(dP/dparameter)/(dP/dV); those of K and K' include their change with V
// along it. At P = 0 the sigma of V is the ESD of Vo and that of K the ESD of
// Ko. std::nullopt where volumeAtPressure finds no volume.
struct StateAtPressure {
  Uncertain V, K, Kp, a;
};
std::optional<StateAtPressure> stateAtPressure(const Isotherm& m, const Covariance& c, double P);

// The delta-chi^2 that bounds a joint confidence region of `parameters` (1
// or 2) parameters at probability `level` (0 < level < 1): 1 and 2.2957...
// for 68.27 %, 4 and 6.1801... for 95.45 %. NaN for any other count or a
// level outside (0, 1).
double confidenceChiSquare(double level, int parameters);

// The half-width of the one-parameter interval of slot k at `level`:
// sqrt(confidenceChiSquare(level, 1)) parameterSigma(m, c, k) (1.96 sigma at
// 95 %).
double confidenceHalfWidth(const Isotherm& m, const Covariance& c, Param k, double level);

// The boundary of the joint confidence region of the refined slots kx and ky
// at `level`, as x.size() points around the fitted values (the last equals
// the first), in the direction of increasing angle: every point p satisfies
// (p - centre)^T C2^-1 (p - centre) = confidenceChiSquare(level, 2), C2 the
// 2 x 2 block of the covariance. False (x and y untouched) when a slot is not
// refined or both are the same, the sizes differ or are below 3, the level
// is outside (0, 1), or the block is not positive definite.
bool confidenceEllipse(const Isotherm& m, const Covariance& c, Param kx, Param ky, double level,
                       std::span<double> x, std::span<double> y);

// Strain f and normalised pressure F of an observed point (P, V) for the
// type (strain and normalisedPressureOf of isotherm.h, relative to Vo), with
// sigma f and sigma F propagated to first order from sigP, sigV and the
// sigma of Vo, taken as independent; the dependence of F on V (through f)
// included. All NaN for Murnaghan; F and sigF NaN where F has no value (V =
// Vo, a Vinet logarithm of a number that is not positive). For cell-edge data
// pass V = a^3 and sigV = 3 a^2 sigma(a).
struct StrainPoint {
  double f = 0.0, sigf = 0.0, F = 0.0, sigF = 0.0;
};
StrainPoint strainPoint(EosType type, double P, double sigP, double V, double sigV, double Vo, double sigVo);

// The model's normalised pressure at strain f (normalisedPressure, the F(f)
// line of the F-f plot) with its sigma; NaN for Murnaghan.
Uncertain modelNormalisedPressure(const Isotherm& m, const Covariance& c, double f);

}  // namespace eos
