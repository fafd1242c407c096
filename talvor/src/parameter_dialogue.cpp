// Placeholder until the parameter dialogue is built.
#include "commands.h"

namespace talvor {

void parameterDialogue(Workspace&) {}
void parameterDisplay(Workspace&) {}

}  // namespace talvor
