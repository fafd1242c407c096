// Fuzzes the files of talvor fit and eval: every input is read both as a
// data file and as the json of a fit. Besides crashes, hangs and sanitizer
// reports it checks
// - a data table that is read: one entry per row in every column, values
//   finite, volumes above 0, sigmas not negative, rows on ascending lines of
//   the file, a sigma present exactly when some row gives it; a table that is
//   not read is empty and its message names the file;
// - a small table fitted with options the input chooses: the record has a
//   point per row, its json reads back and writes the same text again, its
//   text report is printable text, and its csv tables are written;
// - json that reads as a fit: written again, it reads back and writes the
//   same text (the record is kept to the bit); its model then answers what
//   talvor eval and the Python module ask of it (volumes and moduli with
//   their sigmas, strains, a confidence ellipse) with values that exist or
//   with "none", never with a volume that is not above 0;
// - json that reads as a thermal fit: the same, its model evaluated at
//   (P, T) and (V, T) pairs as talvor eval --temperature does.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <eoscore/eoscore.h>
#include <eoscore/model_conversion.h>
#include <eoscore/propagation.h>
#include <eosdata/data_table.h>
#include <eosdata/fit_csv.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_table.h>
#include <eosdata/fit_tables.h>
#include <eosdata/manifest.h>
#include <eosdata/thermal_fit.h>
#include <eoscore/thermal_fit.h>

#include "text_report.h"

namespace {

// Tables up to this size are fitted, so that every input stays quick: the
// fit takes most of an input's time.
constexpr std::size_t kMaxFittedRows = 12;

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fit files: %s\n", what);
    std::abort();
  }
}

// Lines as the reader counts them: ended by LF, CR LF or a CR alone.
int lineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
  return lines;
}

void checkTable(std::string_view text, const eosdata::DataTable& t) {
  const std::size_t n = t.rows();
  require(n > 0, "a table that is read has rows");
  require(t.V.size() == n && t.sigP.size() == n && t.sigV.size() == n && t.line.size() == n,
          "every column has an entry per row");
  bool anySigP = false, anySigV = false;
  for (std::size_t i = 0; i < n; ++i) {
    require(std::isfinite(t.P[i]) && std::isfinite(t.V[i]) && t.V[i] > 0.0, "P finite, V finite and above 0");
    require(std::isfinite(t.sigP[i]) && std::isfinite(t.sigV[i]) && t.sigP[i] >= 0.0 && t.sigV[i] >= 0.0,
            "sigmas finite and not negative");
    require(t.line[i] >= 1 && t.line[i] <= lineCount(text) && (i == 0 || t.line[i] > t.line[i - 1]),
            "rows on ascending lines of the file");
    anySigP = anySigP || t.sigP[i] > 0.0;
    anySigV = anySigV || t.sigV[i] > 0.0;
  }
  require(t.hasSigP == anySigP && t.hasSigV == anySigV, "a sigma is present when some row gives it");
  require(!(t.cellEdge && t.volume), "volumes or cell edges, not both");
}

// The report's lines are printable text, except the names of the columns
// not read, which are the file's own.
void requirePrintable(const std::string& report) {
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string_view line(report.data() + start, end - start);
    if (!line.starts_with("columns not read:")) {
      for (char c : line) require(c >= ' ' && c <= '~', "a report line is printable text");
    }
    start = end + 1;
  }
}

// Options of talvor fit chosen by the input's bytes.
eosdata::FitRequest requestFor(std::string_view text, std::size_t rows) {
  unsigned hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  static const char* const kinds[8] = {"bm3", "bm2", "bm4", "murnaghan", "vinet", "ns2", "ns3", "ns4"};
  eosdata::FitRequest q;
  eosdata::parseEosKind(kinds[hash % 8], q.eos);
  q.weights = static_cast<eosdata::WeightRequest>((hash >> 3) % 5);
  if ((hash >> 6) % 4 == 0) q.excluded.push_back(static_cast<int>((hash >> 8) % rows));
  if ((hash >> 12) % 4 == 0) {
    q.fixed[1] = true;
    q.fixValue[1] = 100.0;
  }
  return q;
}

std::string jsonWrittenAgain(const std::string& json, eosdata::FitRecord& back) {
  std::string error;
  require(eosdata::parseFitJson(json, back, error), "the json of a fit reads back");
  return eosdata::fitJson(back);
}

void fitSmallTable(std::string_view text, const eosdata::DataTable& table) {
  if (table.rows() > kMaxFittedRows) return;
  eosdata::FitRecord record;
  eosdata::RequestError error;
  if (!eosdata::fitTable(table, requestFor(text, table.rows()), record, error)) {
    require(error.fault != eosdata::RequestFault::None && !error.message.empty(), "a refused fit says why");
    return;
  }
  require(record.points.size() == table.rows(), "a point per data row");
  const std::string json = eosdata::fitJson(record);
  eosdata::FitRecord back;
  require(jsonWrittenAgain(json, back) == json, "a fit's json reads back to the same record");
  std::string report;
  talvor::batch::appendTextReport(report, record);
  requirePrintable(report);
  const eosdata::FitRecord records[1] = {record};
  eosdata::summaryCsv(records);
  eosdata::paperTable(records, {eosdata::TableFormat::Latex, 95.0});
  eosdata::paperTable(records, {eosdata::TableFormat::Markdown, 0.0});
  eosdata::residualsCsv(records, true);
}

void checkTemperatures(const eosdata::DataTable& t) {
  if (!t.hasT) {
    require(t.T.empty() && t.sigT.empty() && !t.hasSigT, "no temperatures without a T column");
    return;
  }
  require(t.T.size() == t.rows() && t.sigT.size() == t.rows(), "a T column has an entry per row");
  bool anySigT = false;
  for (std::size_t i = 0; i < t.rows(); ++i) {
    require(std::isfinite(t.T[i]) && t.T[i] > 0.0, "temperatures finite and above 0");
    require(t.sigT[i] >= 0.0, "sigmas of T not negative");
    anySigT = anySigT || t.sigT[i] > 0.0;
  }
  require(anySigT == t.hasSigT, "a sigma of T is present exactly when some row gives it");
}

void checkDataReader(std::string_view text) {
  eosdata::DataTable table;
  eosdata::ReadError error;
  if (!eosdata::parseDataText(text, "f.csv", table, error)) {
    require(table.rows() == 0 && table.P.empty() && table.line.empty(), "a table that is not read is empty");
    require(error.message.starts_with("f.csv"), "the message names the file");
    require(error.line >= 0 && error.line <= lineCount(text), "the message's line is a line of the file");
    return;
  }
  checkTable(text, table);
  checkTemperatures(table);
  fitSmallTable(text, table);
}

// What talvor eval and the Python module compute from a model read back.
void evaluate(const eosdata::FitRecord& r) {
  const eos::Isotherm m = eoscore::isothermOf(r.model);
  const eos::Covariance covariance = eoscore::covarianceOf(r.volumeCovariance);
  for (double P : {0.0, 1.0, -1.0, 0.5 * m.p.Ko, 1e6}) {
    if (const std::optional<eos::StateAtPressure> s = eos::stateAtPressure(m, covariance, P)) {
      require(std::isfinite(s->V.value) && s->V.value > 0.0, "a volume found is finite and above 0");
      const double f = eos::strain(m, s->V.value);
      require(std::isnan(f) == (m.type == eos::EosType::Murnaghan), "every strain type has a strain at a volume found");
      eos::normalisedPressure(m, f);
    }
    if (const std::optional<double> V = eos::volumeAtPressure(m, P)) {
      require(std::isfinite(*V) && *V > 0.0, "a precise volume is above 0");
    }
    eos::volumeIntegral(m, P);
  }
  eos::stateAtVolume(m, covariance, 0.9 * m.p.Vo);
  // An ellipse of the first two refined parameters.
  eos::Param refined[2];
  int found = 0;
  for (eos::Param k : eos::kAllParams) {
    if (found < 2 && covariance.refined.test(k)) refined[found++] = k;
  }
  double x[9], y[9];
  if (found == 2 && eos::confidenceEllipse(m, covariance, refined[0], refined[1], 0.683, x, y)) {
    require(x[0] == x[8] || std::isnan(x[0]), "an ellipse closes");
  }
}

void checkFitJson(std::string_view text) {
  eosdata::FitRecord record;
  std::string error;
  if (!eosdata::parseFitJson(text, record, error)) {
    require(!error.empty(), "json that does not read says why");
    return;
  }
  const std::string json = eosdata::fitJson(record);
  eosdata::FitRecord back;
  require(jsonWrittenAgain(json, back) == json, "a fit read and written again writes the same json");
  evaluate(back);
}

void checkThermalFitJson(std::string_view text) {
  eosdata::ThermalFitRecord record;
  std::string error;
  if (!eosdata::parseThermalFitJson(text, record, error)) {
    require(!error.empty(), "thermal json that does not read says why");
    return;
  }
  const std::string json = eosdata::thermalFitJson(record);
  eosdata::ThermalFitRecord back;
  require(eosdata::parseThermalFitJson(json, back, error) && eosdata::thermalFitJson(back) == json,
          "a thermal fit read and written again writes the same json");
  const auto names = back.covarianceNames();
  const auto covariance = back.covarianceValues();
  for (double T : {300.0, 1500.0}) {
    for (double P : {0.0, 10.0, -5.0}) {
      const eos::ThermalStateAtPressure s = eos::stateAtPressure(back.model, names, covariance, P, T);
      if (s.found) require(std::isfinite(s.V.value) && s.V.value > 0.0, "a thermal volume found is above 0");
    }
    eos::stateAtVolume(back.model, names, covariance, 0.9 * back.model.iso.p.Vo, T);
  }
}

}  // namespace

// Every input read as a manifest of per-file choices too.
void checkManifest(std::string_view text) {
  std::vector<eosdata::ManifestRow> rows;
  eosdata::ReadError error;
  if (!eosdata::parseManifestText(text, "dir/m.csv", rows, error)) {
    require(error.message.starts_with("dir/m.csv") && rows.empty(), "a manifest not read names itself, holds no row");
    return;
  }
  for (const eosdata::ManifestRow& row : rows) {
    require(!row.file.empty() && row.line >= 1 && row.line <= lineCount(text), "a row names a file on its line");
    require(eosdata::manifestFlag(row.linear) != -2, "a row's linear cell was read");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkDataReader(text);
  checkFitJson(text);
  checkManifest(text);
  checkThermalFitJson(text);
  return 0;
}
