// Placeholder until the command is built: returns to the prompt doing nothing.
#include "commands.h"

namespace talvor {

void vdpCommand(Workspace&) {}

}  // namespace talvor
