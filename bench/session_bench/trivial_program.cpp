// A trivial C++ program, the measure of start-up cost: it starts, touches the
// standard streams as any C++ program that writes does, and ends. Linked the
// default way, with the shared C and C++ runtimes.
#include <iostream>

int main() {
  std::cout.flush();
  return 0;
}
