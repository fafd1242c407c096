// Fits as csv tables.
#include "eosdata/fit_csv.h"

#include <cmath>

#include "eosdata/fit_json.h"
#include "eosdata/fit_tables.h"
#include "eosdata/names.h"
#include "eosdata/pieces.h"

namespace eosdata {
namespace {

// A cell after the first of a line.
void appendNumber(std::string& out, double v) {
  out += ',';
  out += shortestNumber(v);
}

}  // namespace

std::string comparisonCsv(const std::vector<std::vector<ComparisonRow>>& tables,
                          const std::vector<std::string>& files) {
  std::string out = "file,rank,eos,k,n,chi2w,wss,aic,aicc,bic,delta_aicc,nested_in,F,p_value,status\n";
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (std::size_t i = 0; i < tables[t].size(); ++i) {
      const ComparisonRow& c = tables[t][i];
      out += csvCell(files[t]) + "," + std::to_string(i + 1) + "," + c.eos + "," + std::to_string(c.k) + "," +
             std::to_string(c.n);
      for (double v : {c.chi2w, c.wss, c.aic, c.aicc, c.bic, c.deltaAicc}) appendNumber(out, v);
      out += "," + c.nestedIn;
      appendNumber(out, c.F);
      appendNumber(out, c.pValue);
      out += std::string(",") + eosdata::statusName(c.status) + "\n";
    }
  }
  return out;
}

std::string csvTable(std::span<const std::string> names, std::span<const std::vector<double>> rows) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) out += (k ? "," : "") + csvCell(names[k]);
  out += "\n";
  for (const std::vector<double>& row : rows) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k > 0) out += ',';
      if (k < row.size()) out += shortestNumber(row[k]);
    }
    out += "\n";
  }
  return out;
}

// Vinet's strain columns are eta and lnH; a batch of Vinet and other fits
// has both sets of columns, each empty where it does not apply.
std::string residualsCsv(std::span<const FitRecord> records, bool withFile) {
  bool vinet = false, other = false;
  for (const auto& r : records) (r.model.type == eoscore::kVinet ? vinet : other) = true;
  std::string out = withFile ? "file," : "";
  out += "row,P,V,sigP,sigV,Pcalc,residual,weight,normalised_residual,outlier,leverage,cooks_distance";
  if (other || !vinet) out += ",f,sigf,F,sigF";
  if (vinet) out += ",eta,sigeta,lnH,siglnH";
  out += ",excluded\n";
  appendPieces(out, records.size(), [&](std::size_t i, std::string& out) {
    const FitRecord& r = records[i];
    const std::string file = withFile ? csvCell(r.file) + "," : "";
    const bool isVinet = r.model.type == eoscore::kVinet;
    for (const auto& p : r.points) {
      // A joint fit's rows each name their own file.
      const bool joint = withFile && p.set >= 0 && static_cast<std::size_t>(p.set) < r.files.size() && r.files.size() > 1;
      out += (joint ? csvCell(r.files[static_cast<std::size_t>(p.set)]) + "," : file) + std::to_string(p.row);
      for (double v : {p.P, p.V, p.sigP, p.sigV, p.Pcalc, p.residual, p.weight, p.normalisedResidual})
        appendNumber(out, v);
      out += std::fabs(p.normalisedResidual) > kOutlierLimit ? ",true" : ",false";
      for (double v : {p.leverage, p.cooksDistance}) appendNumber(out, v);
      if (vinet && !isVinet) {
        for (double v : {p.f, p.sigf, p.F, p.sigF}) appendNumber(out, v);
        out += ",,,,";
      } else {
        if (other && isVinet) out += ",,,,";
        for (double v : {p.f, p.sigf, p.F, p.sigF}) appendNumber(out, v);
      }
      out += p.excluded ? ",true\n" : ",false\n";
    }
  });
  return out;
}

}  // namespace eosdata
