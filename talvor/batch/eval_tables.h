// The tables of talvor eval: a header of column names and rows of numbers
// (NaN an empty cell, json null).
#pragma once

#include <string>
#include <vector>

namespace talvor::batch {

std::string csvTable(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows);
std::string jsonTable(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows);

}  // namespace talvor::batch
