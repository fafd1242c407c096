// VDP: the integral of V dP from zero to typed pressures, with the Murnaghan
// closed form of the same Vo, Ko and Kp beside it.
#include <eoscore/eoscore.h>
#include <eoscore/volume_search.h>

#include "commands.h"
#include "console.h"
#include "single_precision.h"

namespace talvor {

void vdpCommand(Workspace& ws) {
  if (ws.eos.linear != 0) {
    say(ws, "(11X,'*** Integral not valid for linear EoS',/)");
    return;
  }
  parameterDialogue(ws);
  const char* tag = "      VDP> ";
  // Every integral of the command searches volumes of the same model.
  eoscore::VolumeSearchCache cache;
  for (;;) {
    double pressure = 0.0;
    do {
      say(ws, "(/,A11,' INPUT PRESSURE (0 TO EXIT): ',$)", {tag});
    } while (ask(ws, "(F10.0)", {pressure}) != 0);
    if (pressure < kExitBelowThousandth) return;
    int stages = 0;
    const double integral = eoscore::volumeIntegral(ws.eos, pressure, stages, cache);
    const double murnaghan = eoscore::murnaghanVolumeIntegral(ws.eos, pressure);
    say(ws,
        "(/,11X,'INTEGRAL TO P = ',F6.2,' IS: ',F10.5,' WITH ',I2,' ITERATIONS',/,"
        "11X,'FOR ORDER ',I1,' ',A20,/,11X,'(MURNAGHAN ANALYTIC:       ',F10.5,')',/)",
        {pressure, integral, stages, ws.eos.order, typeName(ws.eos.type), murnaghan});
  }
}

}  // namespace talvor
