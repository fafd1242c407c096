// PARAM: show the stored EoS, or say that none is loaded.
#include "commands.h"
#include "console.h"

namespace talvor {

void paramCommand(Workspace& ws) {
  if (ws.eosLoaded != 1) {
    say(ws, "(/,11X,'***No EoS parameters are loaded - use INPUT')");
    return;
  }
  parameterDisplay(ws);
}

}  // namespace talvor
