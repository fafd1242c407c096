// The standards table of the commands and the wording of its lookups.
#include "scale_lookup.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include <CLI/CLI.hpp>

#include <eosdata/fit_json.h>

namespace talvor::batch {

bool loadScales(const std::string& file, eosdata::StandardsTable& table, std::ostream& err) {
  table = eosdata::builtInStandards();
  if (file.empty()) return true;
  eosdata::StandardsTable added;
  std::string error;
  if (!eosdata::readStandardsFile(file, added, error)) {
    err << error << "\n";
    return false;
  }
  std::vector<std::string> replaced;
  eosdata::mergeStandards(table, added, replaced);
  for (const std::string& id : replaced) err << file << ": note: " << id << " replaces the built-in scale\n";
  return true;
}

std::string unknownScaleMessage(const eosdata::StandardsTable& table, std::string_view kind, std::string_view id) {
  const std::vector<std::string> close = eosdata::closeIds(table, id);
  std::string m = "unknown " + std::string(kind) + " '" + std::string(id) + "'";
  if (close.empty()) return m + " ('talvor pressure --list' names them)";
  m += " (close: ";
  for (std::size_t k = 0; k < close.size(); ++k) m += (k ? ", " : "") + close[k];
  return m + ")";
}

std::string numberText(double v) { return eosdata::shortestNumber(v); }

std::string validityText(const eos::ValidityRange& v) {
  std::string out;
  if (!std::isnan(v.Pmin)) out = "P " + numberText(v.Pmin) + " to " + numberText(v.Pmax) + " GPa";
  if (!std::isnan(v.Tmin) && v.Tmin != v.Tmax)
    out += (out.empty() ? "T " : ", T ") + numberText(v.Tmin) + " to " + numberText(v.Tmax) + " K";
  return out.empty() ? "not stated" : out;
}

int runOwnOptions(int argc, const char* const* argv, std::string_view title, std::string_view usage, CLI::App& app,
                  const bool& help, const std::function<int()>& run, std::ostream& out, std::ostream& err) {
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> args(argv + 2, argv + argc);
    std::reverse(args.begin(), args.end());
    app.parse(args);
    if (help) {
      out << usage;
      return 0;
    }
    return run();
  } catch (const CLI::ParseError& e) {
    err << title << ": " << e.what() << "\n" << usage;
  } catch (const UsageFault& u) {
    err << title << ": " << u.message << "\n" << usage;
  }
  return 2;
}

}  // namespace talvor::batch
