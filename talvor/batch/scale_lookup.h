// The table of pressure standards as talvor's commands see it: the built-in
// one with --standards-file added, and ids resolved with the close ones
// named when they are not there.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include <eosdata/standards_file.h>

namespace CLI {
class App;
}

namespace talvor::batch {

// A usage fault of the pressure commands: the one line said before the usage.
struct UsageFault {
  std::string message;
};

// Parses the options of `app` from argv (argv[1] is the command's name,
// `title` its "talvor NAME"), then prints `usage` for --help (`help`) or
// returns run(). A parse error or a UsageFault thrown by run is said on
// `err` before the usage, with status 2.
int runOwnOptions(int argc, const char* const* argv, std::string_view title, std::string_view usage, CLI::App& app,
                  const bool& help, const std::function<int()>& run, std::ostream& out, std::ostream& err);

// The built-in table, with the scales of `file` (when not empty) added or
// replacing those of the same id (each replacement noted on `err`). False
// with the reader's message on `err`.
bool loadScales(const std::string& file, eosdata::StandardsTable& table, std::ostream& err);

// "unknown standard 'X' (close: A, B)" or "unknown standard 'X' (talvor pressure --list names them)".
std::string unknownScaleMessage(const eosdata::StandardsTable& table, std::string_view kind, std::string_view id);

// A number in its shortest round-trip form, "" for NaN.
std::string numberText(double v);

// "P 0 to 125 GPa, T 300 to 2330 K" (only the ranges that are stated).
std::string validityText(const eos::ValidityRange& v);

}  // namespace talvor::batch
