// talvor: the interactive console program for equations of state.
#include <iostream>

#include "command_loop.h"

int main() {
  static talvor::Workspace ws;
  ws.keyboard = &std::cin;
  ws.console = &std::cout;
  ws.errors = &std::cerr;
  talvor::runProgram(ws);
}
