// The text report of talvor fit.
#include "text_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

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
  if (r.files.size() > 1) {
    out += "joint fit of";
    for (const std::string& f : r.files) out += " " + f;
  } else {
    out += r.file.empty() ? std::string("fit") : r.file;
  }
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
  for (const std::string& remark : eosdata::readingRemarks(r)) out += remark + "\n";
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
    if (k < 4 && r.perFileSlot[k]) {
      char head[64];
      std::snprintf(head, sizeof head, "  %-4s of each file\n", eosdata::parameterName(k, r.model.linear == 1));
      out += head;
      for (std::size_t f = 0; f < r.perFile.size() && f < r.files.size(); ++f) {
        const eosdata::ParameterRecord& own = r.perFile[f][static_cast<std::size_t>(k)];
        out += "       " + eosdata::withEsd(own.value, own.esd) + "  " + r.files[f] + "\n";
      }
      continue;
    }
    const std::string prior = p.prior ? "  prior " + eosdata::withEsd(p.priorValue, p.priorSigma) : std::string();
    char line[400];
    std::snprintf(line, sizeof line, "  %-4s %s%s%s\n", eosdata::parameterName(k, r.model.linear == 1), shown.c_str(),
                  mark, prior.c_str());
    out += line;
  }
}

void appendCorrelation(std::string& out, const eosdata::FitRecord& r) { appendCorrelationTable(out, r.correlation, 4); }

void appendStatistics(std::string& out, const eosdata::FitRecord& r) {
  out += "\nchi^2w " + eosdata::plainValue(r.chi2w) + ", " + std::to_string(r.dof) + " degrees of freedom, AIC " +
         eosdata::plainValue(r.aic) + ", AICc " +
         (std::isnan(r.aicc) ? std::string("undefined (N - k - 1 <= 0)") : eosdata::plainValue(r.aicc)) + ", BIC " +
         eosdata::plainValue(r.bic) + "\n";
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

// Every row with its normalised residual r sqrt(w), those beyond
// kOutlierLimit flagged and named below the table.
void appendPoints(std::string& out, const eosdata::FitRecord& r) {
  const bool linear = r.model.linear == 1;
  out += linear ? "\n   row           P           a       Pcalc    residual  normalised\n"
                : "\n   row           P           V       Pcalc    residual  normalised\n";
  std::vector<int> outliers;
  int file = -1;
  for (const eosdata::PointRecord& p : r.points) {
    if (r.files.size() > 1 && p.set != file) {
      file = p.set;
      out += "  " + r.files[static_cast<std::size_t>(file)] + "\n";
    }
    const std::string row = std::to_string(p.row);
    if (row.size() < 6) out.append(6 - row.size(), ' ');
    out += row;
    appendFixed(out, p.P, 11, 4);
    appendFixed(out, p.V, 11, linear ? 5 : 4);
    appendFixed(out, p.Pcalc, 11, 4);
    appendFixed(out, p.residual, 11, 4);
    // A joint fit's points carry their weights only.
    const double z = std::isnan(p.normalisedResidual) && !p.excluded ? p.residual * std::sqrt(p.weight)
                                                                     : p.normalisedResidual;
    if (std::isfinite(z)) appendFixed(out, z, 11, 2);
    const bool outlier = std::fabs(z) > eosdata::kOutlierLimit;
    if (outlier && !p.excluded) outliers.push_back(p.row);
    if (p.excluded) out += "  excluded";
    else if (outlier) out += "  !";
    out += '\n';
  }
  if (!outliers.empty())
    out += "! normalised residual beyond " + eosdata::plainValue(eosdata::kOutlierLimit) + ": " +
           (outliers.size() == 1 ? "row " : "rows ") + eosdata::rowList(outliers) +
           " (--exclude to fit without, --residuals for leverage and Cook's distance)\n";
}

}  // namespace

void appendCorrelationTable(std::string& out, const eosdata::NamedMatrix& m, int nameWidth) {
  if (m.names.size() < 2) return;
  // A fit whose first cycle failed has no matrices to show.
  for (const auto& row : m.values) {
    for (double v : row) {
      if (!std::isfinite(v)) return;
    }
  }
  out += "\ncorrelation\n" + std::string(static_cast<std::size_t>(nameWidth) + 2, ' ');
  char cell[64];
  for (const std::string& name : m.names) {
    std::snprintf(cell, sizeof cell, " %8s", name.c_str());
    out += cell;
  }
  out += "\n";
  for (std::size_t i = 0; i < m.names.size(); ++i) {
    std::snprintf(cell, sizeof cell, "  %-*s", nameWidth, m.names[i].c_str());
    out += cell;
    for (std::size_t k = 0; k <= i; ++k) {
      std::snprintf(cell, sizeof cell, " %8.4f", m.values[i][k]);
      out += cell;
    }
    out += "\n";
  }
}

std::string statusSentence(const eosdata::FitRecord& r) {
  const std::string steps = std::to_string(r.cycles) + (r.cycles == 1 ? " step" : " steps");
  const std::string detail = r.statusDetail.empty() ? "" : ": " + r.statusDetail;
  using S = eos::MinimiserStatus;
  switch (r.status) {
    case S::Converged: return r.cycles == 0 ? "converged: the starting model is the minimum" : "converged after " + steps;
    case S::NotDetermined: return "not determined" + detail;
    case S::Diverged: return "diverged after " + steps + detail;
    case S::CycleLimit: return "did not converge: cycle limit reached after " + steps + detail;
    case S::WeightFailed: {
      const char* sigma = r.weightFailure == eoscore::WeightFailure::SigmaOfPressure ? "its sigma of P is"
                          : r.weightFailure == eoscore::WeightFailure::SigmaOfVolume
                              ? "the pressure change within its sigma of V is"
                              : "its combined sigma is";
      return "failed after " + steps + ": no weight at row " + std::to_string(r.failedRow) + ", " + sigma +
             " zero or missing";
    }
    case S::InvalidStart: return "failed" + detail;
  }
  return "?";
}

void appendTextReport(std::string& out, const eosdata::FitRecord& r) {
  if (!r.unfitted.empty()) {
    out += (r.file.empty() ? std::string("fit") : r.file) + ": no fit (" + r.unfitted + ")\n" + r.message + "\n";
    return;
  }
  appendHeading(out, r);
  appendParameters(out, r);
  appendCorrelation(out, r);
  appendStatistics(out, r);
  appendPoints(out, r);
}

}  // namespace talvor::batch

namespace talvor::batch {

void appendComparison(std::string& out, const std::string& file, const std::vector<eosdata::ComparisonRow>& rows) {
  out += (file.empty() ? std::string("fit") : file) + ": " + std::to_string(rows.size()) +
         " fits compared, least AICc first\n\n";
  out += "  eos         k    N        chi^2w           WSS          AIC         AICc          BIC   delta AICc"
         "   F-test (added parameter)\n";
  for (const eosdata::ComparisonRow& c : rows) {
    char line[400];
    std::snprintf(line, sizeof line, "  %-9s %3d %4d %13s %13s %12s %12s %12s %12s", c.eos.c_str(), c.k, c.n,
                  eosdata::plainValue(c.chi2w).c_str(), eosdata::plainValue(c.wss).c_str(), eosdata::plainValue(c.aic).c_str(),
                  std::isnan(c.aicc) ? "undefined" : eosdata::plainValue(c.aicc).c_str(),
                  eosdata::plainValue(c.bic).c_str(), std::isnan(c.deltaAicc) ? "-" : eosdata::plainValue(c.deltaAicc).c_str());
    out += line;
    if (!c.nestedIn.empty()) {
      out += "   against " + c.nestedIn + ": ";
      out += std::isnan(c.F) ? std::string("undefined") : "F " + eosdata::plainValue(c.F) + ", p " + eosdata::plainValue(c.pValue);
    }
    if (c.status != eos::MinimiserStatus::Converged) out += std::string("   (") + eosdata::statusName(c.status) + ")";
    out += "\n";
  }
}

}  // namespace talvor::batch
