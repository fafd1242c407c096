// talvor: with no arguments the interactive console session; otherwise the
// subcommands (talvor fit, talvor eval), --help and --version.
#include <iostream>

#include "batch.h"
#include "command_loop.h"

int main(int argc, char** argv) {
  const int status = talvor::batch::runBatch(argc, argv, std::cout, std::cerr);
  if (status >= 0) return status;
  static talvor::Workspace ws;
  ws.keyboard = &std::cin;
  ws.console = &std::cout;
  ws.errors = &std::cerr;
  talvor::runProgram(ws);
}
