// The csv tables of talvor fit.
#include "csv_tables.h"

#include <eosdata/fit_json.h>
#include <eosdata/names.h>

namespace talvor::batch {
namespace {

// A cell after the first of a line.
void appendNumber(std::string& out, double v) {
  out += ',';
  out += eosdata::shortestNumber(v);
}

}  // namespace

std::string comparisonCsv(const std::vector<std::vector<eosdata::ComparisonRow>>& tables,
                          const std::vector<std::string>& files) {
  std::string out = "file,rank,eos,k,n,chi2w,wss,aic,aicc,bic,delta_aicc,nested_in,F,p_value,status\n";
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (std::size_t i = 0; i < tables[t].size(); ++i) {
      const eosdata::ComparisonRow& c = tables[t][i];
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

std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvTable(std::span<const std::string> names, std::span<const std::vector<double>> rows) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) out += (k ? "," : "") + csvCell(names[k]);
  out += "\n";
  for (const std::vector<double>& row : rows) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k > 0) out += ',';
      if (k < row.size()) out += eosdata::shortestNumber(row[k]);
    }
    out += "\n";
  }
  return out;
}

std::string fitSummaryCsv(std::span<const eosdata::FitRecord> records) {
  bool allLinear = !records.empty();
  for (const auto& r : records) allLinear = allLinear && r.model.linear == 1;
  const char* first = allLinear ? "ao" : "Vo";
  std::string out = std::string("file,eos,n,") + first + ",esd_" + first +
                    ",Ko,esd_Ko,Kp,esd_Kp,Kpp,esd_Kpp,chi2w,aic,aicc,bic,status\n";
  for (const auto& r : records) {
    int n = 0;
    for (const auto& p : r.points) n += p.excluded ? 0 : 1;
    // A joint fit with parameters of each file: one row per file, its own
    // values beside the shared ones.
    const bool perFile = r.files.size() > 1 && r.perFile.size() == r.files.size();
    for (std::size_t f = 0; f < (perFile ? r.files.size() : 1); ++f) {
      const eosdata::ParameterRecord* parameters = perFile ? r.perFile[f].data() : r.parameters;
      out += csvCell(perFile ? r.files[f] : r.file) + "," + eosdata::eosShortName({r.model.type, r.model.order}) +
             "," + std::to_string(n);
      for (int k = 0; k < 4; ++k) {
        if (k >= r.parameterCount) {
          out += ",,";
          continue;
        }
        const bool volume = k == 0 && r.model.linear == 1 && !allLinear;
        const double edge = parameters[k].value;
        const double Vo = perFile ? edge * (edge * edge) : r.model.Vo;
        const double esdVo = perFile ? 3.0 * edge * edge * parameters[k].esd : r.volumeEsd;
        appendNumber(out, volume ? Vo : parameters[k].value);
        appendNumber(out, volume ? esdVo : parameters[k].esd);
      }
      for (double v : {r.chi2w, r.aic, r.aicc, r.bic}) appendNumber(out, v);
      out += std::string(",") + eosdata::statusName(r.status) + "\n";
    }
  }
  return out;
}

std::string residualsCsv(std::span<const eosdata::FitRecord> records, bool withFile) {
  std::string out = withFile ? "file," : "";
  out += "row,P,V,sigP,sigV,Pcalc,residual,weight,f,sigf,F,sigF,excluded\n";
  for (const auto& r : records) {
    const std::string file = withFile ? csvCell(r.file) + "," : "";
    for (const auto& p : r.points) {
      // A joint fit's rows each name their own file.
      const bool joint = withFile && p.set >= 0 && static_cast<std::size_t>(p.set) < r.files.size() && r.files.size() > 1;
      out += (joint ? csvCell(r.files[static_cast<std::size_t>(p.set)]) + "," : file) + std::to_string(p.row);
      for (double v : {p.P, p.V, p.sigP, p.sigV, p.Pcalc, p.residual, p.weight, p.f, p.sigf, p.F, p.sigF})
        appendNumber(out, v);
      out += p.excluded ? ",true\n" : ",false\n";
    }
  }
  return out;
}

}  // namespace talvor::batch
