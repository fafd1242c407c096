// tesmira's command line.
#include "arguments.h"

#include <algorithm>
#include <ostream>

namespace tesmira {

const std::string_view kUsage =
    "usage: tesmira [QT-OPTION]...  the calculator window: P, V, V/Vo, f, F, K and K'\n"
    "                               of an equation of state at every keystroke\n"
    "       tesmira --help | --version\n"
    "\n"
    "QT-OPTION is one of the Qt toolkit's standard options, such as -platform NAME\n"
    "or -style NAME.\n";

const std::string_view kVersionLine = "tesmira 5.1\n";

namespace {

// The standard options of every Qt application, with a value (as the next
// argument or after '=') and without; Qt takes either with one or two dashes.
constexpr std::string_view kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "style", "stylesheet", "session", "display", "geometry", "qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool isHelp(std::string_view a) { return a == "--help" || a == "-h"; }
bool isVersion(std::string_view a) { return a == "--version" || a == "-V"; }

// The option's name without its dashes and any "=value"; empty for an
// argument that is no option.
std::string_view optionName(std::string_view a) {
  if (!a.starts_with('-')) return {};
  a.remove_prefix(a.starts_with("--") ? 2 : 1);
  return a.substr(0, a.find('='));
}

template <std::size_t n>
bool listed(const std::string_view (&names)[n], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

int usageError(std::ostream& errors, std::string_view what, std::string_view argument) {
  errors << "tesmira: " << what << argument << '\n' << kUsage;
  return 2;
}

}  // namespace

int readArguments(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& errors) {
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    const std::string_view name = optionName(a);
    if (isHelp(a) || isVersion(a)) {
      help = help || isHelp(a);
      version = true;
    } else if (listed(kQtFlags, name) && a.find('=') == std::string_view::npos) {
      continue;
    } else if (!listed(kQtOptionsWithValue, name)) {
      return usageError(errors, "The following argument was not expected: ", a);
    } else if (a.find('=') == std::string_view::npos && ++i == arguments.size()) {
      return usageError(errors, "This option needs a value: ", a);
    }
  }
  if (!version) return -1;
  // Asked for both, the usage wins.
  out << (help ? kUsage : kVersionLine);
  return 0;
}

}  // namespace tesmira
