// A table of results whose cells are numbers or texts, written as csv, json
// (a list of objects, one per row; absent cells left out) or aligned text.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace talvor::batch {

struct TableCell {
  bool present = false;  // false: an empty csv cell, no json key
  bool number = true;
  double value = 0;
  std::string text;
};

struct ValueTable {
  std::vector<std::string> names;
  std::vector<std::vector<TableCell>> rows;  // each as long as names

  void addRow() { rows.emplace_back(names.size()); }
  void set(std::size_t column, double v) { rows.back()[column] = {true, true, v, {}}; }
  void set(std::size_t column, std::string t) { rows.back()[column] = {true, false, 0, std::move(t)}; }
};

// Numbers in full precision (their shortest round-trip text); a NaN number
// is null in json and empty in csv and text.
std::string formatTable(const ValueTable& table, OutputFormat format);

}  // namespace talvor::batch
