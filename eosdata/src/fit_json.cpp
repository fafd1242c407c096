// A fit record as json and back.
#include "eosdata/fit_json.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "eosdata/names.h"
#include "fit_json_parts.h"
#include "json_text.h"
#include "json_tree.h"
#include "whole_file.h"

namespace eosdata {
namespace {

using detail::Json;
using detail::jsonNumber;


bool linearOf(const FitRecord& r) { return r.model.linear == 1; }

Json matrixJson(const NamedMatrix& m) {
  Json rows = Json::array();
  for (const auto& row : m.values) {
    Json values = Json::array();
    for (double v : row) values.push_back(jsonNumber(v));
    rows.push_back(values);
  }
  return Json{{"names", m.names}, {"matrix", rows}};
}

// The covariance eoscore works with, with Vo a volume, as a named matrix.
NamedMatrix volumeMatrix(const eoscore::ParameterCovariance& c) {
  NamedMatrix m;
  for (int i = 0; i < c.count; ++i) {
    m.names.emplace_back(parameterName(c.slots[i], false));
    m.values.emplace_back(c.matrix[i], c.matrix[i] + c.count);
  }
  return m;
}

Json parametersJson(const FitRecord& r) {
  Json out = Json::object();
  for (int k = 0; k < r.parameterCount; ++k) {
    const ParameterRecord& p = r.parameters[k];
    Json one{{"value", jsonNumber(p.value)}, {"esd", jsonNumber(p.esd)}, {"refined", p.refined},
             {"implied", p.implied}};
    if (p.prior) one["prior"] = Json{{"value", jsonNumber(p.priorValue)}, {"sigma", jsonNumber(p.priorSigma)}};
    if (r.perFileSlot[k]) {
      Json files = Json::array();
      for (std::size_t f = 0; f < r.perFile.size() && f < r.files.size(); ++f) {
        const ParameterRecord& own = r.perFile[f][static_cast<std::size_t>(k)];
        files.push_back(Json{{"file", r.files[f]}, {"value", jsonNumber(own.value)}, {"esd", jsonNumber(own.esd)}});
      }
      one["per_file"] = files;
    }
    out[parameterName(k, linearOf(r))] = one;
  }
  return out;
}

const char* failedSigmaName(eoscore::WeightFailure w) {
  switch (w) {
    case eoscore::WeightFailure::SigmaOfPressure: return "P";
    case eoscore::WeightFailure::SigmaOfVolume: return "V";
    case eoscore::WeightFailure::CombinedSigma: return "P and V";
    default: return nullptr;
  }
}

int fittedRows(const FitRecord& r) {
  int n = 0;
  for (const PointRecord& p : r.points) n += p.excluded ? 0 : 1;
  return n;
}

// Everything but the points, which are written row by row (a fit may have
// millions of them).
Json headJson(const FitRecord& r) {
  Json j = Json::object();
  if (!r.file.empty()) j["file"] = r.file;
  if (r.files.size() > 1) j["files"] = r.files;
  j["eos"] = Json{{"type", eosTypeKey(r.model.type)}, {"order", r.model.order}, {"linear", linearOf(r)}};
  j["parameters"] = parametersJson(r);
  j["covariance"] = matrixJson(r.covariance);
  j["correlation"] = matrixJson(r.correlation);
  if (linearOf(r)) {
    j["volume_terms"] = Json{{"Vo", Json{{"value", jsonNumber(r.model.Vo)}, {"esd", jsonNumber(r.volumeEsd)}}},
                             {"covariance", matrixJson(volumeMatrix(r.volumeCovariance))}};
  }
  j["weighting"] = weightingName(r.weighting);
  j["rescaled"] = r.rescaled;
  j["chi2w"] = jsonNumber(r.chi2w);
  j["dof"] = r.dof;
  j["aic"] = jsonNumber(r.aic);
  j["bic"] = jsonNumber(r.bic);
  j["aicc"] = jsonNumber(r.aicc);
  j["wss"] = jsonNumber(r.weightedSum);
  j["prior_sum"] = jsonNumber(r.priorSum);
  j["cycles"] = r.cycles;
  j["status"] = eosdata::statusName(r.status);
  j["status_detail"] = r.statusDetail.empty() ? Json(nullptr) : Json(r.statusDetail);
  j["failed_row"] = r.failedRow > 0 ? Json(r.failedRow) : Json(nullptr);
  const char* sigma = failedSigmaName(r.weightFailure);
  j["failed_sigma"] = sigma ? Json(sigma) : Json(nullptr);
  j["n"] = fittedRows(r);
  j["ignored_columns"] = r.ignoredColumns;
  j["note"] = r.note.empty() ? Json(nullptr) : Json(r.note);
  j["V_read_as_cell_edges"] = r.volumeColumnAsEdges;
  j["units"] = Json{{"P", r.pressureUnit.empty() ? Json(nullptr) : Json(r.pressureUnit)},
                    {"V", r.volumeUnit.empty() ? Json(nullptr) : Json(r.volumeUnit)}};
  return j;
}

// The keys of a point's strain and normalised pressure and their sigmas:
// f, sigf, F, sigF; eta, sigeta, lnH, siglnH for Vinet.
struct StrainKeys {
  std::string f, sigf, F, sigF;
  explicit StrainKeys(int type)
      : f(strainName(type)), sigf("sig" + f), F(normalisedPressureName(type)), sigF("sig" + F) {}
};

// One point on one line, as writeJson writes an object of scalars, without
// building its tree: the points are most of a fit's json.
void appendPoint(std::string& out, const PointRecord& p, const StrainKeys& k, bool joint) {
  out += "{\"row\": ";
  out += std::to_string(p.row);
  const std::pair<const std::string*, double> strain[] = {{&k.f, p.f}, {&k.sigf, p.sigf}, {&k.F, p.F}, {&k.sigF, p.sigF}};
  const std::pair<const char*, double> before[] = {{"P", p.P},         {"V", p.V},           {"sigP", p.sigP},
                                                   {"sigV", p.sigV},   {"Pcalc", p.Pcalc},   {"residual", p.residual},
                                                   {"weight", p.weight}};
  const std::pair<const char*, double> after[] = {
      {"normalised_residual", p.normalisedResidual}, {"leverage", p.leverage}, {"cooks_distance", p.cooksDistance}};
  auto put = [&](const char* key, double value) {
    out += ", \"";
    out += key;
    out += "\": ";
    detail::appendJsonNumber(out, value);
  };
  for (const auto& [key, value] : before) put(key, value);
  for (const auto& [key, value] : strain) {
    detail::appendJsonText(out.append(", "), *key);
    out += ": ";
    detail::appendJsonNumber(out, value);
  }
  for (const auto& [key, value] : after) put(key, value);
  out += p.excluded ? ", \"excluded\": true" : ", \"excluded\": false";
  if (joint) out += ", \"file\": " + std::to_string(p.set);  // an index into "files"
  out += '}';
}

// A file without a fit: its file, the EoS asked for, its status and why.
void writeUnfitted(std::string& out, const FitRecord& r, int indent) {
  const Json j{{"file", r.file},
               {"eos", Json{{"type", eosTypeKey(r.model.type)}, {"order", r.model.order}, {"linear", linearOf(r)}}},
               {"status", r.unfitted},
               {"message", r.message},
               {"ignored_columns", r.ignoredColumns}};
  std::string text;
  detail::writeJson(text, j, indent);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  out += text;
}

void writeRecord(std::string& out, const FitRecord& r, int indent) {
  if (!r.unfitted.empty()) return writeUnfitted(out, r, indent);
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  std::string head;
  detail::writeJson(head, headJson(r), indent);
  head.pop_back();  // the closing brace: the points follow
  while (!head.empty() && (head.back() == ' ' || head.back() == '\n')) head.pop_back();
  out += head;
  out += ",\n" + pad + "  \"points\": [";
  const StrainKeys keys(r.model.type);
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += pad + "    ";
    appendPoint(out, r.points[i], keys, r.files.size() > 1);
  }
  out += r.points.empty() ? "]" : "\n" + pad + "  ]";
  out += "\n" + pad + "}";
}

}  // namespace

std::string fitJson(const FitRecord& record) { return detail::oneFitText(record, writeRecord); }

std::string fitJsonArray(std::span<const FitRecord> records) { return detail::fitArrayText(records, writeRecord); }

std::string comparisonJson(std::span<const FitRecord> fits, const std::vector<ComparisonRow>& rows, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  std::string out = "{\n" + pad + "  \"file\": ";
  detail::writeJson(out, fits.empty() ? Json(nullptr) : Json(fits.front().file), 0);
  out += ",\n" + pad + "  \"comparison\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ComparisonRow& c = rows[i];
    Json row{{"eos", c.eos},   {"k", c.k},
             {"n", c.n},       {"chi2w", jsonNumber(c.chi2w)},
             {"wss", jsonNumber(c.wss)}, {"aic", jsonNumber(c.aic)},
             {"aicc", jsonNumber(c.aicc)}, {"bic", jsonNumber(c.bic)},
             {"delta_aicc", jsonNumber(c.deltaAicc)},
             {"nested_in", c.nestedIn.empty() ? Json(nullptr) : Json(c.nestedIn)},
             {"F", jsonNumber(c.F)}, {"p_value", jsonNumber(c.pValue)},
             {"status", eosdata::statusName(c.status)}};
    out += (i == 0 ? "\n" : ",\n") + pad + "    ";
    detail::writeJson(out, row, indent + 4);
  }
  out += (rows.empty() ? "]" : "\n" + pad + "  ]") + std::string(",\n") + pad + "  \"fits\": [";
  for (std::size_t i = 0; i < fits.size(); ++i) {
    out += (i == 0 ? "\n" : ",\n") + pad + "    ";
    writeRecord(out, fits[i], indent + 4);
  }
  out += (fits.empty() ? "]" : "\n" + pad + "  ]") + std::string("\n") + pad + "}";
  return out;
}

namespace {

using detail::JsonReader;
using detail::readMatrix;

// The named matrix in volume terms as eoscore takes it.
bool toCovariance(JsonReader& r, const NamedMatrix& m, eoscore::ParameterCovariance& c) {
  if (m.names.size() > 4) return r.fail("a covariance of more than four parameters");
  c = eoscore::ParameterCovariance{};
  c.count = static_cast<int>(m.names.size());
  for (int i = 0; i < c.count; ++i) {
    bool edge;
    c.slots[i] = parameterSlot(m.names[static_cast<std::size_t>(i)], edge);
    if (c.slots[i] < 0) return r.fail("the covariance names an unknown parameter");
    for (int k = 0; k < i; ++k) {
      if (c.slots[k] == c.slots[i]) return r.fail("the covariance names a parameter twice");
    }
    for (int k = 0; k < c.count; ++k) c.matrix[i][k] = m.values[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  }
  return true;
}

bool readEos(JsonReader& r, const Json& j, FitRecord& rec) {
  const Json* eos = r.member(j, "eos");
  std::string type;
  bool linear = false;
  if (eos == nullptr || !r.text(*eos, "type", type) || !r.integer(*eos, "order", rec.model.order) ||
      !r.boolean(*eos, "linear", linear))
    return false;
  if (!parseEosTypeKey(type, rec.model.type)) return r.fail("unknown EoS type \"" + type + "\"");
  if (rec.model.order < 2 || rec.model.order > 4) return r.fail("an EoS order outside 2 to 4");
  rec.model.linear = linear ? 1 : 0;
  rec.parameterCount = parameterCount(rec.model.type);
  return true;
}

bool readParameters(JsonReader& r, const Json& j, FitRecord& rec) {
  const Json* params = r.member(j, "parameters");
  if (params == nullptr) return false;
  double* slots[4] = {&rec.model.Vo, &rec.model.Ko, &rec.model.Kp, &rec.model.Kpp};
  rec.model.Kpp = 0.0;
  for (int k = 0; k < rec.parameterCount; ++k) {
    ParameterRecord& p = rec.parameters[k];
    const Json* one = r.member(*params, parameterName(k, rec.model.linear == 1));
    if (one == nullptr || !r.number(*one, "value", p.value) || !r.number(*one, "esd", p.esd) ||
        !r.boolean(*one, "refined", p.refined) || !r.boolean(*one, "implied", p.implied))
      return false;
    const auto prior = one->find("prior");
    if (prior != one->end() && !prior->is_null()) {
      p.prior = true;
      if (!r.number(*prior, "value", p.priorValue) || !r.number(*prior, "sigma", p.priorSigma)) return false;
    }
    *slots[k] = p.value;
  }
  return true;
}

bool readVolumeTerms(JsonReader& r, const Json& j, FitRecord& rec) {
  NamedMatrix volume = rec.covariance;
  rec.volumeEsd = rec.parameters[0].esd;
  if (rec.model.linear == 1) {
    const Json* terms = r.member(j, "volume_terms");
    const Json* vo = terms ? r.member(*terms, "Vo") : nullptr;
    if (vo == nullptr || !r.number(*vo, "value", rec.model.Vo) || !r.number(*vo, "esd", rec.volumeEsd) ||
        !readMatrix(r, *terms, "covariance", volume))
      return false;
  }
  // The correlation and the volume terms are over the covariance's parameters.
  eoscore::ParameterCovariance resultTerms;
  if (!toCovariance(r, rec.covariance, resultTerms) || !toCovariance(r, volume, rec.volumeCovariance)) return false;
  if (rec.correlation.names != rec.covariance.names)
    return r.fail("the correlation names other parameters than the covariance");
  bool same = resultTerms.count == rec.volumeCovariance.count;
  for (int i = 0; same && i < resultTerms.count; ++i) same = resultTerms.slots[i] == rec.volumeCovariance.slots[i];
  return same || r.fail("the volume terms name other parameters than the covariance");
}

bool readStatistics(JsonReader& r, const Json& j, FitRecord& rec) {
  std::string weighting, status;
  if (!r.text(j, "weighting", weighting) || !r.boolean(j, "rescaled", rec.rescaled) ||
      !r.number(j, "chi2w", rec.chi2w) || !r.integer(j, "dof", rec.dof) || !r.number(j, "aic", rec.aic) ||
      !r.number(j, "bic", rec.bic) || !r.integer(j, "cycles", rec.cycles) || !r.text(j, "status", status))
    return false;
  if (!parseWeightingName(weighting, rec.weighting)) return r.fail("unknown weighting \"" + weighting + "\"");
  if (!parseStatusName(status, rec.status)) return r.fail("unknown status \"" + status + "\"");
  if (!r.optionalNumber(j, "aicc", rec.aicc) || !r.optionalNumber(j, "wss", rec.weightedSum) ||
      !r.optionalNumber(j, "prior_sum", rec.priorSum) || !r.optionalText(j, "status_detail", rec.statusDetail))
    return false;
  const auto row = j.find("failed_row");
  if (row != j.end() && !row->is_null() && !r.integer(j, "failed_row", rec.failedRow)) return false;
  std::string sigma;
  if (!r.optionalText(j, "failed_sigma", sigma)) return false;
  rec.weightFailure = sigma == "P"         ? eoscore::WeightFailure::SigmaOfPressure
                      : sigma == "V"       ? eoscore::WeightFailure::SigmaOfVolume
                      : sigma == "P and V" ? eoscore::WeightFailure::CombinedSigma
                                           : eoscore::WeightFailure::None;
  return true;
}

bool readPoint(JsonReader& r, const Json& j, const StrainKeys& k, PointRecord& p) {
  return r.integer(j, "row", p.row) && r.number(j, "P", p.P) && r.number(j, "V", p.V) &&
         r.number(j, "sigP", p.sigP) && r.number(j, "sigV", p.sigV) && r.number(j, "Pcalc", p.Pcalc) &&
         r.number(j, "residual", p.residual) && r.number(j, "weight", p.weight) &&
         r.number(j, k.f.c_str(), p.f) && r.number(j, k.sigf.c_str(), p.sigf) && r.number(j, k.F.c_str(), p.F) &&
         r.number(j, k.sigF.c_str(), p.sigF) && r.boolean(j, "excluded", p.excluded) &&
         r.optionalNumber(j, "normalised_residual", p.normalisedResidual) &&
         r.optionalNumber(j, "leverage", p.leverage) && r.optionalNumber(j, "cooks_distance", p.cooksDistance);
}

bool readExtras(JsonReader& r, const Json& j, FitRecord& rec) {
  if (!r.optionalText(j, "file", rec.file) || !r.optionalText(j, "note", rec.note)) return false;
  const auto units = j.find("units");
  if (units != j.end() && !units->is_null() &&
      !(units->is_object() && r.optionalText(*units, "P", rec.pressureUnit) &&
        r.optionalText(*units, "V", rec.volumeUnit)))
    return r.fail("\"units\" is not an object of texts P and V");
  const auto edges = j.find("V_read_as_cell_edges");
  if (edges != j.end() && !r.boolean(j, "V_read_as_cell_edges", rec.volumeColumnAsEdges)) return false;
  const auto ignored = j.find("ignored_columns");
  if (ignored == j.end()) return true;
  if (!ignored->is_array()) return r.fail("\"ignored_columns\" is not a list");
  for (const Json& name : *ignored) {
    if (!name.is_string()) return r.fail("\"ignored_columns\" holds a name that is not a text");
    rec.ignoredColumns.push_back(name.get<std::string>());
  }
  return true;
}

bool readRecord(JsonReader& r, const Json& j, FitRecord& rec) {
  if (!j.is_object()) return r.fail("not a json object of a fit");
  if (!readEos(r, j, rec) || !readParameters(r, j, rec) || !readMatrix(r, j, "covariance", rec.covariance) ||
      !readMatrix(r, j, "correlation", rec.correlation) || !readVolumeTerms(r, j, rec) ||
      !readStatistics(r, j, rec) || !readExtras(r, j, rec))
    return false;
  const Json* points = r.member(j, "points");
  if (points == nullptr) return false;
  if (!points->is_array()) return r.fail("\"points\" is not a list");
  rec.points.resize(points->size());
  const StrainKeys keys(rec.model.type);
  for (std::size_t i = 0; i < points->size(); ++i) {
    if (!readPoint(r, (*points)[i], keys, rec.points[i])) return false;
  }
  return true;
}

}  // namespace

namespace {

bool parseFitJsonText(std::string_view text, FitRecord& record, std::string& error) {
  Json j;
  if (!detail::parseOneFit(text, j, error)) return false;
  FitRecord rec;
  JsonReader reader{error};
  // The record of a file of a batch that has no fit.
  if (j.is_object() && j.contains("message") && j["message"].is_string() && !j.contains("parameters")) {
    error = "holds no fit: " + j["message"].get<std::string>();
    return false;
  }
  if (!readRecord(reader, j, rec)) return false;
  record = std::move(rec);
  return true;
}

}  // namespace

bool parseFitJson(std::string_view text, FitRecord& record, std::string& error) {
  error.clear();
  try {
    return parseFitJsonText(text, record, error);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it (" + std::to_string(text.size()) + " bytes)";
    return false;
  }
}

bool readFitJsonFile(const std::string& path, FitRecord& record, std::string& error) {
  std::string text;
  detail::FileProblem problem;
  if (!detail::readWholeFile(path, text, problem)) {
    error = path + ": " + problem.why;
    return false;
  }
  if (parseFitJson(text, record, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace eosdata
