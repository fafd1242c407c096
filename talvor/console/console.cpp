// Console and log output, keyboard reads, and the end of the session.
#include "console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace talvor {
namespace {

[[noreturn]] void exitProcess(int status) { std::exit(status); }

SessionEnd sessionEnd = nullptr;

// Keeps the reason of the first console write that failed, for the message
// at the end of the session. It is taken as soon as the failure is seen, so
// that no later call has changed errno.
void noteConsoleFailure(Workspace& ws) {
  if (ws.consoleError == 0 && ws.console->bad()) ws.consoleError = errno != 0 ? errno : EIO;
}

// The log file could not take what was written to it: it is closed, and the
// log goes back to the standard error stream as before any LOG, so FIT asks
// for a log file again.
void abandonLog(Workspace& ws) {
  if (ws.logFile.is_open()) ws.logFile.close();
  ws.logUnit = 0;
  ws.logOpen = 0;
  say(ws, "(/,10X,'***** ERROR WRITING LOG FILE ',A30)", {ws.logFileName});
}

void flushLog(Workspace& ws) {
  if (ws.logFile.is_open() && !ws.logFile.flush()) abandonLog(ws);
}

// A question is a statement that ends on $: the answer is typed after it.
bool isQuestion(std::string_view layout) {
  const std::size_t end = layout.find_last_not_of(' ');
  return end != std::string_view::npos && end >= 1 && layout.substr(end - 1, 2) == "$)";
}

// Before a question the log is written out, so that a log file that cannot
// take its text is said before the question rather than between the question
// and its answer.
void beforeQuestion(Workspace& ws, std::string_view layout) {
  if (isQuestion(layout)) flushLog(ws);
}

// The session's end: the log file closed with everything written, the
// console written out, and status 1 with the system's reason on standard
// error when any console output was lost.
[[noreturn]] void finish(Workspace& ws) {
  closeLog(ws);
  ws.console->flush();
  noteConsoleFailure(ws);
  int status = 0;
  if (ws.consoleError != 0) {
    *ws.errors << "talvor: write error: " << std::strerror(ws.consoleError) << '\n';
    status = 1;
  }
  ws.errors->flush();
  if (sessionEnd != nullptr) sessionEnd(status);
  exitProcess(status);
}

}  // namespace

void setSessionEnd(SessionEnd end) { sessionEnd = end; }

void say(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  beforeQuestion(ws, layout);
  layout::write(*ws.console, layout, values);
  noteConsoleFailure(ws);
}

void say(Workspace& ws, std::string_view layout, std::span<const layout::Value> values) {
  beforeQuestion(ws, layout);
  layout::write(*ws.console, layout, values);
  noteConsoleFailure(ws);
}

void closeLog(Workspace& ws) {
  flushLog(ws);
  if (!ws.logFile.is_open()) return;
  ws.logFile.close();
  if (ws.logFile.fail()) abandonLog(ws);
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

void sayAndLog(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  sayAndLog(ws, layout, std::span<const layout::Value>(values.begin(), values.size()));
}

void sayAndLog(Workspace& ws, std::string_view layout, std::span<const layout::Value> values) {
  const std::string text = layout::format(layout, values);
  *ws.console << text;
  logStream(ws) << text;
}

void logAndSay(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values) {
  const std::string text = layout::format(layout, values);
  logStream(ws) << text;
  *ws.console << text;
}

namespace {

// Before each keyboard read the log is in its file and the console shows
// everything; the log first, so that what the console shows is already in it.
void flushForKeyboard(Workspace& ws) {
  flushLog(ws);
  ws.console->flush();
  noteConsoleFailure(ws);
}

}  // namespace

std::string askLine(Workspace& ws) {
  flushForKeyboard(ws);
  std::string line;
  if (!layout::readLine(*ws.keyboard, line)) endSession(ws);
  return line;
}

int ask(Workspace& ws, std::string_view layout, std::initializer_list<layout::Target> targets) {
  return layout::parse(askLine(ws), layout, targets);
}

int askFreeInteger(Workspace& ws, int& value) {
  flushForKeyboard(ws);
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
