// The value forms of talvor's options: numbers, LIST (1,2,5 or
// start:stop:step), ROWS (3,7-9) and NAME=VALUE assignments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvor::batch {

// A whole text as one finite number: an optional sign, digits with an
// optional point, an optional exponent.
bool readNumber(std::string_view text, double& value);

// Comma-separated items, each a number or a range start:stop:step whose
// stop is included when the steps reach it (to within a millionth of a
// step). Range values are rounded to the decimals their texts show, so that
// 0:1:0.1 gives 0.3, not 0.30000000000000004. False with a message (without
// the option's name) for anything else, or more than kMaxListValues values.
inline constexpr std::size_t kMaxListValues = 10'000'000;
bool parseValueList(std::string_view text, std::vector<double>& values, std::string& error);

// A row or a range of rows first-last as typed: 1-based, inclusive.
struct RowRange {
  std::uint64_t first = 0, last = 0;
  bool operator==(const RowRange&) const = default;
};

// Comma-separated 1-based rows or ranges first-last, kept as ranges: they
// are expanded only against a table (rowsWithin), so that no typed number
// makes a list longer than the data.
bool parseRowList(std::string_view text, std::vector<RowRange>& ranges, std::string& error);

// The 0-based rows the ranges name in a table of `rows` rows, ascending and
// each once. False, with the first row beyond the table in `beyond`, when a
// range reaches past it.
bool rowsWithin(const std::vector<RowRange>& ranges, std::size_t rows, std::vector<int>& out,
                std::uint64_t& beyond);

struct Assignment {
  std::string name;
  double value = 0.0;
};

// NAME=VALUE, or several separated by commas: Vo=100,Ko=100,Kp=4.
bool parseAssignments(std::string_view text, std::vector<Assignment>& out, std::string& error);

}  // namespace talvor::batch
