// Fits of thermal models to P-V-T data by the damped least-squares engine
// (eoscore/minimiser.h), the starting model from the data, and the
// uncertainties of values derived from a fit.
//
// The observations are the pressures; the model is P(V, T) of the thermal
// model at each row's volume and temperature. The weights of the schemes:
//   Unit    1;
//   SigmaP  1/sigP^2;
//   SigmaV  1/(dPV^2 + dPT^2);
//   Both    1/(dPV^2 + dPT^2 + sigP^2),
// with dPV = |P(V + sigV, T) - P(V, T)| and dPT = |P(V, T + sigT) - P(V, T)|
// at the current parameters (differences, not derivatives; a sigma not given
// counts 0), recomputed after every step and never differentiated: the fit
// is the fixed point of the reweighting. A row whose variance is 0 (no sigma
// the scheme uses) or not finite fails the weighting.
//
// Pure functions over their arguments: no state, no input or output.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "eoscore/minimiser.h"
#include "eoscore/thermal.h"

namespace eos {

// The rows of a P-V-T fit, N of each (sigmas 0 where not given).
struct ThermalData {
  std::span<const double> P, V, T, sigP, sigV, sigT;
  std::size_t size() const { return P.size(); }
};

enum class ThermalWeighting { Unit, SigmaP, SigmaV, Both };

// Why a row's weight could not be formed (WeightFailure::reason).
enum class ThermalWeightFault : int { NoVariance = 1, NotFinite = 2 };

// A Gaussian prior on one parameter.
struct ThermalPrior {
  ThermalParam parameter = ThermalParam::Vo;
  double value = 0.0;
  double sigma = 1.0;
};

struct ThermalFitOptions {
  // The parameters refined, by ThermalParam; the rest keep the start's
  // values. A parameter of the other family, or one the order implies, must
  // not be set (the fit then returns InvalidStart).
  bool refine[kThermalParamCount] = {};
  ThermalWeighting weighting = ThermalWeighting::Unit;
  std::vector<ThermalPrior> priors;  // on refined parameters only
  int maxIterations = 200;
};

struct ThermalFitResult {
  MinimiserStatus status = MinimiserStatus::InvalidStart;
  WeightFailure weightFailure;  // observation: the row index
  int iterations = 0;
  ThermalModel model;  // the end's parameters, implied values applied
  bool refined[kThermalParamCount] = {};
  double esd[kThermalParamCount] = {};  // NaN for parameters not refined, and when not determined
  // Over the refined parameters in ThermalParam order (k x k, row-major).
  std::vector<ThermalParam> names;
  std::vector<double> covariance, correlation;
  bool rescaled = false;
  double chi2w = 0.0, weightedSum = 0.0;
  int dof = 0;
  double aic = 0.0, aicc = 0.0, bic = 0.0;
  bool aiccDefined = false;
  // Per row: the model's pressure, residual P - Pcalc, weight, residual sqrt(w).
  std::vector<double> Pcalc, residual, weight, normalisedResidual;
};

// Fits from `start` (a usable thermal model; its family, type, order, Tref,
// natoms and volume unit are kept).
ThermalFitResult fitThermal(const ThermalModel& start, const ThermalData& data, const ThermalFitOptions& options);

// A joint fit of several data sets (one model, or one with some parameters
// of their own per set: a Vo per pressure scale or sample, say): the
// parameters `perSet` marks among those refined take one value per set,
// started from `start`; the others, and the priors, are shared. The
// observations are every set's pressures, weighted as above.
struct ThermalJointFitResult {
  MinimiserStatus status = MinimiserStatus::InvalidStart;
  WeightFailure weightFailure;  // observation: the row within failedSet
  int failedSet = -1;
  int iterations = 0;
  std::vector<ThermalModel> models;  // one per set; their shared parameters equal
  std::vector<std::array<double, kThermalParamCount>> esd;  // per set; NaN where not refined
  // The columns of covariance and correlation: the shared refined
  // parameters (set -1) in ThermalParam order, then each set's own.
  struct Column {
    ThermalParam parameter = ThermalParam::Vo;
    int set = -1;
  };
  std::vector<Column> columns;
  std::vector<double> covariance, correlation;
  bool rescaled = false;
  double chi2w = 0.0, weightedSum = 0.0;
  int dof = 0;
  double aic = 0.0, aicc = 0.0, bic = 0.0;
  bool aiccDefined = false;
  std::vector<std::vector<double>> Pcalc, residual, weight, normalisedResidual;  // per set, per row
};
ThermalJointFitResult fitThermalSets(const ThermalModel& start, std::span<const ThermalData> sets,
                                     const ThermalFitOptions& options, const bool perSet[kThermalParamCount]);

// A starting model for fitting `data` by `given`'s family, type and order:
// the parameters marked in `known` keep `given`'s values (fixed or started
// by the user; theta0 of mgd must be among them), the others are estimated:
// the isothermal part from the rows nearest Tref (their own temperature when
// none is near, carried to Tref by the thermal trend), alpha0 (and alpha1
// when `refine` marks it) from the zero-pressure volumes against T, dKdT 0;
// for mgd gamma0 from the thermal pressures at q = 1, after an expansion fit
// of the data has placed the isothermal part. nullopt when the data give no
// estimate (fewer than two distinct volumes, no positive Ko). With
// `toUnitMinimum` the estimate is then carried to the unit-weight minimum of
// the parameters `refine` marks, so that weights that follow the model start
// near their fixed point (a unit-weight fit needs no such step); `steps`,
// when given, receives the minimiser steps this took.
std::optional<ThermalModel> thermalStartingModel(const ThermalModel& given, const ThermalData& data,
                                                 const bool known[kThermalParamCount],
                                                 const bool refine[kThermalParamCount], int* steps = nullptr,
                                                 bool toUnitMinimum = true);

// Uncertainties propagated from a fit's covariance (linear propagation, the
// gradient of each quantity in the refined parameters): the sigma of P at
// (V, T), and the value and sigma of V, K, K' and alpha at (P, T). NaN where
// the value does not exist or the fit has no covariance.
struct ValueWithSigma {
  double value = 0.0, sigma = 0.0;
};
ValueWithSigma pressureWithSigma(const ThermalFitResult& fit, double V, double T);
struct ThermalStateAtPressure {
  bool found = false;  // a volume exists at (P, T); the values are NaN otherwise
  ValueWithSigma V, K, Kp, alpha;
};
ThermalStateAtPressure stateAtPressure(const ThermalFitResult& fit, double P, double T);
// The same from a model and its covariance over `names` (k x k).
ValueWithSigma pressureWithSigma(const ThermalModel& m, std::span<const ThermalParam> names,
                                 std::span<const double> covariance, double V, double T);
ThermalStateAtPressure stateAtPressure(const ThermalModel& m, std::span<const ThermalParam> names,
                                std::span<const double> covariance, double P, double T);
// K, K' and alpha with their sigmas at (V, T), for evaluation at volumes.
struct ThermalStateAtVolume {
  ValueWithSigma P, K, Kp, alpha;
};
ThermalStateAtVolume stateAtVolume(const ThermalModel& m, std::span<const ThermalParam> names,
                            std::span<const double> covariance, double V, double T);

}  // namespace eos
