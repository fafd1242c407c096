// The tables of talvor eval that its thermal evaluation shares: json rows
// and aligned text columns.
#include "eval_tables.h"

#include <cmath>
#include <cstdio>

#include <eosdata/fit_json.h>

namespace talvor::batch {

std::string jsonTable(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    for (std::size_t k = 0; k < names.size(); ++k) {
      out += (k ? ", \"" : "\"") + names[k] + "\": " + eosdata::jsonNumberText(rows[i][k]);
    }
    out += "}";
  }
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

std::string textTable(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows,
                      std::size_t volumeColumn) {
  std::string out;
  char cell[64];
  for (const std::string& name : names) {
    std::snprintf(cell, sizeof cell, "%14s", name.c_str());
    out += cell;
  }
  out += "\n";
  for (const std::vector<double>& row : rows) {
    const bool noVolume = volumeColumn < row.size() && std::isnan(row[volumeColumn]);
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (noVolume && k == volumeColumn) std::snprintf(cell, sizeof cell, "%14s", "no volume");
      else if (std::isnan(row[k])) std::snprintf(cell, sizeof cell, "%14s", "");
      else std::snprintf(cell, sizeof cell, "%14.8g", row[k]);
      out += cell;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

}  // namespace talvor::batch
