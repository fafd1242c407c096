// Console and log output, keyboard reads, and the end of the session.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <layout/layout.h>

#include "workspace.h"

namespace talvor {

// Writes an output statement to the console.
void say(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values = {});
void say(Workspace& ws, std::string_view layout, std::span<const layout::Value> values);

// Writes an output statement to the log stream: the standard error stream
// until LOG opens the log file, the log file afterwards.
void toLog(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values = {});
void toLog(Workspace& ws, std::string_view layout, std::span<const layout::Value> values);
std::ostream& logStream(Workspace& ws);

// Writes out and closes the log file, when one is open. The log is also
// written out before every keyboard read, so that it is in its file whenever
// the program waits. When the file cannot take what was written to it, the
// console shows "ERROR WRITING LOG FILE" once, the file is closed and the log
// goes to the standard error stream again, with logOpen cleared (FIT then
// asks for a log file).
void closeLog(Workspace& ws);

// One statement for both the console and the log stream, formatted once:
// sayAndLog writes it to the console first, logAndSay to the log first.
void sayAndLog(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values = {});
void sayAndLog(Workspace& ws, std::string_view layout, std::span<const layout::Value> values);
void logAndSay(Workspace& ws, std::string_view layout, std::initializer_list<layout::Value> values = {});

// Reads one keyboard line as typed. At the end of the input it ends the
// session and does not return.
std::string askLine(Workspace& ws);

// Reads one keyboard line by a layout and returns its status (0 read, > 0 a
// field that cannot be read). At the end of the input it ends the session and
// does not return.
int ask(Workspace& ws, std::string_view layout, std::initializer_list<layout::Target> targets);

// Free-form integer read from the keyboard (the weighting question); ends the
// session at the end of the input.
int askFreeInteger(Workspace& ws, int& value);

// Ends the program at the end of the input: one line end closes the open
// prompt line, the log file is closed with everything written. The exit
// status is 0, or 1 after "talvor: write error: " and the reason on standard
// error when any console output could not be written.
[[noreturn]] void endSession(Workspace& ws);

// The program's end after EXIT: the log file closed, and the exit status as
// for endSession.
[[noreturn]] void exitProgram(Workspace& ws);

// How the session ends; tests and the fuzzer replace it to keep the process.
using SessionEnd = void (*)(int status);
void setSessionEnd(SessionEnd end);

}  // namespace talvor
