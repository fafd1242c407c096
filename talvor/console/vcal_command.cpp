// VCAL: the volume (or cell edge) of the stored EoS at typed pressures.
#include <eoscore/eoscore.h>
#include <eoscore/volume_search.h>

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
    // A pressure that no volume has is said so, in place of the result.
    double volume = 0.0;
    const bool found = eoscore::findVolumeAtPressure(ws.eos, pressure, volume);
    const bool linear = ws.eos.linear == 1;
    if (!found && linear) {
      say(ws, "(/,10X,'   NO CELL EDGE FOUND AT P = ',F6.2,/)", {pressure});
    } else if (!found) {
      say(ws, "(/,10X,'   NO VOLUME FOUND AT P = ',F6.2,/)", {pressure});
    } else if (linear) {
      say(ws, "(/,10X,'   CELL EDGE AT P = ',F6.2,' IS ',F10.5,/)", {pressure, cellEdge(volume)});
    } else {
      say(ws, "(/,10X,'   VOLUME AT P = ',F6.2,' IS ',F10.5,/)", {pressure, volume});
    }
  }
}

}  // namespace talvor
