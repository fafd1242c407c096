// The fit json is written piece by piece, without a tree: over the
// published data sets and an awkward record, its text is that of the tree
// writer it replaced (kept here as the reference), and it parses to the same
// tree.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "eosdata/data_table.h"
#include "eosdata/fit_file.h"
#include "eosdata/fit_json.h"
#include "eosdata/fit_table.h"
#include "eosdata/names.h"

namespace {

using Json = nlohmann::ordered_json;
using eosdata::FitRecord;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The tree writer the library had: a tree of the record, then the tree as
// text, containers of scalars on one line.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

Json matrixTree(const eosdata::NamedMatrix& m) {
  Json rows = Json::array();
  for (const auto& row : m.values) {
    Json values = Json::array();
    for (double v : row) values.push_back(number(v));
    rows.push_back(values);
  }
  return Json{{"names", m.names}, {"matrix", rows}};
}

Json recordTree(const FitRecord& r) {
  const bool linear = r.model.linear == 1;
  const auto textOrNull = [](const std::string& t) { return t.empty() ? Json(nullptr) : Json(t); };
  if (!r.unfitted.empty()) {
    return Json{{"file", r.file},
                {"eos", Json{{"type", eosdata::eosTypeKey(r.model.type)}, {"order", r.model.order}, {"linear", linear}}},
                {"status", r.unfitted},
                {"message", r.message},
                {"ignored_columns", r.ignoredColumns}};
  }
  Json j = Json::object();
  if (!r.file.empty()) j["file"] = r.file;
  j["eos"] = Json{{"type", eosdata::eosTypeKey(r.model.type)}, {"order", r.model.order}, {"linear", linear}};
  Json parameters = Json::object();
  for (int k = 0; k < r.parameterCount; ++k) {
    const eosdata::ParameterRecord& p = r.parameters[k];
    parameters[eosdata::parameterName(k, linear)] =
        Json{{"value", number(p.value)}, {"esd", number(p.esd)}, {"refined", p.refined}, {"implied", p.implied}};
  }
  j["parameters"] = parameters;
  j["covariance"] = matrixTree(r.covariance);
  j["correlation"] = matrixTree(r.correlation);
  if (linear) {
    eosdata::NamedMatrix m;
    const auto& c = r.volumeCovariance;
    for (int i = 0; i < c.count; ++i) {
      m.names.emplace_back(eosdata::parameterName(c.slots[i], false));
      m.values.emplace_back(c.matrix[i], c.matrix[i] + c.count);
    }
    j["volume_terms"] = Json{{"Vo", Json{{"value", number(r.model.Vo)}, {"esd", number(r.volumeEsd)}}},
                             {"covariance", matrixTree(m)}};
  }
  j["weighting"] = eosdata::weightingName(r.weighting);
  j["rescaled"] = r.rescaled;
  j["chi2w"] = number(r.chi2w);
  j["dof"] = r.dof;
  j["aic"] = number(r.aic);
  j["bic"] = number(r.bic);
  j["aicc"] = number(r.aicc);
  j["wss"] = number(r.weightedSum);
  j["prior_sum"] = number(r.priorSum);
  j["cycles"] = r.cycles;
  j["status"] = eosdata::statusName(r.status);
  j["status_detail"] = r.statusDetail.empty() ? Json(nullptr) : Json(r.statusDetail);
  j["failed_row"] = r.failedRow > 0 ? Json(r.failedRow) : Json(nullptr);
  const char* sigma = r.weightFailure == eoscore::WeightFailure::SigmaOfPressure ? "P"
                      : r.weightFailure == eoscore::WeightFailure::SigmaOfVolume ? "V"
                      : r.weightFailure == eoscore::WeightFailure::CombinedSigma ? "P and V"
                                                                                 : nullptr;
  j["failed_sigma"] = sigma ? Json(sigma) : Json(nullptr);
  int n = 0;
  for (const auto& p : r.points) n += p.excluded ? 0 : 1;
  j["n"] = n;
  j["ignored_columns"] = r.ignoredColumns;
  j["note"] = textOrNull(r.note);
  j["V_read_as_cell_edges"] = r.volumeColumnAsEdges;
  j["units"] = Json{{"P", textOrNull(r.pressureUnit)}, {"V", textOrNull(r.volumeUnit)}};
  const std::string f = eosdata::strainName(r.model.type), F = eosdata::normalisedPressureName(r.model.type);
  Json points = Json::array();
  for (const auto& p : r.points) {
    points.push_back(Json{{"row", p.row}, {"P", number(p.P)}, {"V", number(p.V)}, {"sigP", number(p.sigP)},
                          {"sigV", number(p.sigV)}, {"Pcalc", number(p.Pcalc)}, {"residual", number(p.residual)},
                          {"weight", number(p.weight)}, {f, number(p.f)}, {"sig" + f, number(p.sigf)},
                          {F, number(p.F)}, {"sig" + F, number(p.sigF)},
                          {"normalised_residual", number(p.normalisedResidual)}, {"leverage", number(p.leverage)},
                          {"cooks_distance", number(p.cooksDistance)}, {"excluded", p.excluded}});
  }
  j["points"] = points;
  return j;
}

void writeTree(std::string& out, const Json& j, int indent) {
  if (!j.is_structured()) {
    out += j.is_number_float() ? eosdata::jsonNumberText(j.get<double>())
                               : j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  const bool object = j.is_object();
  out += object ? '{' : '[';
  if (j.empty()) {
    out += object ? '}' : ']';
    return;
  }
  bool flat = true;
  for (const auto& child : j) flat = flat && !child.is_structured();
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += flat ? ", " : ",";
    first = false;
    if (!flat) out += "\n" + std::string(static_cast<std::size_t>(indent + 2), ' ');
    if (object) out += Json(it.key()).dump() + ": ";
    writeTree(out, it.value(), indent + 2);
  }
  if (!flat) out += "\n" + std::string(static_cast<std::size_t>(indent), ' ');
  out += object ? '}' : ']';
}

std::string treeText(const FitRecord& r) {
  std::string out;
  writeTree(out, recordTree(r), 0);
  return out + "\n";
}

std::string treeArrayText(const std::vector<FitRecord>& records) {
  Json all = Json::array();
  for (const FitRecord& r : records) all.push_back(recordTree(r));
  std::string out;
  writeTree(out, all, 0);
  return out + "\n";
}

std::vector<FitRecord> publishedFits() {
  std::vector<FitRecord> out;
  for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
    if (entry.path().extension() != ".csv") continue;
    eosdata::DataTable table;
    eosdata::ReadError readError;
    if (!eosdata::readDataFile(entry.path().string(), table, readError)) continue;
    for (const char* eos : {"bm3", "vinet", "bm2", "ns4"}) {
      for (bool linear : {false, true}) {
        eosdata::FitRequest q;
        EXPECT_TRUE(eosdata::parseEosKind(eos, q.eos));
        q.linear = linear;
        if (linear) {
          // The cube roots of the volumes as cell edges.
          for (double& v : table.V) v = std::cbrt(v);
        }
        q.excluded = {1};
        FitRecord r;
        eosdata::RequestError error;
        if (eosdata::fitTable(table, q, r, error)) {
          r.file = entry.path().filename().string();
          r.ignoredColumns = table.ignoredColumns;
          out.push_back(r);
        }
        if (linear) {
          for (double& v : table.V) v = v * v * v;
        }
      }
    }
  }
  return out;
}

// Values and names that a careless writer mangles: NaN, infinities, -0,
// quotes, a byte that is not UTF-8, empty matrices, a failed weight.
FitRecord awkwardRecord() {
  FitRecord r;
  r.model = {eoscore::kVinet, 2, 1, 0.1 + 0.2, 1e23, 1.0, kNaN};
  r.parameterCount = 4;
  r.parameters[0] = {-0.0, 5e-324, true, false};
  r.parameters[1] = {1e23, std::numeric_limits<double>::infinity(), false, false};
  r.file = "runs/\"q\\uartz\"\t\xff.csv";
  r.chi2w = kNaN;
  r.dof = -1;
  r.status = eos::MinimiserStatus::WeightFailed;
  r.weightFailure = eoscore::WeightFailure::CombinedSigma;
  r.failedRow = 7;
  r.statusDetail = "line\nbreak";
  r.ignoredColumns = {"T", "run \"2\""};
  r.pressureUnit = "GPa";
  r.volumeColumnAsEdges = true;
  eosdata::PointRecord p{1, -0.0, kNaN, 0.0, 1e-300, 1e300, -1e-7, kNaN, 0.0, 0.0, kNaN, kNaN};
  p.normalisedResidual = -0.0;
  p.cooksDistance = 1e-310;
  p.excluded = true;
  r.points.push_back(p);
  return r;
}

TEST(FitJsonStream, TextAndTreeOfTheTreeWriter) {
  std::vector<FitRecord> records = publishedFits();
  ASSERT_GE(records.size(), 8u);
  records.push_back(awkwardRecord());
  records.push_back(FitRecord{});  // nothing in it at all
  eosdata::EosKind bm2;
  ASSERT_TRUE(eosdata::parseEosKind("bm2", bm2));
  records.push_back(eosdata::unfittedRecord("gone \"1\".csv", bm2, true, eosdata::kUnreadable, "cannot open"));
  for (const FitRecord& r : records) {
    SCOPED_TRACE(r.file);
    const std::string text = eosdata::fitJson(r), reference = treeText(r);
    EXPECT_EQ(text, reference);
    EXPECT_TRUE(Json::parse(text) == Json::parse(reference));
  }
  EXPECT_EQ(eosdata::fitJsonArray(records), treeArrayText(records));
  EXPECT_EQ(eosdata::fitJsonArray({}), "[]\n");
}

}  // namespace
