// The console's least-squares engine as it was before the engine moved into
// eoscore, bound to the Workspace and printing as it goes: the reference
// path of the fit benchmarks. Weights, normal equations, shifts and the
// convergence test of each refinement cycle.
#include "least_squares.h"

#include <algorithm>
#include <cmath>

#include <eoscore/eoscore.h>

#include "choleski.h"
#include "console.h"
#include "reference_console.h"
#include "fit_report.h"

namespace talvor::reference {
namespace {

// Smallest sigma of pressure, and smallest pressure change within one sigma
// of volume: 1.0E-9 held in single precision, so a sigma of exactly 1.0E-9
// passes. Results depend on this exact double; do not replace it by 1e-9.
constexpr double kSmallestSigma = 9.999999717180685e-10;

// Smallest combined variance of a point: 1.0E-18 held in single precision.
constexpr double kSmallestVariance = 1.000000045813705e-18;

// The fit has converged when the shift/ESD ratios of the shown slots add up
// to less than 1.0E-5 held in single precision.
constexpr double kConvergence = 9.999999747378752e-06;

enum class WeightFailure { None, SigmaOfPressure, SigmaOfVolume, CombinedSigma };

// Set-up: the slots shown, and the refined parameters packed in slot order.
void setUp(Workspace& ws, FitWork& fw) {
  const int type = ws.eos.type;
  fw.nShown = std::min(ws.eos.order + 1, 4);
  if (type == eoscore::kMurnaghan || type == eoscore::kVinet) fw.nShown = 3;
  fw.nRefined = 0;
  const int order = std::clamp(ws.eos.order, 0, 4);
  for (int k = 0; k < order; ++k) {
    if (ws.refine[k] == 1) ws.fitValues[fw.nRefined++] = slotValue(ws.eos, k);
  }
  fw.cycle = 1;
}

// The pressure change that one sigma of volume causes at point i.
double pressureWithinSigma(const Workspace& ws, int i) {
  return std::fabs(eoscore::pressureAtVolume(ws.eos, ws.V[i] + ws.sigV[i]) - ws.Pcalc[i]);
}

// The weight of point i in this cycle. Unit weights and weights from the
// sigma of pressure are formed in cycle 1 and reused; the others follow the
// current parameters. A NaN sigma passes every test, as no comparison holds.
WeightFailure weighPoint(Workspace& ws, int cycle, int i) {
  switch (ws.weightScheme) {
    case 2:
      if (cycle != 1) return WeightFailure::None;
      if (ws.sigP[i] < kSmallestSigma) return WeightFailure::SigmaOfPressure;
      ws.weight[i] = 1.0 / (ws.sigP[i] * ws.sigP[i]);
      return WeightFailure::None;
    case 3: {
      const double dP = pressureWithinSigma(ws, i);
      if (dP <= kSmallestSigma) return WeightFailure::SigmaOfVolume;
      ws.weight[i] = 1.0 / (dP * dP);
      return WeightFailure::None;
    }
    case 4: {
      const double dP = pressureWithinSigma(ws, i);
      const double s = dP * dP + ws.sigP[i] * ws.sigP[i];
      if (s <= kSmallestVariance) return WeightFailure::CombinedSigma;
      ws.weight[i] = 1.0 / s;
      return WeightFailure::None;
    }
    default:
      if (cycle == 1) ws.weight[i] = 1.0;
      return WeightFailure::None;
  }
}

// Log, then console: why no weight could be formed for point (1-based).
void reportWeightFailure(Workspace& ws, WeightFailure failure, int point) {
  const char* layoutText = nullptr;
  switch (failure) {
    case WeightFailure::SigmaOfPressure:
      layoutText = "(/,' ***** ERROR IN DATAFILE: SIGMA FOR DATA POINT ',I3,' IS TOO SMALL OR ZERO',/,"
                   "' ***** LEAST-SQUARES CANNOT BE EXECUTED')";
      break;
    case WeightFailure::SigmaOfVolume:
      layoutText = "(/,' ***** ERROR IN CALCULATION OF WEIGHT FROM SIGMA(V):',/,"
                   "'       SIGMA FOR DATA POINT ',I3,' IS TOO SMALL OR ZERO',/,"
                   "' *****  LEAST-SQUARES CANNOT BE EXECUTED')";
      break;
    default:
      layoutText = "(/,' ***** ERROR IN CALCULATION OF WEIGHT FROM ','SIGMA(V) & SIGMA(P):',/,"
                   "'       SIGMA FOR DATA POINT ',I3,' IS TOO SMALL OR ZERO',/,"
                   "' *****  LEAST-SQUARES CANNOT BE EXECUTED')";
      break;
  }
  reference::toLog(ws, layoutText, {point});
  reference::say(ws, layoutText, {point});
}

// Model pressures, weights and the weighted normal equations at the
// parameters of the start of the cycle. Returns the 0-based point
// whose weight failed, or -1, with the failure in 'failure'.
int buildNormalEquations(Workspace& ws, FitWork& fw, WeightFailure& failure) {
  const int n = fw.nRefined;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) fw.normal[j][k] = 0.0;
    fw.rhs[j] = 0.0;
    fw.shift[j] = 0.0;
  }
  double d[4] = {};
  for (int i = 0; i < ws.count; ++i) {
    ws.Pcalc[i] = eoscore::pressureAtVolume(ws.eos, ws.V[i]);
    failure = weighPoint(ws, fw.cycle, i);
    if (failure != WeightFailure::None) return i;
    eoscore::pressureDerivatives(ws.eos, ws.refine, ws.V[i], d, ws.derivs);
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) fw.normal[j][k] += ws.weight[i] * ws.derivs[j] * ws.derivs[k];
    }
    const double r = ws.weight[i] * (ws.P[i] - ws.Pcalc[i]);
    for (int j = 0; j < n; ++j) fw.rhs[j] += r * ws.derivs[j];
  }
  return -1;
}

// Shifts from the inverse, weighted chi^2 of the residuals
// before the shifts, and the ESDs, rescaled by chi^2 for unit weights or a
// fit worse than its sigmas promise.
void shiftAndEstimate(Workspace& ws, FitWork& fw) {
  const int n = fw.nRefined;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) fw.shift[j] += fw.normal[j][k] * fw.rhs[k];
    ws.fitValues[j] += fw.shift[j];
  }
  double sum = 0.0;
  for (int i = 0; i < ws.count; ++i) {
    const double diff = ws.Pcalc[i] - ws.P[i];
    sum += ws.weight[i] * (diff * diff);
  }
  fw.weightedChi2 = sum / static_cast<double>(ws.count - n);
  const bool rescaled = ws.weightScheme == 1 || fw.weightedChi2 > 1.0;
  fw.varianceScale = rescaled ? fw.weightedChi2 : 1.0;
  for (int j = 0; j < n; ++j) fw.esd[j] = std::sqrt(fw.varianceScale * fw.normal[j][j]);
}

// The packed values back into their slots, then the implied parameters
// follow the refined ones.
void unpack(Workspace& ws, FitWork& fw) {
  int m = 0;
  for (int k = 0; k < 4; ++k) {
    if (ws.refine[k] == 1) {
      slotValue(ws.eos, k) = ws.fitValues[m];
      fw.slotShift[k] = fw.shift[m];
      fw.slotEsd[k] = fw.esd[m];
      fw.slotRatio[k] = fw.shift[m] / fw.esd[m];
      ++m;
    } else {
      fw.slotShift[k] = 0.0;
      fw.slotEsd[k] = 0.0;
      fw.slotRatio[k] = 0.0;
    }
  }
  eoscore::applyImpliedValues(ws.eos);
}

bool converged(const FitWork& fw) {
  double sum = 0.0;
  for (int k = 0; k < fw.nShown; ++k) sum += std::fabs(fw.slotRatio[k]);
  return sum < kConvergence;
}

// One cycle; false when it stopped on an error (already reported).
bool runCycle(Workspace& ws, FitWork& fw, bool report) {
  WeightFailure failure = WeightFailure::None;
  const int point = buildNormalEquations(ws, fw, failure);
  if (point >= 0) {
    reportWeightFailure(ws, failure, point + 1);
    return false;
  }
  const CholeskiResult inverted = choleski(fw.normal, fw.nRefined);
  if (inverted != CholeskiResult::Inverted) {
    if (inverted == CholeskiResult::NegativePivot) reference::say(ws, "(1X,'NEGATIVE SQUARE ROOT')");
    reference::say(ws, "(' ****ERROR FROM SUBROUTINE CHOLESKI ')");
    return false;
  }
  shiftAndEstimate(ws, fw);
  if (report) writeCycleHeading(ws, fw);
  unpack(ws, fw);
  if (report) writeCycleLines(ws, fw);
  return true;
}

}  // namespace

void leastSquaresFit(Workspace& ws, FitWork& fw, bool report) {
  setUp(ws, fw);
  for (;;) {
    if (!runCycle(ws, fw, report)) return;
    if (converged(fw)) break;
    if (fw.cycle >= kMaxCycles) {
      if (report) reportNoConvergence(ws);
      break;
    }
    ++fw.cycle;
  }
  if (report) writeFinalReport(ws, fw);
}

}  // namespace talvor::reference
