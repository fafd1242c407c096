// The text report of talvor fit.
#include "text_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <eosdata/fit_table.h>
#include <eosdata/names.h>

#include <eosdata/paper_notation.h>

namespace talvor::batch {
namespace {

const char* typeTitle(int type) {
  static const char* const titles[4] = {"Murnaghan", "Birch-Murnaghan", "Vinet", "Natural Strain"};
  return type >= 1 && type <= 4 ? titles[type - 1] : "?";
}

const char* orderTitle(int order) {
  static const char* const titles[3] = {"second order", "third order", "fourth order"};
  return order >= 2 && order <= 4 ? titles[order - 2] : "?";
}

const char* weightingTitle(eoscore::Weighting w, bool linear) {
  switch (w) {
    case eoscore::Weighting::Unit: return "unit weights";
    case eoscore::Weighting::SigmaP: return "weights from sigma of P";
    case eoscore::Weighting::SigmaV: return linear ? "weights from sigma of a" : "weights from sigma of V";
    case eoscore::Weighting::Both: return linear ? "weights from sigmas of P and a" : "weights from sigmas of P and V";
  }
  return "?";
}

void appendHeading(std::string& out, const eosdata::FitRecord& r) {
  const bool linear = r.model.linear == 1;
  out += r.file.empty() ? std::string("fit") : r.file;
  out += ": ";
  out += typeTitle(r.model.type);
  if (r.model.type == eoscore::kBirchMurnaghan || r.model.type == eoscore::kNaturalStrain)
    out += std::string(", ") + orderTitle(r.model.order);
  if (linear) out += ", linear (cell edges)";
  std::size_t excluded = 0;
  for (const auto& p : r.points) excluded += p.excluded ? 1 : 0;
  out += "; " + std::to_string(r.points.size()) + " data rows";
  if (excluded > 0) out += ", " + std::to_string(excluded) + " excluded";
  out += "\n";
  if (!r.ignoredColumns.empty()) {
    out += "columns not read:";
    for (std::size_t i = 0; i < r.ignoredColumns.size(); ++i) out += (i ? ", " : " ") + r.ignoredColumns[i];
    out += "\n";
  }
  out += std::string("weighting: ") + weightingTitle(r.weighting, linear) + "; ESDs " +
         (r.rescaled ? "rescaled by chi^2w" : "not rescaled") + "\n";
  if (!r.note.empty()) out += "note: " + r.note + "\n";
}

void appendParameters(std::string& out, const eosdata::FitRecord& r) {
  out += "\n";
  for (int k = 0; k < r.parameterCount; ++k) {
    const eosdata::ParameterRecord& p = r.parameters[k];
    std::string shown = p.refined || p.implied ? eosdata::withEsd(p.value, p.esd) : std::string();
    if (shown.empty()) shown = eosdata::plainValue(p.value);
    const char* mark = p.implied             ? "  implied"
                       : !p.refined          ? "  fixed"
                       : !std::isfinite(p.esd) ? "  no ESD"
                       : p.esd == 0.0        ? "  ESD 0"
                                             : "";
    char line[200];
    std::snprintf(line, sizeof line, "  %-4s %s%s\n", eosdata::parameterName(k, r.model.linear == 1), shown.c_str(),
                  mark);
    out += line;
  }
}

void appendCorrelation(std::string& out, const eosdata::FitRecord& r) {
  const eosdata::NamedMatrix& m = r.correlation;
  if (m.names.size() < 2) return;
  // A fit whose first cycle failed has no matrices to show.
  for (const auto& row : m.values) {
    for (double v : row) {
      if (!std::isfinite(v)) return;
    }
  }
  out += "\ncorrelation\n      ";
  char cell[64];
  for (const std::string& name : m.names) {
    std::snprintf(cell, sizeof cell, " %8s", name.c_str());
    out += cell;
  }
  out += "\n";
  for (std::size_t i = 0; i < m.names.size(); ++i) {
    std::snprintf(cell, sizeof cell, "  %-4s", m.names[i].c_str());
    out += cell;
    for (std::size_t k = 0; k <= i; ++k) {
      std::snprintf(cell, sizeof cell, " %8.4f", m.values[i][k]);
      out += cell;
    }
    out += "\n";
  }
}

void appendStatistics(std::string& out, const eosdata::FitRecord& r) {
  out += "\nchi^2w " + eosdata::plainValue(r.chi2w) + ", " + std::to_string(r.dof) + " degrees of freedom, AIC " +
         eosdata::plainValue(r.aic) + ", BIC " + eosdata::plainValue(r.bic) + "\n";
  out += statusSentence(r) + "\n";
}

// value in `decimals` decimals, right-aligned in `width` after one blank:
// printf's " %*.*f", written with std::to_chars (tables may have millions of rows).
void appendFixed(std::string& out, double value, int width, int decimals) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  const std::size_t n = static_cast<std::size_t>(r.ptr - buffer);
  out += ' ';
  if (n < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - n, ' ');
  out.append(buffer, n);
}

void appendPoints(std::string& out, const eosdata::FitRecord& r) {
  const bool linear = r.model.linear == 1;
  out += linear ? "\n   row           P           a       Pcalc    residual  residual/sigma\n"
                : "\n   row           P           V       Pcalc    residual  residual/sigma\n";
  const bool weighted = r.weighting != eoscore::Weighting::Unit;
  for (const eosdata::PointRecord& p : r.points) {
    const std::string row = std::to_string(p.row);
    if (row.size() < 6) out.append(6 - row.size(), ' ');
    out += row;
    appendFixed(out, p.P, 11, 4);
    appendFixed(out, p.V, 11, linear ? 5 : 4);
    appendFixed(out, p.Pcalc, 11, 4);
    appendFixed(out, p.residual, 11, 4);
    if (p.excluded) out += "  excluded";
    else if (weighted && std::isfinite(p.weight)) appendFixed(out, p.residual * std::sqrt(p.weight), 15, 2);
    out += '\n';
  }
}

}  // namespace

std::string statusSentence(const eosdata::FitRecord& r) {
  const std::string cycles = std::to_string(r.cycles) + (r.cycles == 1 ? " cycle" : " cycles");
  switch (r.status) {
    case eoscore::FitStatus::Converged: return "converged after " + cycles;
    case eoscore::FitStatus::CycleLimit: return "did not converge: cycle limit reached after " + cycles;
    case eoscore::FitStatus::WeightFailed: {
      const char* sigma = r.weightFailure == eoscore::WeightFailure::SigmaOfPressure ? "its sigma of P is"
                          : r.weightFailure == eoscore::WeightFailure::SigmaOfVolume
                              ? "the pressure change within its sigma of V is"
                              : "its combined sigma is";
      return "failed in cycle " + std::to_string(r.cycles + 1) + ": no weight at row " +
             std::to_string(r.failedRow) + ", " + sigma + " too small or zero";
    }
    case eoscore::FitStatus::ZeroDiagonal:
    case eoscore::FitStatus::NotPositiveDefinite:
      return "failed in cycle " + std::to_string(r.cycles + 1) +
             ": the normal matrix is not positive definite (the data cannot tell the refined parameters apart)";
    case eoscore::FitStatus::InvalidData:
      return "failed: the data columns differ in length";
    case eoscore::FitStatus::Interrupted:
      return "interrupted after " + cycles;
    case eoscore::FitStatus::Diverged:
      return "diverged after " + cycles + ": the fitted values left the domain of the EoS (Vo and Ko above 0, "
             "all finite)";
  }
  return "?";
}

void appendTextReport(std::string& out, const eosdata::FitRecord& r) {
  appendHeading(out, r);
  appendParameters(out, r);
  appendCorrelation(out, r);
  appendStatistics(out, r);
  appendPoints(out, r);
}

}  // namespace talvor::batch
