// FCAL: finite strain f and normalised pressure F, from the stored EoS or
// from typed pressure-volume pairs. Volumes stay volumes in either mode.
#include <limits>
#include <string>

#include <eoscore/eoscore.h>

#include "commands.h"
#include "console.h"
#include "single_precision.h"
#include "value_answer.h"

namespace talvor {
namespace {

constexpr const char* kTag = "   FFCAL>  ";
constexpr const char* kTypeQuestion =
    "(/,A11,' INPUT EOS TYPE: 1=MURN 2=BIRCH-MURN, 3=VINET, ','4=NATURAL STRAIN :',$)";

struct Strain {
  double f;
  double F;
};

// f and F of a state; NaN for a type that defines neither (Murnaghan, or a
// number outside 1-4), which the library leaves unwritten.
Strain strainOf(int type, double y, double pressure) {
  Strain s{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  eoscore::strainAndNormalisedPressure(type, y, pressure, s.f, s.F);
  return s;
}

void printStateAtPressure(Workspace& ws, double pressure, double volume, double y, Strain s) {
  say(ws, "(/,11X,'AT P = ',F8.4,' VOL = ',F10.5,' V/Vo = ',F8.5,/,11X,'   f = ',F8.6,' F = ',F8.3)",
      {pressure, volume, y, s.f, s.F});
}

char askChoice(Workspace& ws, const char* question) {
  std::string choice = blanks(1);
  say(ws, question, {kTag});
  ask(ws, "(A1)", {choice});
  return choice[0];
}

// The EoS type of PV mode; 0 or less means leave the command.
int askType(Workspace& ws) {
  for (;;) {
    int type = 0;
    say(ws, kTypeQuestion, {kTag});
    if (ask(ws, "(I5)", {type}) != 0) continue;
    if (type <= 4) return type;
  }
}

double askVo(Workspace& ws) {
  double vo = 0.0;
  do {
    say(ws, "(/,A11,'INPUT Vo :',$)", {kTag});
  } while (ask(ws, "(F10.0)", {vo}) != 0);
  return vo;
}

// PV mode: typed pairs against a typed Vo and type. A pair that cannot be
// read leads back to the Vo question.
void pvMode(Workspace& ws) {
  const int type = askType(ws);
  if (type <= 0) return;
  for (;;) {
    const double vo = askVo(ws);
    if (vo < kExitBelowThousandth) return;
    for (;;) {
      double pressure = 0.0;
      double volume = 0.0;
      say(ws, "(/,A11,' INPUT P AND V (0,0 TO EXIT):',$)", {kTag});
      if (ask(ws, "(2F10.0)", {pressure, volume}) != 0) break;
      if (volume < kTenThousandth) return;
      const double y = volume / vo;
      printStateAtPressure(ws, pressure, volume, y, strainOf(type, y, pressure));
    }
  }
}

// EOS mode, a typed volume: the pressure comes from the EoS and is not shown.
void strainAtVolume(Workspace& ws) {
  const ValueAnswer answer =
      askValueQuestion(ws, "(/,A11,' INPUT VOLUME (<cr> TO EXIT) :',$)", {kTag});
  if (answer.blank) return;
  const double volume = answer.value;
  const double pressure = eoscore::pressureAtVolume(ws.eos, volume);
  const double y = volume / ws.eos.Vo;
  const Strain s = strainOf(ws.eos.type, y, pressure);
  say(ws, "(/,11X,'AT V = ',F10.5,' V/Vo = ',F8.5,/,11X,'   f = ',F8.6,' F = ',F8.3)",
      {volume, y, s.f, s.F});
}

// EOS mode, a typed pressure: the volume comes from the EoS; a pressure
// that no volume has is said so.
void strainAtPressure(Workspace& ws) {
  double pressure = 0.0, volume = 0.0;
  if (!askPressureWithVolume(ws, kTag, pressure, volume)) return;
  const double y = volume / ws.eos.Vo;
  printStateAtPressure(ws, pressure, volume, y, strainOf(ws.eos.type, y, pressure));
}

void eosMode(Workspace& ws) {
  parameterDialogue(ws);
  for (;;) {
    switch (askChoice(ws, "(/,A11,' CALCULATION FROM P OR V (X TO eXit)? ',$)")) {
      case 'V': case 'v': strainAtVolume(ws); break;
      case 'P': case 'p': strainAtPressure(ws); break;
      case 'X': case 'x': return;
      default: break;
    }
  }
}

}  // namespace

void fcalCommand(Workspace& ws) {
  // A stored Murnaghan EoS has no strain: leave at once, without a word.
  if (ws.eos.type == eoscore::kMurnaghan) return;
  for (;;) {
    // Only the first character of the line counts: EOS chooses E, PV chooses P.
    switch (askChoice(ws, "(/,A11,' USE EOS OR INPUT P & V (EOS, PV, X)? ',$)")) {
      case 'E': case 'e': eosMode(ws); return;
      case 'P': case 'p': pvMode(ws); return;
      case 'X': case 'x': return;
      default: break;
    }
  }
}

}  // namespace talvor
