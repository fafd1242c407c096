// Weighted least-squares fit of an equation of state to pressure-volume (or
// pressure-cell-edge) observations: Gauss-Newton cycles on the normal
// equations, Cholesky inversion, ESDs with the chi^2 rescaling rule.
//
// The engine does no input or output and keeps no state: it returns a
// FitResult, and hands each completed cycle to an optional callback. Memory
// grows linearly with the number of points and is allocated once, before the
// first cycle. Pure; safe to call from many threads at once.
#pragma once

#include <span>
#include <vector>

#include "eoscore/eoscore.h"

namespace eoscore {

// Weighting schemes, numbered as the console's FIT offers them.
enum class Weighting {
  Unit = 1,    // every point weighs 1; ESDs always rescaled by chi^2w
  SigmaP = 2,  // 1/sigP^2, formed in the first cycle
  SigmaV = 3,  // 1/dP^2, dP the pressure change within one sigV, every cycle
  Both = 4,    // 1/(dP^2 + sigP^2), every cycle
};

// The observations, all spans of one length N (any N). V is volume-like: for
// cell-edge data the cube of each edge, and sigV = 3 a^2 sigma(a). Units are
// the caller's own and only need to be consistent.
struct FitData {
  std::span<const double> P;
  std::span<const double> V;
  std::span<const double> sigP;  // may be empty for Unit and SigmaV weighting
  std::span<const double> sigV;  // may be empty for Unit and SigmaP weighting
};

struct FitOptions {
  // 1 = the parameter in that slot (Vo, Ko, Kp, Kpp) is refined. Slots beyond
  // the model's order are never refined, whatever they hold.
  int refine[4] = {0, 0, 0, 0};
  Weighting weighting = Weighting::Unit;
  int maxCycles = 15;
};

enum class FitStatus {
  Converged,            // sum over shown slots of |shift/ESD| below 1.0E-5
  CycleLimit,           // maxCycles cycles without convergence; results of the last
  WeightFailed,         // no weight at point failedPoint: see weightFailure
  ZeroDiagonal,         // the normal matrix has an exact 0 on its diagonal
  NotPositiveDefinite,  // a Cholesky pivot was not positive
};

// Which sigma could not give a weight.
enum class WeightFailure {
  None,
  SigmaOfPressure,  // sigP below 1.0E-9 (SigmaP weighting)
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

// Receives every completed cycle, in order, before fitEos returns.
class FitCallback {
 public:
  virtual ~FitCallback() = default;
  virtual void onCycle(const FitCycle& cycle) = 0;
};

// Residual statistics of the report, over all N points, with delP = P - Pcalc
// and w the weight: Ru = 100 sum|delP| / sum|P|, Rw = 100 sqrt(sum w delP^2 /
// sum w P^2), chi2 = sum delP^2 / (N - k), weightedChi2 = sum w delP^2 / (N - k),
// the two sums, and the delP of greatest magnitude (first among equals).
struct FitStatistics {
  double ru = 0.0, rw = 0.0, chi2 = 0.0, weightedChi2 = 0.0;
  double sumSquares = 0.0, weightedSumSquares = 0.0, maxDelta = 0.0;
};

// Everything a fit produces. Pcalc, residual, weight, statistics and chi2w
// belong to the parameters at the start of the last cycle (as the console's
// report shows them), while model and value include that cycle's shifts.
struct FitResult {
  FitStatus status = FitStatus::Converged;
  EosModel model{};  // final parameters, implied values applied
  int cycles = 0;    // completed cycles
  WeightFailure weightFailure = WeightFailure::None;
  int failedPoint = -1;  // 0-based point whose weight failed, else -1

  int refine[4] = {0, 0, 0, 0};  // as used: 0 beyond the order
  int nRefined = 0;
  int nShown = 3;
  // Per slot, from the last completed cycle; 0 for slots not refined, NaN
  // ESDs when no cycle completed.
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
  bool rescaled = false;      // Unit weighting, or chi2w > 1
  double varianceScale = 1.0;  // chi2w when rescaled, else 1

  double chi2w = 0.0;  // weighted chi^2 over N - k degrees of freedom
  int dof = 0;         // N - k (may be 0 or negative: chi2w is then not finite)
  double aic = 0.0;    // N ln(WSS/N) + 2k
  double bic = 0.0;    // N ln(WSS/N) + k ln N
  FitStatistics statistics;

  std::vector<double> Pcalc;     // model pressure at each V
  std::vector<double> residual;  // P - Pcalc
  std::vector<double> weight;
};

// Refines the parameters of `start` marked in options.refine against the
// data. Never fails visibly: every failure is a status, with the parameters
// of the last completed cycle (the start values, and NaN ESDs, when the
// first cycle fails).
FitResult fitEos(const EosModel& start, const FitOptions& options, const FitData& data,
                 FitCallback* callback = nullptr);

}  // namespace eoscore
