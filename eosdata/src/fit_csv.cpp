// Fits as csv tables.
#include "eosdata/fit_csv.h"

#include "eosdata/fit_json.h"
#include "eosdata/names.h"

namespace eosdata {
namespace {

// A cell after the first of a line.
void appendNumber(std::string& out, double v) {
  out += ',';
  out += shortestNumber(v);
}

}  // namespace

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
      if (k < row.size()) out += shortestNumber(row[k]);
    }
    out += "\n";
  }
  return out;
}

std::string fitSummaryCsv(std::span<const FitRecord> records) {
  bool allLinear = !records.empty();
  for (const auto& r : records) allLinear = allLinear && r.model.linear == 1;
  const char* first = allLinear ? "ao" : "Vo";
  std::string out = std::string("file,eos,n,") + first + ",esd_" + first +
                    ",Ko,esd_Ko,Kp,esd_Kp,Kpp,esd_Kpp,chi2w,status\n";
  for (const auto& r : records) {
    int n = 0;
    for (const auto& p : r.points) n += p.excluded ? 0 : 1;
    out += csvCell(r.file) + "," + eosShortName({r.model.type, r.model.order}) + "," + std::to_string(n);
    for (int k = 0; k < 4; ++k) {
      if (k >= r.parameterCount) {
        out += ",,";
        continue;
      }
      const bool volume = k == 0 && r.model.linear == 1 && !allLinear;
      appendNumber(out, volume ? r.model.Vo : r.parameters[k].value);
      appendNumber(out, volume ? r.volumeEsd : r.parameters[k].esd);
    }
    appendNumber(out, r.chi2w);
    out += std::string(",") + statusName(r.status) + "\n";
  }
  return out;
}

std::string residualsCsv(std::span<const FitRecord> records, bool withFile) {
  std::string out = withFile ? "file," : "";
  out += "row,P,V,sigP,sigV,Pcalc,residual,weight,f,sigf,F,sigF,excluded\n";
  for (const auto& r : records) {
    const std::string file = withFile ? csvCell(r.file) + "," : "";
    for (const auto& p : r.points) {
      out += file + std::to_string(p.row);
      for (double v : {p.P, p.V, p.sigP, p.sigV, p.Pcalc, p.residual, p.weight, p.f, p.sigf, p.F, p.sigF})
        appendNumber(out, v);
      out += p.excluded ? ",true\n" : ",false\n";
    }
  }
  return out;
}

}  // namespace eosdata
