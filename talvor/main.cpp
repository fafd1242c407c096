// talvor: with no arguments the interactive console session; otherwise the
// subcommands (talvor fit, talvor eval), --help and --version.
#include <csignal>
#include <iostream>
#include <new>

#include "batch.h"
#include "command_loop.h"

int main(int argc, char** argv) {
  // Under a file-size limit a write past it then fails with EFBIG, and the
  // program's own error paths say so and remove what is partial, where the
  // signal's default would end the process in the middle of a file.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const int status = talvor::batch::runBatch(argc, argv, std::cout, std::cerr);
    if (status >= 0) return status;
    static talvor::Workspace ws;
    ws.keyboard = &std::cin;
    ws.console = &std::cout;
    ws.errors = &std::cerr;
    talvor::runProgram(ws);
  } catch (const std::bad_alloc&) {
    // Whatever ran out of memory without saying it in its own words.
    std::cerr << "talvor: not enough memory" << std::endl;
    return 1;
  }
}
