// INPUT: enter, show, change and validate the stored EoS.
#include "commands.h"

namespace talvor {

void inputCommand(Workspace& ws) { parameterDialogue(ws); }

}  // namespace talvor
