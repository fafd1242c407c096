// LOG: open the log file (closing the one open before).
#include "commands.h"

namespace talvor {

void logCommand(Workspace& ws) { logDialogue(ws); }

}  // namespace talvor
