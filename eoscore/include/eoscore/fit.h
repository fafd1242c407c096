// Weighted least-squares fit of an equation of state to pressure-volume (or
// pressure-cell-edge) observations: Gauss-Newton cycles on the normal
// equations, Cholesky inversion, ESDs with the chi^2 rescaling rule.
//
// The method. Each cycle evaluates, at every observed volume V(i) and with
// the parameters as they stand, the model pressure Pcalc(i), the weight w(i)
// and the derivatives of the pressure in the refined parameters; it builds
// the normal matrix A(j,k) = sum w d_j d_k and the right-hand side
// b(j) = sum w (P - Pcalc) d_j, inverts A by Cholesky decomposition and adds
// the full shifts A^-1 b to the parameters (no damping, no limit on a shift);
// then the implied parameters follow the refined ones (applyImpliedValues).
// The fit has converged when the shift/ESD ratios of the shown slots add up
// to less than 1.0E-5 (held in single precision), and stops after
// FitOptions::maxCycles cycles otherwise.
//
// The weighted chi^2 of a cycle is sum w (Pcalc - P)^2 / (N - k), N the
// points, k the refined parameters. The ESD of a refined parameter is
// sqrt(s A^-1(j,j)), where the variance scale s is that chi^2 when the
// weights are unit weights or the chi^2 exceeds 1 (the fit is worse than its
// sigmas promise), and 1 otherwise.
//
// Units are the caller's own and only need to be consistent: pressures and
// Ko in one unit, volumes and Vo in another, Kpp in inverse pressure units.
// Cell-edge (linear) data and models are fitted in volume terms: the caller
// passes the cube of each cell edge and of the zero-pressure edge; every
// value and ESD below is then in volume terms too.
//
// The engine does no input or output and keeps no state: it returns a
// FitResult and hands each completed cycle to an optional callback. It takes
// any number of points; its memory grows linearly with that number and is
// allocated once, before the first cycle (the per-point arrays of the
// result), and nothing is allocated during the cycles. Pure apart from the
// callback; safe to call from many threads at once.
//
// Results are bit for bit those of the console's FIT: every sum is taken in
// point order, and every constant that the console holds in single
// precision (1.0E-9, 1.0E-18, 1.0E-5) is that exact double here.
#pragma once

#include <span>
#include <vector>

#include "eoscore/eoscore.h"

namespace eoscore {

// Weighting schemes, numbered as the console's FIT offers them. Any other
// value is taken as Unit.
enum class Weighting {
  Unit = 1,    // every point weighs 1; ESDs always rescaled by chi^2w
  SigmaP = 2,  // 1/sigP^2, formed once, before the first cycle
  SigmaV = 3,  // 1/dP^2, dP = |P(V + sigV) - P(V)| with the parameters of the cycle
  Both = 4,    // 1/(dP^2 + sigP^2), dP as for SigmaV, every cycle
};

// The observations, all spans of one length N (any N, 0 included). V is
// volume-like: for cell-edge data the cube of each edge, and sigV = 3 a^2
// sigma(a). A sigma span may be empty, which reads as a sigma of 0 at every
// point (so SigmaP weighting without sigP fails at the first point, and Both
// without sigP weighs as SigmaV).
struct FitData {
  std::span<const double> P;
  std::span<const double> V;
  std::span<const double> sigP;  // may be empty for Unit and SigmaV weighting
  std::span<const double> sigV;  // may be empty for Unit and SigmaP weighting
};

// Asked by a fit between blocks of points and between cycles (about every
// 65536 points: milliseconds of work) whether to stop, so that a host (the
// Python module, on Ctrl-C) can end a long fit at once. True ends the fit
// with the status Interrupted. Called on the fit's own thread.
class FitInterrupt {
 public:
  virtual ~FitInterrupt() = default;
  virtual bool requested() = 0;
};

struct FitOptions {
  // 1 = the parameter in that slot (Vo, Ko, Kp, Kpp) is refined; any other
  // value holds it fixed. Slots beyond the model's order are never refined,
  // whatever they hold.
  int refine[4] = {0, 0, 0, 0};
  Weighting weighting = Weighting::Unit;
  // Cycles at most; at least one cycle always runs.
  int maxCycles = 15;
  // Asked whether to stop (see FitInterrupt); none: the fit runs to its end.
  FitInterrupt* interrupt = nullptr;
};

enum class FitStatus {
  // The sum over the shown slots of |shift/ESD| fell below 1.0E-5. Also the
  // status of a fit with no refined parameter (one cycle, the statistics of
  // the start values).
  Converged,
  // maxCycles cycles ran without convergence; the results are those of the
  // last cycle, as complete as after convergence.
  CycleLimit,
  // No weight could be formed at point failedPoint (weightFailure says which
  // sigma): no further cycle ran.
  WeightFailed,
  // The normal matrix has an exact 0 on its diagonal: a refined parameter
  // whose derivative is 0 at every point (or carries no weight).
  ZeroDiagonal,
  // A Cholesky pivot was not positive: the data cannot tell the refined
  // parameters apart (the normal matrix is singular or not positive
  // definite).
  NotPositiveDefinite,
  // The spans of FitData differ in length (a sigma span that is not empty
  // must have the length of P and V); nothing was computed.
  InvalidData,
  // The fitted values left the EoS's domain (Vo or Ko not above 0) or became
  // NaN or infinite: no result. The engine never returns it; the fit of a
  // data table (eosdata::fitTable) sets it after the engine.
  Diverged,
  // options.interrupt asked the fit to stop: the values are those of the
  // last completed cycle (the start values before the first), the points'
  // Pcalc, residuals and weights not complete.
  Interrupted,
};

// Which sigma could not give a weight.
enum class WeightFailure {
  None,
  SigmaOfPressure,  // sigP below 1.0E-9, zero and negative included (SigmaP)
  SigmaOfVolume,    // the pressure change within one sigV at most 1.0E-9 (SigmaV)
  CombinedSigma,    // dP^2 + sigP^2 at most 1.0E-18 (Both)
};

// Variance-covariance of the refined parameters, packed in slot order:
// position m holds slot slots[m] (0 Vo, 1 Ko, 2 Kp, 3 Kpp). Fixed parameters
// carry none; implied ones follow the refined ones through the implied-value
// rule. In volume terms also for cell-edge models.
struct ParameterCovariance {
  int count = 0;
  int slots[4] = {0, 0, 0, 0};
  double matrix[4][4] = {};
};

// One completed cycle, as handed to the callback.
struct FitCycle {
  int cycle = 0;  // 1-based
  // Parameters after this cycle's shifts, implied values applied.
  EosModel model{};
  int nShown = 3;  // slots shown in a table: 3, or 4 at order 4 (types 2, 4)
  // Per slot; 0 in slots that are not refined.
  double slotShift[4] = {};
  double slotEsd[4] = {};
  double slotRatio[4] = {};
  double weightedChi2 = 0.0;  // of the residuals at the start of the cycle
  bool rescaled = false;      // ESDs scaled by weightedChi2
};

// Receives every completed cycle, in order, before fitEos returns. A cycle
// that fails (a weight, the decomposition) is not handed over.
class FitCallback {
 public:
  virtual ~FitCallback() = default;
  virtual void onCycle(const FitCycle& cycle) = 0;
};

// Residual statistics of the report, over all N points, with delP = P - Pcalc
// and w the weight: Ru = 100 sum|delP| / sum|P|, Rw = 100 sqrt(sum w delP^2 /
// sum w P^2), chi2 = sum delP^2 / (N - k), weightedChi2 = sum w delP^2 / (N - k),
// the two sums, and the delP of greatest magnitude with its sign (the first
// among equals; a NaN delP never; 0 when every delP is 0). Ru and Rw are not
// finite when every P (every w P^2) is 0, chi2 and weightedChi2 when N <= k.
struct FitStatistics {
  double ru = 0.0, rw = 0.0, chi2 = 0.0, weightedChi2 = 0.0;
  double sumSquares = 0.0, weightedSumSquares = 0.0, maxDelta = 0.0;
};

// Everything a fit produces.
//
// Which parameters: the model and the values include the last completed
// cycle's shifts, while Pcalc, residual, weight, the statistics, chi2w, AIC
// and BIC belong to the parameters at the start of that cycle, as the
// console's report shows them (at convergence the two differ by less than
// 1.0E-5 ESDs in all). The ESDs, shifts, ratios and matrices are those of the
// last completed cycle.
//
// When the first cycle fails (WeightFailed, ZeroDiagonal,
// NotPositiveDefinite) the model and values are the start values, the ESDs
// and the matrices of the refined parameters are NaN, cycles is 0, and the
// per-point arrays and statistics are those of the start values (a weight
// that cannot be formed is NaN). When a later cycle fails, everything is
// that of the last completed cycle.
struct FitResult {
  FitStatus status = FitStatus::Converged;
  EosModel model{};  // final parameters, implied values applied
  int cycles = 0;    // completed cycles
  WeightFailure weightFailure = WeightFailure::None;
  int failedPoint = -1;  // 0-based point whose weight failed, else -1

  int refine[4] = {0, 0, 0, 0};  // as used: 1 refined, 0 fixed (always beyond the order)
  int nRefined = 0;
  int nShown = 3;  // slots shown and summed in the convergence test: 3 or 4
  // Per slot (0 Vo, 1 Ko, 2 Kp, 3 Kpp): value is the model's parameter in
  // every slot (fixed and implied ones included); esd, shift and ratio
  // (shift/esd) are 0 for slots not refined.
  double value[4] = {};
  double esd[4] = {};
  double shift[4] = {};
  double ratio[4] = {};

  // The inverse of the last normal matrix, unscaled, packed like covariance.
  double inverse[4][4] = {};
  // varianceScale x inverse: the variance-covariance matrix of the report.
  ParameterCovariance covariance;
  // inverse(j,k) / (sqrt(inverse(j,j)) sqrt(inverse(k,k))), as fractions.
  double correlation[4][4] = {};
  // 100 inverse(j,k) / (sqrt(inverse(j,j)) sqrt(inverse(k,k))): the
  // percentages the console prints, computed in that order (100 times a
  // fraction can differ from them in the last bit).
  double correlationPercent[4][4] = {};
  bool rescaled = false;       // Unit weighting, or chi2w > 1
  double varianceScale = 1.0;  // chi2w when rescaled, else 1

  double chi2w = 0.0;  // weighted chi^2 over N - k degrees of freedom
  int dof = 0;         // N - k (may be 0 or negative: chi2w is then not finite)
  // Information criteria for comparing types and orders on the same data
  // and weights, WSS = statistics.weightedSumSquares, k = nRefined:
  double aic = 0.0;  // N ln(WSS/N) + 2k
  double bic = 0.0;  // N ln(WSS/N) + k ln N
  FitStatistics statistics;

  // Per point, in data order (empty for InvalidData).
  std::vector<double> Pcalc;     // model pressure at each V
  std::vector<double> residual;  // P - Pcalc
  std::vector<double> weight;
};

// Refines the parameters of `start` marked in options.refine against the
// data. `start` is used as given: its implied parameters should already
// follow the refined ones (applyImpliedValues), as they do after every
// cycle. Never fails visibly: every failure is a status, with the
// parameters of the last completed cycle (the start values, and NaN ESDs,
// when the first cycle fails). Costs per cycle one evaluation of the
// pressure with its derivatives at every point, and one more pressure per
// point for SigmaV and Both weighting.
FitResult fitEos(const EosModel& start, const FitOptions& options, const FitData& data,
                 FitCallback* callback = nullptr);

}  // namespace eoscore
