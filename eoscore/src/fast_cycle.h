// One Gauss-Newton cycle of a fit in the arithmetic of fast_pressure.h: the
// weights formed as fitEos forms them, the normal equations, their Cholesky
// inverse, the shifts, ESDs and shift/ESD ratios. The leading cycles of a fit
// and the starting model are built on it.
#pragma once

#include <cstddef>
#include <vector>

#include "eoscore/fit.h"
#include "fast_pressure.h"

namespace eoscore::detail {

// A point as the cycles read it: the terms of V (and of V + sigV, for
// weights that follow the model), P, and sigma P squared or the fixed weight.
struct FastPoint {
  VolumeTerms at, shifted;
  double P = 0.0;
  double sigPSquared = 0.0;  // SigmaV, Both
  double weight = 1.0;       // Unit, SigmaP
};

// What stays the same through the cycles of one fit, as fitEos sets it up.
struct FastProblem {
  Weighting weighting = Weighting::Unit;
  bool weightsFollowModel = false;
  int nRefined = 0;
  int slots[4] = {0, 0, 0, 0};  // the refined slots, in slot order
  int nShown = 3;               // the slots whose ratios the convergence test adds
  std::vector<FastPoint> points;
};

// The problem of fitting `data` from a model of start's type and order with
// `options` (refined slots, weighting; a weighting outside the four is Unit,
// as in fitEos); allocates the points. False when nothing is refined, the
// points do not outnumber the refined parameters, the spans differ in length,
// or a fixed weight (sigma P) comes within a factor 2 of fitEos's threshold.
bool fastProblem(const EosModel& start, const FitOptions& options, const FitData& data, FastProblem& out);

// One cycle at m: the shifts of the refined parameters (in the order of
// problem.slots) with their ESDs (rescaled as fitEos rescales them), the sum
// of the shift/ESD ratios of the shown slots, and the weighted sum of squares
// at m. False when a weight fails or comes within a factor 2 of fitEos's
// thresholds, the normal matrix cannot be inverted, or a value is not finite.
struct FastCycle {
  double shift[4] = {};
  double esd[4] = {};
  double ratioSum = 0.0;
  double weightedSum = 0.0;
};
bool fastCycle(const FastProblem& problem, const EosModel& m, FastCycle& out);

// m with the refined slots moved by `fraction` of the cycle's shifts, implied
// values applied.
EosModel shifted(const FastProblem& problem, const EosModel& m, const FastCycle& c, double fraction);

}  // namespace eoscore::detail
