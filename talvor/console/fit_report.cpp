// The fit report: cycle tables, the engine's error messages, the
// no-convergence warning and the final report with residuals, statistics
// and matrices, all laid out from the engine's records.
#include "fit_report.h"

#include <cstddef>
#include <span>
#include <string>

#include <eoscore/eoscore.h>
#include <layout/layout.h>

#include "console.h"
#include "single_precision.h"

namespace talvor {
namespace {

using eoscore::FitResult;

// Above this ESD the cycle tables print TOO LARGE in the ESD column (the
// value is exact in single precision as in double).
constexpr double kLargestShownEsd = 100000.0;

// Weights from 1.0E9 on (exact in single precision too) are shown in millions.
constexpr double kMillionWeight = 1.0e9;

// Points of the residual table between two pauses.
constexpr int kPointsPerPause = 20;

constexpr const char* kPlainLine = "(1X,A3,3X,I1,1X,3(5X,F10.5,2X),F15.6)";
constexpr const char* kTooLargeLine = "(1X,A3,3X,I1,1X,2(5X,F10.5,2X),'      TOO LARGE  ',F15.6)";
constexpr const char* kTableTitles = "' PARA REF',9X,' NEW',12X,'SHIFT',12X,'E.S.D. ',6X,'SHIFT/ERROR')";

// One slot of a parameter table as the engine gives it: flag, value after
// the shifts, shift, ESD and shift/ESD.
struct SlotEstimate {
  int refined;
  double value, shift, esd, ratio;
};

SlotEstimate cycleSlot(const Workspace& ws, const eoscore::FitCycle& c, int k) {
  return {ws.refine[k], slotValue(c.model, k), c.slotShift[k], c.slotEsd[k], c.slotRatio[k]};
}

SlotEstimate finalSlot(const FitResult& r, int k) {
  return {r.refine[k], r.value[k], r.shift[k], r.esd[k], r.ratio[k]};
}

// The values a parameter line shows. The first slot of a linear model is a
// cell edge: its shift is the change of edge that the cycle's volume shift
// made, and its ratio that change over the edge's ESD (0 when not refined).
SlotEstimate shownSlot(const eoscore::EosModel& model, const SlotEstimate& e, int k) {
  if (k != 0 || model.linear != 1) return e;
  SlotEstimate s = e;
  eoscore::convertLinearValue(e.value, e.esd, false, s.value, s.esd);
  s.shift = cellEdge(e.value) - cellEdge(e.value - e.shift);
  s.ratio = e.refined == 1 ? s.shift / s.esd : 0.0;
  return s;
}

// The TOO LARGE test is made on the ESD as the engine gives it, in volume
// terms for the first slot of a linear model too.
std::string parameterLine(const Workspace& ws, const eoscore::EosModel& model, const SlotEstimate& e, int k,
                          bool tooLargeAllowed) {
  const SlotEstimate s = shownSlot(model, e, k);
  const std::string& label = ws.paramNames[k];
  if (tooLargeAllowed && e.esd > kLargestShownEsd) {
    return layout::format(kTooLargeLine, {label, s.refined, s.value, s.shift, s.ratio});
  }
  return layout::format(kPlainLine, {label, s.refined, s.value, s.shift, s.esd, s.ratio});
}

const char* esdNote(bool rescaled) {
  return rescaled ? "(5X,'( ESD''S RESCALED BY W-CHI^2)')" : "(5X,'(ESD''S NOT RESCALED)')";
}

void pause(Workspace& ws) {
  say(ws, "(/,50X,' INPUT <CR> TO CONTINUE',$)");
  int unused = 0;
  ask(ws, "(Q)", {unused});
}

// Log, then console: why no weight could be formed for point (1-based).
void reportWeightFailure(Workspace& ws, eoscore::WeightFailure failure, int point) {
  const char* layoutText = nullptr;
  switch (failure) {
    case eoscore::WeightFailure::SigmaOfPressure:
      layoutText = "(/,' ***** ERROR IN DATAFILE: SIGMA FOR DATA POINT ',I3,' IS TOO SMALL OR ZERO',/,"
                   "' ***** LEAST-SQUARES CANNOT BE EXECUTED')";
      break;
    case eoscore::WeightFailure::SigmaOfVolume:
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
  logAndSay(ws, layoutText, {point});
}

// One point of the residual table: the console shows a cell edge for a
// linear model, the log always the volume.
void writeResidualLine(Workspace& ws, const FitResult& r, int i) {
  double w = r.weight[i];
  const char* layoutText = "(2X,F10.4,3F12.4,F14.2)";
  // A NaN weight is not below the limit either.
  if (!(w < kMillionWeight)) {
    w = w / 1.0e6;
    layoutText = "(2X,F10.4,3F12.4,F14.2,'x10^6')";
  }
  const layout::Value logged[] = {ws.V[i], ws.P[i], r.Pcalc[i], r.residual[i], w};
  if (ws.eos.linear != 1) {
    sayAndLog(ws, layoutText, logged);
    return;
  }
  double edge = 0.0, unusedEsd = 0.0;
  eoscore::convertLinearValue(ws.V[i], 0.0, false, edge, unusedEsd);
  say(ws, layoutText, {edge, ws.P[i], r.Pcalc[i], r.residual[i], w});
  toLog(ws, layoutText, logged);
}

void writeResidualTable(Workspace& ws, const FitResult& r) {
  const char* volumeHeading = "(/,7X,'Vobs',8X,'Pobs',8X,'Pcalc',7X,'delP',10X,'WT')";
  const char* edgeHeading = "(/,7X,'Aobs',8X,'Pobs',8X,'Pcalc',7X,'delP',10X,'WT')";
  say(ws, ws.eos.linear == 1 ? edgeHeading : volumeHeading);
  toLog(ws, volumeHeading);
  int sincePause = 0;
  for (int i = 0; i < ws.count; ++i) {
    writeResidualLine(ws, r, i);
    if (++sincePause == kPointsPerPause) {
      pause(ws);
      sincePause = 0;
    }
  }
  pause(ws);
}

void writeStatistics(Workspace& ws, const FitResult& r) {
  const eoscore::FitStatistics& s = r.statistics;
  const layout::Value values[] = {r.nRefined,   ws.count,     s.ru,
                                  s.rw,         s.chi2,       s.weightedChi2,
                                  s.sumSquares, s.weightedSumSquares, s.maxDelta};
  sayAndLog(ws,
            "(/,'  FITTING STATISTICS FOR ',I1,' PARAMETERS FITTED TO ',I3,' DATA:',/,/,"
            "'      Ru= ',F7.4,'%    Rw= ',F7.4,'%',/,"
            "'      CHI^2 (NON-WEIGHTED)= ',F7.4,'    CHI^2 (WEIGHTED)= ',F8.4,/,"
            "'      SUM(NON-W DIFFS^2)=',F10.5,'    SUM(W-DIFFS^2)=',F10.4,/,"
            "'      MAXIMUM DELTA-PRESSURE=',F6.3)",
            values);
}

// One matrix of the refined parameters: a heading whose first value is
// 'leading' when there is one, then the labels; one row per parameter.
void writeMatrix(Workspace& ws, const FitResult& r, std::string_view heading, std::string_view rowLayout,
                 const std::string* leading, const double (&matrix)[4][4]) {
  const int n = r.covariance.count;
  layout::Value head[5] = {"", "", "", "", ""};
  const int first = leading != nullptr ? 1 : 0;
  if (leading != nullptr) head[0] = layout::Value(*leading);
  for (int m = 0; m < n; ++m) head[first + m] = layout::Value(ws.paramNames[r.covariance.slots[m]]);
  sayAndLog(ws, heading, std::span<const layout::Value>(head, static_cast<std::size_t>(first + n)));
  for (int j = 0; j < n; ++j) {
    layout::Value row[5] = {ws.paramNames[r.covariance.slots[j]], 0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k) row[k + 1] = layout::Value(matrix[j][k]);
    sayAndLog(ws, rowLayout, std::span<const layout::Value>(row, static_cast<std::size_t>(n + 1)));
  }
}

void writeMatrices(Workspace& ws, const FitResult& r) {
  writeMatrix(ws, r, "(/,/,3X,'CORRELATION COEFFICIENTS (IN %)',/,'  VARIABLE',6(7X,A3))",
              "(6X,A3,':',6F10.2)", nullptr, r.correlationPercent);
  const std::string scaleText = r.rescaled ? "RESCALED       " : "NOT RESCALED   ";
  writeMatrix(ws, r, "(/,/,3X,'VARIANCE-COVARIANCE MATRIX ',A15,/,'  VARIABLE',6(7X,A3))",
              "(6X,A3,':',6F10.5)", &scaleText, r.covariance.matrix);
}

}  // namespace

void writeCycleTable(Workspace& ws, const eoscore::FitCycle& c) {
  toLog(ws, std::string("(/,'   RESULTS FROM CYCLE ',I2,/,") + kTableTitles, {c.cycle});
  std::ostream& log = logStream(ws);
  for (int k = 0; k < c.nShown; ++k) log << parameterLine(ws, c.model, cycleSlot(ws, c, k), k, true);
  toLog(ws, esdNote(c.rescaled));
}

void writeFitOutcome(Workspace& ws, const FitResult& r) {
  switch (r.status) {
    case eoscore::FitStatus::WeightFailed:
      reportWeightFailure(ws, r.weightFailure, r.failedPoint + 1);
      return;
    case eoscore::FitStatus::NotPositiveDefinite:
      say(ws, "(1X,'NEGATIVE SQUARE ROOT')");
      [[fallthrough]];
    case eoscore::FitStatus::ZeroDiagonal:
      say(ws, "(' ****ERROR FROM SUBROUTINE CHOLESKI ')");
      return;
    case eoscore::FitStatus::CycleLimit: {
      const char* warning = "(/,/,' ****WARNING****NO CONVERGENCE AFTER ',I2,' REFINEMENT CYCLES')";
      sayAndLog(ws, warning, {r.cycles});
      writeFinalReport(ws, r);
      return;
    }
    case eoscore::FitStatus::Converged:
      writeFinalReport(ws, r);
      return;
    case eoscore::FitStatus::InvalidData:
    case eoscore::FitStatus::Diverged:
    case eoscore::FitStatus::Interrupted:
      return;
  }
}

void writeFinalReport(Workspace& ws, const FitResult& r) {
  say(ws, std::string("(/,20X,'RESULTS AFTER FINAL REFINEMENT CYCLE',/,") + kTableTitles);
  for (int k = 0; k < r.nShown; ++k) *ws.console << parameterLine(ws, r.model, finalSlot(r, k), k, false);
  say(ws, esdNote(r.rescaled));
  pause(ws);
  writeResidualTable(ws, r);
  writeStatistics(ws, r);
  if (r.nRefined >= 2) writeMatrices(ws, r);
}

}  // namespace talvor
