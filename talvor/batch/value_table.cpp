// csv, json and text writers of a result table.
#include "value_table.h"

#include <cstdio>

#include <eosdata/fit_json.h>

namespace talvor::batch {
namespace {

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string cellText(const TableCell& c) { return !c.present ? "" : c.number ? eosdata::shortestNumber(c.value) : c.text; }

std::string csvText(const ValueTable& t) {
  std::string out;
  for (std::size_t k = 0; k < t.names.size(); ++k) out += (k ? "," : "") + t.names[k];
  out += "\n";
  for (const auto& row : t.rows) {
    for (std::size_t k = 0; k < row.size(); ++k) out += (k ? "," : "") + cellText(row[k]);
    out += "\n";
  }
  return out;
}

std::string jsonText(const ValueTable& t) {
  std::string out = "[";
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    bool first = true;
    for (std::size_t k = 0; k < t.names.size(); ++k) {
      const TableCell& c = t.rows[i][k];
      if (!c.present) continue;
      std::string v = c.number ? eosdata::shortestNumber(c.value) : jsonString(c.text);
      if (c.number && v.empty()) v = "null";
      if (v == "-0") v = "-0.0";
      out += (first ? "\"" : ", \"") + t.names[k] + "\": " + v;
      first = false;
    }
    out += "}";
  }
  return out + (t.rows.empty() ? "]\n" : "\n]\n");
}

std::string alignedText(const ValueTable& t) {
  std::string out;
  char cell[64];
  for (const std::string& name : t.names) {
    std::snprintf(cell, sizeof cell, "%14s", name.c_str());
    out += cell;
  }
  out += "\n";
  for (const auto& row : t.rows) {
    for (const TableCell& c : row) {
      if (c.present && !c.number) {
        out += "  " + c.text;  // texts (flags) left-aligned after two blanks
        continue;
      }
      if (c.present && c.value == c.value) std::snprintf(cell, sizeof cell, "%14.8g", c.value);
      else std::snprintf(cell, sizeof cell, "%14s", "");
      out += cell;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

}  // namespace

std::string formatTable(const ValueTable& table, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json: return jsonText(table);
    case OutputFormat::Text: return alignedText(table);
    case OutputFormat::Csv:
    case OutputFormat::Markdown:  // tables of values have no paper form: csv
    case OutputFormat::Latex: break;
  }
  return csvText(table);
}

}  // namespace talvor::batch
