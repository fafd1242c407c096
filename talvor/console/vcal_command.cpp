// VCAL: the volume (or cell edge) of the stored EoS at typed pressures.
#include <eoscore/eoscore.h>

#include "commands.h"
#include "console.h"
#include "single_precision.h"

namespace talvor {

void vcalCommand(Workspace& ws) {
  parameterDialogue(ws);
  const char* tag = "   EOSCAL> ";
  for (;;) {
    double pressure = 0.0;
    do {
      say(ws, "(/,A11,' INPUT PRESSURE (<cr> TO EXIT): ',$)", {tag});
    } while (ask(ws, "(F10.0)", {pressure}) != 0);
    // Zero, an empty line and negative pressures end the command: the
    // volume at pressure 0 is never asked for.
    if (pressure < kExitBelowThousandth) return;
    const double volume = eoscore::volumeAtPressure(ws.eos, pressure);
    if (ws.eos.linear == 1) {
      say(ws, "(/,10X,'   CELL EDGE AT P = ',F6.2,' IS ',F10.5,/)", {pressure, cellEdge(volume)});
    } else {
      say(ws, "(/,10X,'   VOLUME AT P = ',F6.2,' IS ',F10.5,/)", {pressure, volume});
    }
  }
}

}  // namespace talvor
