// tesmira-replay: the calculator driven by user actions typed on standard
// input, showing its fields on standard output.
#include <unistd.h>

#include <iostream>

#include "replay.h"

int main() {
  std::ios::sync_with_stdio(false);
  return tesmira::runReplayProgram(std::cin, STDOUT_FILENO, std::cerr);
}
