// The parameter dialogue (INPUT, and the start of FIT and the calculation
// commands) and the display of the stored EoS.
#include <algorithm>
#include <string_view>

#include "commands.h"
#include "console.h"
#include "single_precision.h"

namespace talvor {
namespace {

constexpr std::string_view kTag = "INPUT-EOS> ";

// What the dialogue restores when the user leaves a loaded EoS at the type
// question: the model and the label of its first parameter.
struct SavedEos {
  eoscore::EosModel eos;
  std::string firstName;
};

bool asksOrder(int type) { return type == eoscore::kBirchMurnaghan || type == eoscore::kNaturalStrain; }

// The kind of the model (P-V or linear), asked again on a read error; each
// asking first copies the stored parameters into the values the prompts show.
// A linear model shows its first value as a cell edge and labels it ao.
void askKind(Workspace& ws) {
  for (;;) {
    for (int k = 0; k < 4; ++k) ws.shownValues[k] = slotValue(ws.eos, k);
    ws.eos.linear = 0;
    say(ws, "(/,A11,' INPUT 0 FOR P-V, 1 FOR P-a EOS:',$)", {kTag});
    if (ask(ws, "(I5)", {ws.eos.linear}) == 0) break;
  }
  if (ws.eos.linear == 1) {
    ws.paramNames[0] = eoscore::kLinearVolumeLabel;
    ws.shownValues[0] = cellEdge(ws.shownValues[0]);
  } else {
    ws.eos.linear = 0;
    ws.paramNames[0] = eoscore::kParameterLabels[0];
  }
}

// The EoS type; false when the user leaves with a type of 0 or less (an
// empty line), asked again above 4.
bool askType(Workspace& ws) {
  for (;;) {
    say(ws, "(/,A11,' INPUT EOS TYPE: 1=MURN 2=BIRCH-MURN, 3=VINET, ','4=NATURAL STRAIN :',$)", {kTag});
    if (ask(ws, "(I5)", {ws.eos.type}) != 0) continue;
    if (ws.eos.type <= 0) return false;
    if (ws.eos.type <= 4) return true;
  }
}

// The order, asked only for Birch-Murnaghan and Natural Strain; Murnaghan and
// Vinet keep order 3.
void askOrder(Workspace& ws) {
  ws.eos.order = 3;
  if (!asksOrder(ws.eos.type)) return;
  for (;;) {
    say(ws, "(/,A11,'INPUT ORDER OF EOS (2,3, OR 4):',$)", {kTag});
    if (ask(ws, "(I5)", {ws.eos.order}) != 0) continue;
    if (ws.eos.order >= 2 && ws.eos.order <= 4) return;
  }
}

// The value of one parameter; false on a read error. An empty line or 0 keeps
// the parameter; a linear model stores the cube of the typed cell edge.
bool askValue(Workspace& ws, int k) {
  say(ws, "(A10,'VALUE OF ',A3,' (',F10.3,'):',$)", {kTag, ws.paramNames[k], ws.shownValues[k]});
  double x = 0.0;
  if (ask(ws, "(F10.0)", {x}) != 0) {
    say(ws, "(10X,'*** Error on reading value, start again')");
    return false;
  }
  if (x == 0.0) return true;
  slotValue(ws.eos, k) = (k == 0 && ws.eos.linear == 1) ? (x * x) * x : x;
  return true;
}

// The free parameters of the order, from the first again after a read
// error, then the implied ones beyond the order.
void askValues(Workspace& ws) {
  bool complete = false;
  while (!complete) {
    say(ws, "(/,A11,'INPUT EOS PARAMETERS, <CR> FOR NO CHANGE:')", {kTag});
    complete = true;
    const int order = std::clamp(ws.eos.order, 0, 4);
    for (int k = 0; k < order && complete; ++k) complete = askValue(ws, k);
  }
  eoscore::applyImpliedValues(ws.eos);
}

// Shows the stored EoS (when one is loaded) and asks whether to change it;
// true for an answer that begins with y or Y.
bool wantsChange(Workspace& ws) {
  parameterDisplay(ws);
  say(ws, "(10X,'***Do you want to change these values?',$)");
  std::string answer = " ";
  ask(ws, "(A1)", {answer});
  return answer[0] == 'y' || answer[0] == 'Y';
}

void sayNotValid(Workspace& ws) {
  say(ws, "(10X,'***\tThe EOS parameter values are not valid!',/,10X,'    Please Re-input.',/)");
}

}  // namespace

void parameterDialogue(Workspace& ws) {
  const SavedEos saved{ws.eos, ws.paramNames[0]};
  bool enter = ws.eosLoaded != 1;
  bool askKindFirst = true;
  for (;;) {
    if (enter) {
      if (askKindFirst) askKind(ws);
      if (!askType(ws)) {
        // A loaded EoS stays loaded and usable: it is restored as it was.
        if (ws.eosLoaded == 1) {
          ws.eos = saved.eos;
          ws.paramNames[0] = saved.firstName;
        }
        return;
      }
      askOrder(ws);
      askValues(ws);
    }
    enter = true;
    askKindFirst = true;
    if (wantsChange(ws)) continue;
    ws.eosLoaded = 0;
    if (eoscore::parametersValid(ws.eos)) {
      ws.eosLoaded = 1;
      return;
    }
    sayNotValid(ws);
    askKindFirst = false;
  }
}

void parameterDisplay(Workspace& ws) {
  if (ws.eosLoaded != 1) return;
  const eoscore::EosModel& eos = ws.eos;
  double values[4] = {eos.Vo, eos.Ko, eos.Kp, eos.Kpp};
  if (eos.linear == 1) values[0] = cellEdge(values[0]);
  say(ws, "(/,10X,' CURRENT EOS TYPE IS ',A20)", {typeName(eos.type)});
  if (asksOrder(eos.type)) say(ws, "(31X,'OF ORDER ',I1)", {eos.order});
  if (eos.linear == 1) say(ws, "(31X,'FOR LINEAR DATA')");
  say(ws, "(/,10X,'PARAMETER VALUES ARE:')");
  const int order = std::clamp(eos.order, 0, 4);
  for (int k = 0; k < order; ++k) say(ws, "(10X,'VALUE OF ',A3,F12.5)", {ws.paramNames[k], values[k]});
  if (!asksOrder(eos.type)) return;
  for (int k = order; k < 4; ++k) {
    say(ws, "(10X,'VALUE OF ',A3,F12.5,' [IMPLIED VALUE]')", {ws.paramNames[k], values[k]});
  }
}

}  // namespace talvor
