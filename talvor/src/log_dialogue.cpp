// Placeholder until the LOG dialogue is built.
#include "commands.h"

namespace talvor {

void logDialogue(Workspace&) {}

}  // namespace talvor
