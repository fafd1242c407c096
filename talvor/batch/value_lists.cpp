// Numbers, value lists, row lists and parameter assignments as typed on the
// command line.
#include "value_lists.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace talvor::batch {
namespace {

std::vector<std::string_view> splitAt(std::string_view text, char c) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(c, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Digits after the point of a plain decimal; -1 when the text has an exponent.
int decimalsOf(std::string_view text) {
  if (text.find_first_of("eE") != std::string_view::npos) return -1;
  const std::size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

double roundedTo(double value, int decimals) {
  if (decimals < 0 || decimals > 17) return value;
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  double rounded = value;
  if (r.ec == std::errc()) std::from_chars(buffer, r.ptr, rounded);
  return rounded;
}

bool appendRange(std::string_view item, std::vector<double>& values, std::string& error) {
  const std::vector<std::string_view> parts = splitAt(item, ':');
  double start, stop, step;
  if (parts.size() != 3 || !readNumber(parts[0], start) || !readNumber(parts[1], stop) ||
      !readNumber(parts[2], step)) {
    error = "cannot read '" + std::string(item) + "' as start:stop:step";
    return false;
  }
  if (step == 0.0 || (stop - start) / step < 0.0) {
    error = "the step of '" + std::string(item) + "' does not lead from start to stop";
    return false;
  }
  const double steps = std::floor((stop - start) / step + 1e-6);
  if (!(steps < static_cast<double>(kMaxListValues))) {
    error = "'" + std::string(item) + "' gives too many values";
    return false;
  }
  const int a = decimalsOf(parts[0]), b = decimalsOf(parts[2]);
  const int decimals = a < 0 || b < 0 ? -1 : std::max(a, b);
  values.reserve(values.size() + static_cast<std::size_t>(steps) + 1);
  for (double i = 0.0; i <= steps; i += 1.0) values.push_back(roundedTo(start + i * step, decimals));
  return true;
}

}  // namespace

bool readNumber(std::string_view text, double& value) {
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

bool parseValueList(std::string_view text, std::vector<double>& values, std::string& error) {
  values.clear();
  for (std::string_view item : splitAt(text, ',')) {
    if (item.find(':') != std::string_view::npos) {
      if (!appendRange(item, values, error)) return false;
    } else {
      double v;
      if (!readNumber(item, v)) {
        error = "cannot read '" + std::string(item) + "' as a number";
        return false;
      }
      values.push_back(v);
    }
    if (values.size() > kMaxListValues) {
      error = "more than " + std::to_string(kMaxListValues) + " values";
      return false;
    }
  }
  return true;
}

bool parseRowList(std::string_view text, std::vector<RowRange>& ranges, std::string& error) {
  ranges.clear();
  for (std::string_view item : splitAt(text, ',')) {
    const std::size_t dash = item.find('-');
    const std::string_view a = item.substr(0, dash);
    const std::string_view b = dash == std::string_view::npos ? a : item.substr(dash + 1);
    RowRange r;
    const auto readRow = [](std::string_view t, std::uint64_t& v) {
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      return !t.empty() && ec == std::errc() && end == t.data() + t.size();
    };
    if (!readRow(a, r.first) || !readRow(b, r.last) || r.first < 1 || r.last < r.first) {
      error = "cannot read '" + std::string(item) + "' as a row or rows first-last (1-based)";
      return false;
    }
    ranges.push_back(r);
  }
  return true;
}

bool rowsWithin(const std::vector<RowRange>& ranges, std::size_t rows, std::vector<int>& out,
                std::uint64_t& beyond) {
  out.clear();
  for (const RowRange& r : ranges) {
    if (r.last > rows) {
      beyond = std::max<std::uint64_t>(r.first, rows + 1);
      return false;
    }
  }
  std::vector<char> named(rows, 0);
  for (const RowRange& r : ranges) std::fill(named.begin() + static_cast<std::ptrdiff_t>(r.first - 1),
                                             named.begin() + static_cast<std::ptrdiff_t>(r.last), 1);
  for (std::size_t i = 0; i < rows; ++i) {
    if (named[i]) out.push_back(static_cast<int>(i));
  }
  return true;
}

bool parseAssignments(std::string_view text, std::vector<Assignment>& out, std::string& error) {
  for (std::string_view item : splitAt(text, ',')) {
    const std::size_t eq = item.find('=');
    Assignment a;
    if (eq == std::string_view::npos || eq == 0 || !readNumber(item.substr(eq + 1), a.value)) {
      error = "cannot read '" + std::string(item) + "' as NAME=VALUE";
      return false;
    }
    a.name = std::string(item.substr(0, eq));
    out.push_back(a);
  }
  return true;
}

}  // namespace talvor::batch
