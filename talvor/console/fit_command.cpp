// FIT: preconditions, the fit passes with their refine and weighting
// questions, the set-up lines in the log, the fit by the engine with its
// report, and the UPDATE and FURTHER answers.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>

#include "commands.h"
#include "console.h"
#include "fit_command.h"
#include "fit_report.h"
#include "single_precision.h"
#include "weighting_choice.h"

namespace talvor {
namespace {

constexpr std::string_view kTag = "  FITTING> ";

// Units of the four parameter slots, 45 characters each, blank-filled.
std::string unitText(int k) {
  static const char* const texts[4] = {"ZERO PRESSURE VOLUME: UNITS AS VOLUME DATA",
                                       "BULK MODULUS: SAME UNITS AS PRESSURE DATA", "KPRIME: DIMENSIONLESS",
                                       "KPP: INVERSE PRESSURE UNITS"};
  std::string text = texts[k];
  text.resize(45, ' ');
  return text;
}

int freeParameters(const Workspace& ws) { return std::clamp(ws.eos.order, 0, 4); }

// The first character of an (A1) answer to a question.
char answerTo(Workspace& ws, std::string_view question, std::initializer_list<layout::Value> values) {
  say(ws, question, values);
  std::string answer = " ";
  ask(ws, "(A1)", {answer});
  return answer[0];
}

// A log file is opened if need be; false without data.
bool readyToFit(Workspace& ws) {
  if (ws.logOpen != 1) {
    say(ws, "(/,A11,' YOU MUST OPEN A LOG FILE FOR LEAST-SQUARES')", {kTag});
    logDialogue(ws);
  }
  if (ws.dataLoaded == 1) return true;
  say(ws, "(/,A11,' THERE ARE NO DATA LOADED - USE \"READ\"')", {kTag});
  return false;
}

// y or n for each free parameter; other answers ask again. Slots beyond the
// order are never refined.
void askRefined(Workspace& ws) {
  say(ws, "(/,A11,' SET REFINED PARAMETERS: ')", {kTag});
  const int order = freeParameters(ws);
  for (int k = 0; k < order; ++k) {
    for (;;) {
      const char c = answerTo(ws, "(11X,'REFINE ',A3,' (y/n)?',$)", {ws.paramNames[k]});
      if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
        ws.refine[k] = (c == 'y' || c == 'Y') ? 1 : 0;
        break;
      }
    }
  }
  for (int k = order; k < 4; ++k) ws.refine[k] = 0;
}

// Type, kind of data, weighting and initial values in the log.
void writeSetUp(Workspace& ws) {
  toLog(ws, "(/,/,5X,A30)", {typeName(ws.eos.type)});
  if (ws.eos.linear == 1) toLog(ws, "(5X,'FITTED TO LINEAR DATA ')");
  static const char* const sentences[4] = {
      "('    EQUATION FITTED WITH UNIT WEIGHTS FOR ALL DATA')",
      "('    EQUATION FITTED WITH WEIGHTS = 1/SIG(P)**2')",
      "('    EQUATION FITTED WITH WEIGHTS DERIVED FROM SIG(V)')",
      "(' EQUATION FITTED WITH WEIGHTS FROM SIG(P) AND SIG(V)')"};
  if (ws.weightScheme >= 1 && ws.weightScheme <= 4) toLog(ws, sentences[ws.weightScheme - 1]);
  const int order = freeParameters(ws);
  std::string units[4];
  for (int k = 0; k < order; ++k) units[k] = unitText(k);
  double values[4] = {ws.eos.Vo, ws.eos.Ko, ws.eos.Kp, ws.eos.Kpp};
  // A linear model shows its cell edge; the stored Vo stays the volume.
  if (ws.eos.linear == 1) values[0] = cellEdge(ws.eos.Vo);
  layout::Value items[12] = {"", "", "", "", "", "", "", "", "", "", "", ""};
  for (int k = 0; k < order; ++k) {
    items[3 * k] = layout::Value(ws.paramNames[k]);
    items[3 * k + 1] = layout::Value(values[k]);
    items[3 * k + 2] = layout::Value(units[k]);
  }
  toLog(ws, "(/,/,10X,'INITIAL VALUES OF PARAMETERS:',/,/,6(10X,A3,F10.4,5X,A45,/),/)",
        std::span<const layout::Value>(items, static_cast<std::size_t>(3 * order)));
}

// The log's table of each cycle, as the engine completes it.
class CycleTables final : public eoscore::FitCallback {
 public:
  explicit CycleTables(Workspace& ws) : ws_(ws) {}
  void onCycle(const eoscore::FitCycle& cycle) override { writeCycleTable(ws_, cycle); }

 private:
  Workspace& ws_;
};

}  // namespace

eoscore::FitResult fitStoredModel(Workspace& ws) {
  eoscore::FitOptions options;
  for (int k = 0; k < 4; ++k) options.refine[k] = ws.refine[k];
  options.weighting = static_cast<eoscore::Weighting>(ws.weightScheme);
  const std::size_t n = static_cast<std::size_t>(ws.count);
  const eoscore::FitData data{{ws.P, n}, {ws.V, n}, {ws.sigP, n}, {ws.sigV, n}};
  CycleTables tables(ws);
  eoscore::FitResult fit = eoscore::fitEos(ws.eos, options, data, &tables);
  ws.eos = fit.model;
  std::copy(fit.Pcalc.begin(), fit.Pcalc.end(), ws.Pcalc);
  std::copy(fit.weight.begin(), fit.weight.end(), ws.weight);
  return fit;
}

namespace {

// One fit pass: the parameter dialogue, the refine and weighting questions,
// the set-up in the log, the fit with its report, and the UPDATE question.
// The pass goes on with whatever model the parameter dialogue left, also
// when the user left it at the type question with no EoS loaded: the fit
// then runs on the model as it stands, and its values that are not numbers
// print as the layouts print them.
void fitPass(Workspace& ws) {
  parameterDialogue(ws);
  double saved[4];
  for (int k = 0; k < 4; ++k) saved[k] = slotValue(ws.eos, k);
  askRefined(ws);
  weightingChoice(ws);
  writeSetUp(ws);
  writeFitOutcome(ws, fitStoredModel(ws));
  const char c = answerTo(ws, "(/,/,A11,' UPDATE EOS PARAMETERS (Y/N)? ',$)", {kTag});
  if (c == 'N' || c == 'n') {
    for (int k = 0; k < 4; ++k) slotValue(ws.eos, k) = saved[k];
  }
}

}  // namespace

void fitCommand(Workspace& ws) {
  if (!readyToFit(ws)) return;
  say(ws, "(/,A11,' THERE ARE ',I3,' DATA LOADED FROM FILE ',A30)", {kTag, ws.count, ws.dataFileName});
  toLog(ws,
        "(/,/,/,80('*'),/,/,20X,'OUTPUT FROM LEAST-SQUARES',' PORTION OF TALVOR',/,/,"
        "'     P-V DATA FROM FILE: ',A30)",
        {ws.dataFileName});
  for (;;) {
    fitPass(ws);
    const char c = answerTo(ws, "(/,50X,' FURTHER CALCULATIONS (Y/N)? ',$)", {});
    if (c != 'Y' && c != 'y') return;
  }
}

}  // namespace talvor
