// Start-up, the banner and the command loop of talvor.
#pragma once

#include "workspace.h"

namespace talvor {

// Prints the banner and runs the command loop until EXIT or the end of input.
[[noreturn]] void runProgram(Workspace& ws);

// The command number (1 to 19) of a six-character command buffer, or 0.
int commandNumber(const std::string& buffer);

}  // namespace talvor
