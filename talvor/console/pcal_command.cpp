// PCAL: the pressure of the stored EoS at typed volumes or cell edges.
#include <eoscore/eoscore.h>

#include "commands.h"
#include "console.h"
#include "single_precision.h"

namespace talvor {

void pcalCommand(Workspace& ws) {
  parameterDialogue(ws);
  const char* tag = "GETPRESS>  ";
  const bool linear = ws.eos.linear == 1;
  const char* label = linear ? "CELL EDGE" : "VOLUME   ";
  for (;;) {
    double value = 0.0;
    do {
      say(ws, "(/,A11,' INPUT ',A9,' (<cr> TO EXIT) :',$)", {tag, label});
    } while (ask(ws, "(F10.0)", {value}) != 0);
    // An empty line reads as 0 and ends the command, as do negative values.
    if (value < kExitBelowThousandth) return;
    const double volume = linear ? cubeOf(value) : value;
    const double pressure = eoscore::pressureAtVolume(ws.eos, volume);
    say(ws, "(/,10X,'   PRESSURE AT ',A9,'= ',F10.5,' IS ',F7.3,/)", {label, value, pressure});
  }
}

}  // namespace talvor
