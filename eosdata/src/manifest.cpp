// The manifest of per-file choices of a batch of fits.
#include "eosdata/manifest.h"

#include <cctype>
#include <filesystem>

#include "whole_file.h"

namespace eosdata {
namespace {

// Turns the CSV text of a manifest into one row per data file. readManifest loads the file and
// passes its text to parseManifestText, which has parseRows fill a local vector and moves it to
// the caller only when every line was accepted, so a failure leaves the caller with no rows.
// parseRows takes the first line that is neither blank nor a comment as the column names and
// places the cells of later lines by them. Errors go through fail, and the first one ends the
// reading.
std::string lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The carriage return is in the set so that lines ending in CR LF lose it. Text of blanks alone
// must return early, since substr would throw for a start of npos.
std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The cells of one CSV line: commas separate, double quotes hold commas and
// doubled quotes. False for a quote left open.
bool csvCells(std::string_view line, std::vector<std::string>& cells) {
  // Drops the cells of the line before and starts with one empty cell, so that back() is valid
  // from the first character. "a,,b" gives three cells and "a," gives two.
  cells.assign(1, std::string());
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote is tested before the closing one, or its first half would end the quoted
      // part. The line "a ""b"", c",d gives the cells a "b", c and d.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  // Runs after the quotes are gone, so blanks at the ends of a quoted cell are cut as well. The
  // copy is made first because trimmed returns a view into the cell being assigned.
  for (std::string& cell : cells) cell = std::string(trimmed(cell));
  return !quoted;
}

// The order must match the pointers in cellOf, and file must stay at index 0, which parseRows
// looks for. The search loop there counts these ten names.
constexpr const char* kColumns[] = {"file",    "eos",    "weights", "fix",     "start",
                                    "prior",   "exclude", "linear", "sigma_p", "sigma_v"};

// The column must be 0 to 9; the pointer is good as long as the row is.
std::string* cellOf(ManifestRow& row, int column) {
  std::string* cells[] = {&row.file,  &row.eos,     &row.weights, &row.fix,    &row.start,
                          &row.prior, &row.exclude, &row.linear,  &row.sigmaP, &row.sigmaV};
  return cells[column];
}

bool fail(ReadError& error, const std::string& path, int line, const std::string& column, const std::string& what) {
  error.line = line;
  error.column = column;
  error.message = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                  (column.empty() ? std::string() : "column " + column + ": ") + what;
  return false;
}

}  // namespace

// Gives 1 or 0 for a choice, -1 for a blank cell and -2 for any other text, so that a choice not
// made can be told from a wrong one.
int manifestFlag(std::string_view text) {
  const std::string t = lower(trimmed(text));
  if (t.empty()) return -1;
  if (t == "true" || t == "yes" || t == "1") return 1;
  if (t == "false" || t == "no" || t == "0") return 0;
  return -2;
}

namespace {

bool parseRows(std::string_view text, const std::string& path, std::vector<ManifestRow>& rows, ReadError& error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A UTF-8 byte order mark would otherwise become part of the first column name, which would then
  // be unknown.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<int> columns;  // per cell position, an index of kColumns
  std::vector<std::string> cells;
  int number = 0;
  bool named = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Lines are cut before quotes are read, so a quoted cell cannot run over a line end; it is
    // reported as a quote not closed.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so that the number in a message is the line of the file.
    ++number;
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    if (!csvCells(line, cells)) return fail(error, path, number, {}, "a double quote is not closed");
    if (!named) {
      named = true;
      for (const std::string& cell : cells) {
        const std::string name = lower(cell);
        int found = -1;
        for (int k = 0; k < 10; ++k) {
          if (name == kColumns[k]) found = k;
        }
        if (found < 0)
          return fail(error, path, number, {},
                      "unknown column '" + cell +
                          "' (file, eos, weights, fix, start, prior, exclude, linear, sigma_p, sigma_v)");
        for (int c : columns) {
          if (c == found) return fail(error, path, number, {}, "column " + name + " named twice");
        }
        columns.push_back(found);
      }
      bool hasFile = false;
      for (int c : columns) hasFile = hasFile || c == 0;
      if (!hasFile) return fail(error, path, number, {}, "no file column: name the data files in a column file");
      continue;
    }
    // A line may have fewer cells than there are columns: the rest of the row keeps its initial
    // values. More cells would index past the end of columns below.
    if (cells.size() > columns.size())
      return fail(error, path, number, {},
                  std::to_string(cells.size()) + " cells where the first line names " + std::to_string(columns.size()));
    ManifestRow row;
    row.line = number;
    for (std::size_t i = 0; i < cells.size(); ++i) *cellOf(row, columns[i]) = cells[i];
    if (row.file.empty()) return fail(error, path, number, "file", "no data file named");
    const std::filesystem::path file(row.file);
    // Relative names are taken from the folder of the manifest: a.dat in data/fits.csv becomes
    // data/a.dat.
    row.file = file.is_absolute() || folder.empty() ? file.string() : (folder / file).string();
    // A semicolon lets a list stand in a cell without quotes: Vo;Kp becomes Vo,Kp, the same as a
    // quoted "Vo,Kp".
    for (std::string* list : {&row.fix, &row.start, &row.prior, &row.exclude}) {
      for (char& c : *list) {
        if (c == ';') c = ',';
      }
    }
    // Only checked here; the row keeps the text as written.
    if (manifestFlag(row.linear) == -2)
      return fail(error, path, number, "linear", "'" + row.linear + "' is not true or false");
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return fail(error, path, 0, {}, named ? "no rows" : "empty: give a first line of column names");
  return true;
}

}  // namespace

bool parseManifestText(std::string_view text, const std::string& path, std::vector<ManifestRow>& rows,
                       ReadError& error) {
  rows.clear();
  error = ReadError{};
  std::vector<ManifestRow> read;
  if (!parseRows(text, path, read, error)) return false;
  rows = std::move(read);
  return true;
}

bool readManifest(const std::string& path, std::vector<ManifestRow>& rows, ReadError& error) {
  // Cleared here as well, because a file that cannot be read never gets to parseManifestText.
  rows.clear();
  constexpr std::size_t kLongestLine = 65536;
  std::string text;
  detail::FileProblem problem;
  if (!detail::readWholeFile(path, text, problem, kLongestLine))
    return fail(error, path, static_cast<int>(problem.line), {}, problem.why);
  return parseManifestText(text, path, rows, error);
}

}  // namespace eosdata
