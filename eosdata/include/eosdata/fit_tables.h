// Tables of the fits of a batch, one row per named file whatever became of
// it: the csv summary a script builds on, and the markdown and LaTeX tables
// of a paper, in value(ESD) notation.
#pragma once

#include <span>
#include <string>

#include "eosdata/fit_record.h"

namespace eosdata {

// One row per record under a fixed set of columns, whatever the mix of
// files: file, eos, linear, weighting, status, n, dof, chi2w, rescaled,
// aic, aicc, bic, then value, esd and state (refined, fixed, implied,
// absent) of each of Vo, ao, Ko, Kp, Kpp, and message. A linear fit fills ao
// and Vo (ao^3, its ESD propagated); a volume fit leaves ao absent. Cells of
// what was not computed are empty; numbers in their shortest round-trip
// form.
std::string summaryCsv(std::span<const FitRecord> records);

enum class TableFormat { Markdown, Latex };

struct TableOptions {
  TableFormat format = TableFormat::Markdown;
  // ESDs printed as the half-widths of intervals at this confidence level,
  // in percent (95: 1.96 ESDs), and said so; 0 for standard uncertainties.
  double esdLevel = 0.0;
};

// A table of the fits for a paper: file, EoS, number of points, Vo (and ao
// when a fit is linear), Ko, K'o, K''o in value(ESD) notation with the ESD's
// place chosen as the text report chooses it (paper_notation.h), fixed and
// implied values marked, and chi2w; a file without a converged fit shows its
// status. LaTeX: a table environment with a tabular, no package beyond a
// plain article's, special characters of file names escaped.
std::string paperTable(std::span<const FitRecord> records, const TableOptions& options);

// A csv cell: quoted when it holds a comma, a quote or a line end, quotes
// doubled.
std::string csvCell(const std::string& text);

// The factor that takes a standard uncertainty to the half-width of a
// normal interval at `levelPercent` (95: 1.959963984540054); NaN outside
// (0, 100).
double esdScale(double levelPercent);

}  // namespace eosdata
