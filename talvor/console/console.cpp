// Console and log output, keyboard reads, and the end of the session.
#include "console.h"

#include <cstdlib>
#include <iostream>

namespace talvor {
namespace {

[[noreturn]] void exitProcess(int status) { std::exit(status); }

SessionEnd sessionEnd = nullptr;

[[noreturn]] void finish(Workspace& ws) {
  ws.console->flush();
  if (ws.logFile.is_open()) ws.logFile.close();
  ws.errors->flush();
  if (sessionEnd != nullptr) sessionEnd(0);
  exitProcess(0);
}

}  // namespace

void setSessionEnd(SessionEnd end) { sessionEnd = end; }

void say(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  layout::write(*ws.console, layout, values);
}

void say(Workspace& ws, std::string_view layout, std::span<const layout::Value> values) {
  layout::write(*ws.console, layout, values);
}

std::ostream& logStream(Workspace& ws) {
  if (ws.logUnit == 10 && ws.logFile.is_open()) return ws.logFile;
  return *ws.errors;
}

void toLog(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  layout::write(logStream(ws), layout, values);
}

void toLog(Workspace& ws, std::string_view layout, std::span<const layout::Value> values) {
  layout::write(logStream(ws), layout, values);
}

std::string askLine(Workspace& ws) {
  ws.console->flush();
  std::string line;
  if (!layout::readLine(*ws.keyboard, line)) endSession(ws);
  return line;
}

int ask(Workspace& ws, std::string_view layout, std::initializer_list<layout::Target> targets) {
  return layout::parse(askLine(ws), layout, targets);
}

int askFreeInteger(Workspace& ws, int& value) {
  ws.console->flush();
  const int status = layout::readFreeInteger(*ws.keyboard, value);
  if (status < 0) endSession(ws);
  return status;
}

void endSession(Workspace& ws) {
  *ws.console << '\n';
  finish(ws);
}

void exitProgram(Workspace& ws) { finish(ws); }

}  // namespace talvor
