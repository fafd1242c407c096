// KCAL: the bulk modulus K and its pressure derivative K' of the stored EoS
// at typed volumes (or cell edges) and pressures.
#include <string>

#include <eoscore/eoscore.h>

#include "commands.h"
#include "console.h"
#include "single_precision.h"
#include "value_answer.h"

namespace talvor {
namespace {

constexpr const char* kTag = "    KCAL>  ";

// K and K' at a typed volume or cell edge. An empty answer goes back to the
// choice question without a calculation; a typed 0 is calculated.
void modulusAtVolume(Workspace& ws, const char* label) {
  const ValueAnswer answer =
      askValueQuestion(ws, "(/,A11,' INPUT ',A9,' (<cr> TO EXIT) :',$)", {kTag, label});
  if (answer.blank) return;
  const double volume = ws.eos.linear == 1 ? cubeOf(answer.value) : answer.value;
  const double k = eoscore::bulkModulusAtVolume(ws.eos, volume);
  const double kp = eoscore::bulkModulusDerivativeAtVolume(ws.eos, volume);
  say(ws, "(/,11X,'AT V = ',F10.5,' K = ',F8.3,' KP = ',F8.3)", {volume, k, kp});
}

// K and K' at a typed pressure, with the volume (or cell edge) there; a
// pressure that no volume has is said so.
void modulusAtPressure(Workspace& ws) {
  double pressure = 0.0, volume = 0.0;
  if (!askPressureWithVolume(ws, kTag, pressure, volume)) return;
  const double k = eoscore::bulkModulusAtVolume(ws.eos, volume);
  const double kp = eoscore::bulkModulusDerivativeAtVolume(ws.eos, volume);
  if (ws.eos.linear == 1) volume = cellEdge(volume);
  say(ws, "(/,11X,'AT P = ',F8.4,' VOL = ',F10.5,' K = ',F8.3,' KP = ',F8.3)",
      {pressure, volume, k, kp});
}

}  // namespace

void kcalCommand(Workspace& ws) {
  parameterDialogue(ws);
  const char* label = ws.eos.linear == 1 ? "CELL EDGE" : "VOLUME   ";
  for (;;) {
    std::string choice = blanks(1);
    say(ws, "(/,A11,' CALCULATION FROM P OR V (X TO eXit)? ',$)", {kTag});
    ask(ws, "(A1)", {choice});
    // Only the first character of the line counts: VOLUME chooses V.
    switch (choice[0]) {
      case 'V': case 'v': modulusAtVolume(ws, label); break;
      case 'P': case 'p': modulusAtPressure(ws); break;
      case 'X': case 'x': return;
      default: break;
    }
  }
}

}  // namespace talvor
