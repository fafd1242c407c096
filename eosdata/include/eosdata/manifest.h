// A manifest of per-file choices for a batch of fits: a CSV file with a
// first line of column names (any order, any case) out of file, eos,
// weights, fix, start, prior, exclude, linear, sigma_p, sigma_v, and one
// row per data file. An empty cell keeps the default; fix, start and prior
// are NAME=VALUE lists separated by semicolons (Vo=46.5;Ko=300), exclude
// rows separated by semicolons or, in a quoted cell, commas (3;7-9). Files
// are named relative to the manifest's folder. The cells are handed on as
// text: the programs read them with the rules of their own options.
#pragma once

#include <string>
#include <vector>

#include "eosdata/data_table.h"

namespace eosdata {

struct ManifestRow {
  int line = 0;      // the manifest's line, 1-based
  std::string file;  // the data file: relative names joined to the manifest's folder
  // The cells as written (empty: the default); lists with their semicolons
  // turned into commas, the separator of the command line's lists.
  std::string eos, weights, fix, start, prior, exclude, linear, sigmaP, sigmaV;
};

// Reads the manifest at `path`. False, `rows` empty, with `error` (line and
// column) for a file that cannot be read, a column that is not one of the
// names above or named twice, no file column, a row without a file or with
// more cells than names, or no rows.
bool readManifest(const std::string& path, std::vector<ManifestRow>& rows, ReadError& error);

// The same for text already in memory; `path` stands for the file in
// messages and gives the folder relative names are joined to.
bool parseManifestText(std::string_view text, const std::string& path, std::vector<ManifestRow>& rows,
                       ReadError& error);

// "true", "yes", "1" / "false", "no", "0" / "" in any case: 1, 0, or -1 for
// an empty cell; -2 for anything else.
int manifestFlag(std::string_view text);

}  // namespace eosdata
