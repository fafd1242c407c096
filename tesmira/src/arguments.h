// tesmira's command line: no arguments of its own open the window; --help
// and --version say what the program is; the Qt toolkit's standard options
// (such as -platform NAME) are left to Qt; anything else is a usage error.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace tesmira {

// The usage text and the version line, each ending with a line end.
extern const std::string_view kUsage;
extern const std::string_view kVersionLine;

// Reads the arguments after the program's name. Returns -1 when the window
// is to open (no arguments, or Qt's options only); otherwise writes the
// usage or the version to `out` (status 0), or one line saying what is wrong
// and the usage to `errors` (status 2), and returns that exit status.
int readArguments(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& errors);

}  // namespace tesmira
