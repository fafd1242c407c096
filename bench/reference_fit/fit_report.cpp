// The fit report as it was before the engine moved into eoscore, printing
// through the layout engine's old path: cycle tables, the no-convergence
// warning and the final report with residuals, statistics and matrices.
#include "fit_report.h"

#include <cmath>
#include <span>
#include <string>

#include <eoscore/eoscore.h>
#include <layout/layout.h>

#include "console.h"
#include "layout_reference/layout_reference.h"
#include "reference_console.h"
#include "single_precision.h"

namespace talvor::reference {
namespace {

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

// Console first, then the log.
void toBoth(Workspace& ws, std::string_view layoutText, std::span<const layout::Value> values) {
  reference::say(ws, layoutText, values);
  reference::toLog(ws, layoutText, values);
}

struct ShownSlot {
  double value, shift, esd, ratio;
};

// The values a parameter line shows. The first slot of a linear model is a
// cell edge: its shift is the change of edge that the cycle's volume shift
// made, and its ratio that change over the edge's ESD (0 when not refined).
ShownSlot shownSlot(const Workspace& ws, const FitWork& fw, int k) {
  ShownSlot s{slotValue(ws.eos, k), fw.slotShift[k], fw.slotEsd[k], fw.slotRatio[k]};
  if (k != 0 || ws.eos.linear != 1) return s;
  eoscore::convertLinearValue(ws.eos.Vo, fw.slotEsd[0], false, s.value, s.esd);
  s.shift = cellEdge(ws.eos.Vo) - cellEdge(ws.eos.Vo - fw.slotShift[0]);
  s.ratio = ws.refine[0] == 1 ? s.shift / s.esd : 0.0;
  return s;
}

std::string parameterLine(const Workspace& ws, const FitWork& fw, int k, bool tooLargeAllowed) {
  const ShownSlot s = shownSlot(ws, fw, k);
  const std::string& label = ws.paramNames[k];
  if (tooLargeAllowed && fw.slotEsd[k] > kLargestShownEsd) {
    const layout::Value values[] = {label, ws.refine[k], s.value, s.shift, s.ratio};
    return layout_reference::format(kTooLargeLine, values);
  }
  const layout::Value values[] = {label, ws.refine[k], s.value, s.shift, s.esd, s.ratio};
  return layout_reference::format(kPlainLine, values);
}

const char* esdNote(const Workspace& ws, const FitWork& fw) {
  const bool rescaled = ws.weightScheme == 1 || fw.weightedChi2 > 1.0;
  return rescaled ? "(5X,'( ESD''S RESCALED BY W-CHI^2)')" : "(5X,'(ESD''S NOT RESCALED)')";
}

void pause(Workspace& ws) {
  reference::say(ws, "(/,50X,' INPUT <CR> TO CONTINUE',$)");
  int unused = 0;
  ask(ws, "(Q)", {unused});
}

}  // namespace

void writeCycleHeading(Workspace& ws, const FitWork& fw) {
  reference::toLog(ws, std::string("(/,'   RESULTS FROM CYCLE ',I2,/,") + kTableTitles, {fw.cycle});
}

void writeCycleLines(Workspace& ws, const FitWork& fw) {
  for (int k = 0; k < fw.nShown; ++k) logStream(ws) << parameterLine(ws, fw, k, true);
  reference::toLog(ws, esdNote(ws, fw));
}

void reportNoConvergence(Workspace& ws) {
  const char* warning = "(/,/,' ****WARNING****NO CONVERGENCE AFTER ',I2,' REFINEMENT CYCLES')";
  reference::say(ws, warning, {kMaxCycles});
  reference::toLog(ws, warning, {kMaxCycles});
}

namespace {

// One point of the residual table: the console shows a cell edge for a
// linear model, the log always the volume.
void writeResidualLine(Workspace& ws, int i) {
  const double delP = ws.P[i] - ws.Pcalc[i];
  double w = ws.weight[i];
  const char* layoutText = "(2X,F10.4,3F12.4,F14.2)";
  // A NaN weight is not below the limit either.
  if (!(w < kMillionWeight)) {
    w = w / 1.0e6;
    layoutText = "(2X,F10.4,3F12.4,F14.2,'x10^6')";
  }
  double shown = ws.V[i];
  if (ws.eos.linear == 1) {
    double unusedEsd = 0.0;
    eoscore::convertLinearValue(ws.V[i], 0.0, false, shown, unusedEsd);
  }
  reference::say(ws, layoutText, {shown, ws.P[i], ws.Pcalc[i], delP, w});
  reference::toLog(ws, layoutText, {ws.V[i], ws.P[i], ws.Pcalc[i], delP, w});
}

void writeResidualTable(Workspace& ws) {
  const char* volumeHeading = "(/,7X,'Vobs',8X,'Pobs',8X,'Pcalc',7X,'delP',10X,'WT')";
  const char* edgeHeading = "(/,7X,'Aobs',8X,'Pobs',8X,'Pcalc',7X,'delP',10X,'WT')";
  reference::say(ws, ws.eos.linear == 1 ? edgeHeading : volumeHeading);
  reference::toLog(ws, volumeHeading);
  int sincePause = 0;
  for (int i = 0; i < ws.count; ++i) {
    writeResidualLine(ws, i);
    if (++sincePause == kPointsPerPause) {
      pause(ws);
      sincePause = 0;
    }
  }
  pause(ws);
}

struct FitStatistics {
  double ru, rw, chi2, weightedChi2, sumSquares, weightedSumSquares, maxDelta;
};

// Statistics of the residuals of the last cycle. The maximum delta-pressure
// keeps its sign; among equal magnitudes the first point wins, and a NaN
// residual never does.
FitStatistics statistics(const Workspace& ws, const FitWork& fw) {
  double sumAbs = 0.0, sumAbsP = 0.0, sumSq = 0.0, sumWSq = 0.0, sumWP = 0.0, maxDelta = 0.0;
  for (int i = 0; i < ws.count; ++i) {
    const double delP = ws.P[i] - ws.Pcalc[i];
    sumAbs += std::fabs(delP);
    sumAbsP += std::fabs(ws.P[i]);
    sumSq += delP * delP;
    sumWSq += ws.weight[i] * (delP * delP);
    sumWP += ws.weight[i] * (ws.P[i] * ws.P[i]);
    if (std::fabs(delP) > std::fabs(maxDelta)) maxDelta = delP;
  }
  const double freedom = static_cast<double>(ws.count - fw.nRefined);
  return {100.0 * sumAbs / sumAbsP, 100.0 * std::sqrt(sumWSq / sumWP), sumSq / freedom,
          sumWSq / freedom, sumSq, sumWSq, maxDelta};
}

void writeStatistics(Workspace& ws, const FitWork& fw, const FitStatistics& s) {
  const layout::Value values[] = {fw.nRefined,    ws.count,     s.ru,
                                  s.rw,           s.chi2,       s.weightedChi2,
                                  s.sumSquares,   s.weightedSumSquares, s.maxDelta};
  toBoth(ws,
         "(/,'  FITTING STATISTICS FOR ',I1,' PARAMETERS FITTED TO ',I3,' DATA:',/,/,"
         "'      Ru= ',F7.4,'%    Rw= ',F7.4,'%',/,"
         "'      CHI^2 (NON-WEIGHTED)= ',F7.4,'    CHI^2 (WEIGHTED)= ',F8.4,/,"
         "'      SUM(NON-W DIFFS^2)=',F10.5,'    SUM(W-DIFFS^2)=',F10.4,/,"
         "'      MAXIMUM DELTA-PRESSURE=',F6.3)",
         values);
}

// One matrix: a heading whose first values are 'leading', then one row per
// refined parameter with scale * element(j, k), or the correlation.
void writeMatrix(Workspace& ws, const FitWork& fw, std::string_view heading, std::string_view rowLayout,
                 const std::string* leading, double scale, bool correlation) {
  const int n = fw.nRefined;
  const std::string* labels[4] = {};
  for (int k = 0, m = 0; k < 4; ++k) {
    if (ws.refine[k] == 1 && m < n) labels[m++] = &ws.paramNames[k];
  }
  layout::Value head[5] = {"", "", "", "", ""};
  const int first = leading != nullptr ? 1 : 0;
  if (leading != nullptr) head[0] = layout::Value(*leading);
  for (int m = 0; m < n; ++m) head[first + m] = layout::Value(*labels[m]);
  toBoth(ws, heading, std::span<const layout::Value>(head, static_cast<std::size_t>(first + n)));
  const auto& c = fw.normal;
  for (int j = 0; j < n; ++j) {
    layout::Value row[5] = {*labels[j], 0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k) {
      const double element = correlation
                                 ? 100.0 * c[j][k] / (std::sqrt(c[j][j]) * std::sqrt(c[k][k]))
                                 : scale * c[j][k];
      row[k + 1] = layout::Value(element);
    }
    toBoth(ws, rowLayout, std::span<const layout::Value>(row, static_cast<std::size_t>(n + 1)));
  }
}

void writeMatrices(Workspace& ws, const FitWork& fw, double weightedChi2) {
  writeMatrix(ws, fw, "(/,/,3X,'CORRELATION COEFFICIENTS (IN %)',/,'  VARIABLE',6(7X,A3))",
              "(6X,A3,':',6F10.2)", nullptr, 1.0, true);
  const bool rescaled = ws.weightScheme == 1 || weightedChi2 > 1.0;
  const std::string scaleText = rescaled ? "RESCALED       " : "NOT RESCALED   ";
  writeMatrix(ws, fw, "(/,/,3X,'VARIANCE-COVARIANCE MATRIX ',A15,/,'  VARIABLE',6(7X,A3))",
              "(6X,A3,':',6F10.5)", &scaleText, rescaled ? weightedChi2 : 1.0, false);
}

}  // namespace

void writeFinalReport(Workspace& ws, const FitWork& fw) {
  reference::say(ws, std::string("(/,20X,'RESULTS AFTER FINAL REFINEMENT CYCLE',/,") + kTableTitles);
  for (int k = 0; k < fw.nShown; ++k) *ws.console << parameterLine(ws, fw, k, false);
  reference::say(ws, esdNote(ws, fw));
  pause(ws);
  writeResidualTable(ws);
  const FitStatistics s = statistics(ws, fw);
  writeStatistics(ws, fw, s);
  if (fw.nRefined >= 2) writeMatrices(ws, fw, s.weightedChi2);
}

}  // namespace talvor::reference
