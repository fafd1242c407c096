// The page's requests read from json into the records eosdata takes; the
// rules are eosdata's (fit_request.h), the words the page's.
#include "page_requests.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <eosdata/fit_json.h>
#include <eosdata/fit_request.h>
#include <eosdata/names.h>
#include <nlohmann/json.hpp>

namespace web {
namespace {

using Json = nlohmann::json;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool parseObject(std::string_view text, Json& j, std::string& error) {
  j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the options must be an object";
    return false;
  }
  return true;
}

bool present(const Json& j, const char* key) { return j.contains(key) && !j[key].is_null(); }

bool readEos(const Json& j, eosdata::EosKind& kind, std::string& error) {
  if (!present(j, "eos")) return true;
  if (j["eos"].is_string() && eosdata::parseEosKind(j["eos"].get<std::string>(), kind)) return true;
  error = "eos: unknown EoS type " + j["eos"].dump() + " (" + eosdata::eosNameList() + ")";
  return false;
}

// -1 when the options do not say, else 0 or 1.
bool readFlag(const Json& j, const char* key, int& flag, std::string& error) {
  if (!present(j, key)) return true;
  if (j[key].is_boolean()) {
    flag = j[key].get<bool>() ? 1 : 0;
    return true;
  }
  error = std::string(key) + ": true or false";
  return false;
}

// The message of a parameter rule broken in the option `key`.
std::string parameterError(const char* key, const eosdata::ParameterProblem& p, eosdata::EosKind kind) {
  return std::string(key) + ": " + eosdata::parameterProblemText(p, kind, "fix");
}

// {NAME: value} of fix, start or param.
bool readParameters(const Json& j, const char* key, eosdata::EosKind kind, eosdata::GivenParameters& given,
                    std::string& error) {
  if (!present(j, key)) return true;
  const Json& object = j[key];
  if (!object.is_object()) {
    error = std::string(key) + ": an object of parameter names and values, as {\"Vo\": 46.5}";
    return false;
  }
  for (const auto& item : object.items()) {
    if (!item.value().is_number()) {
      error = std::string(key) + ": " + item.key() + " must be a finite number";
      return false;
    }
    if (const eosdata::ParameterProblem p = eosdata::addParameter(kind, item.key(), item.value().get<double>(), given)) {
      error = parameterError(key, p, kind);
      return false;
    }
  }
  return true;
}

bool readExcluded(const Json& j, std::vector<int>& rows, std::string& error) {
  if (!present(j, "exclude")) return true;
  const Json& list = j["exclude"];
  if (!list.is_array()) {
    error = "exclude: a list of 1-based data rows, as [3, 7]";
    return false;
  }
  for (const Json& row : list) {
    if (!row.is_number_integer() || row.get<long long>() < 1 || row.get<long long>() > 1'000'000'000) {
      error = "exclude: " + row.dump() + " is not a data row (1-based)";
      return false;
    }
    rows.push_back(static_cast<int>(row.get<long long>() - 1));
  }
  return true;
}

bool knownKeys(const Json& j, std::initializer_list<const char*> keys, std::string& error) {
  for (const auto& item : j.items()) {
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; })) {
      std::string list;
      for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
      error = "unknown option '" + item.key() + "' (" + list + ")";
      return false;
    }
  }
  return true;
}

#if EOS_PAGE_HAS_PRIORS
// sigmaP, sigmaV: a number, or a text as --sigma-p takes ("2%", "2%,0.05").
bool readSigma(const Json& j, const char* key, eosdata::SigmaRequest& sigma, std::string& error) {
  if (!present(j, key)) return true;
  const Json& v = j[key];
  const std::string text = v.is_number() ? eosdata::shortestNumber(v.get<double>())
                           : v.is_string() ? v.get<std::string>()
                                           : std::string();
  if (!text.empty() && eosdata::parseSigmaRequest(text, sigma)) return true;
  error = std::string(key) + ": cannot read " + v.dump() + " (VALUE, PCT% or PCT%,MIN, none negative)";
  return false;
}

// prior: {NAME: [VALUE, SIGMA]}, SIGMA above 0.
bool readPriors(const Json& j, eosdata::FitRequest& r, std::string& error) {
  if (!present(j, "prior")) return true;
  if (!j["prior"].is_object()) {
    error = "prior: an object of parameter names and [value, sigma], as {\"Vo\": [46.56, 0.01]}";
    return false;
  }
  for (const auto& item : j["prior"].items()) {
    const Json& v = item.value();
    eosdata::PriorRequest p;
    const bool pair = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
    if (pair) {
      p.value = v[0].get<double>();
      p.sigma = v[1].get<double>();
    }
    if (!pair || !std::isfinite(p.value) || !std::isfinite(p.sigma) || !(p.sigma > 0.0)) {
      error = "prior: cannot read " + item.key() + ": " + v.dump() + " ([VALUE, SIGMA], SIGMA above 0)";
      return false;
    }
    p.slot = eosdata::parameterSlot(item.key(), p.cellEdge);
    if (p.slot < 0) {
      error = "prior: unknown parameter '" + item.key() + "' (Vo, Ko, Kp, Kpp; ao for cell edges)";
      return false;
    }
    r.priors.push_back(p);
  }
  return true;
}
#endif

}  // namespace

bool readFitOptions(std::string_view json, FitOptions& options, std::string& error) {
  Json j;
#if EOS_PAGE_HAS_PRIORS
  if (!parseObject(json, j, error) ||
      !knownKeys(j, {"eos", "weights", "fix", "start", "prior", "exclude", "linear", "sigmaP", "sigmaV", "file"},
                 error))
    return false;
  if (!readSigma(j, "sigmaP", options.request.sigmaP, error) || !readSigma(j, "sigmaV", options.request.sigmaV, error) ||
      !readPriors(j, options.request, error))
    return false;
#else
  if (!parseObject(json, j, error) ||
      !knownKeys(j, {"eos", "weights", "fix", "start", "exclude", "linear", "file"}, error))
    return false;
#endif
  eosdata::FitRequest& r = options.request;
  if (!readEos(j, r.eos, error)) return false;
  if (present(j, "weights")) {
    if (!j["weights"].is_string() || !eosdata::parseWeightRequest(lower(j["weights"].get<std::string>()), r.weights)) {
      error = "weights: unknown scheme " + j["weights"].dump() + " (" + eosdata::kWeightNames + ")";
      return false;
    }
  }
  int linear = -1;
  eosdata::GivenParameters fix, start;
  if (!readFlag(j, "linear", linear, error) || !readExcluded(j, r.excluded, error) ||
      !readParameters(j, "fix", r.eos, fix, error) || !readParameters(j, "start", r.eos, start, error))
    return false;
  if (const eosdata::ParameterProblem p = eosdata::applyFixAndStart(fix, start, linear, r)) {
    const bool inFix = p.fault == eosdata::ParameterFault::VolumeOfLinear && fix.volume;
    error = parameterError(inFix ? "fix" : "start", p, r.eos);
    return false;
  }
  if (present(j, "file")) {
    if (!j["file"].is_string()) {
      error = "file: the name of the data file, or null";
      return false;
    }
    options.file = j["file"].get<std::string>();
    options.hasFile = true;
  }
  return true;
}

bool readTypedModel(std::string_view json, eosdata::EvalModel& model, std::string& error) {
  Json j;
  if (!parseObject(json, j, error) || !knownKeys(j, {"eos", "linear", "param"}, error)) return false;
  eosdata::EosKind kind;
  int asked = -1;
  eosdata::GivenParameters given;
  if (!readEos(j, kind, error) || !readFlag(j, "linear", asked, error) ||
      !readParameters(j, "param", kind, given, error))
    return false;
  bool linear = false;
  eosdata::ParameterProblem p = eosdata::linearModel(asked, given, linear);
  if (!p) p = eosdata::firstMissing(kind, given, linear);
  if (p) {
    error = parameterError("param", p, kind);
    return false;
  }
  const double* v = given.value;
  if (eosdata::evalModelOf(kind, linear, {given.volumeLike(), v[1], v[2], v[3]}, model, error)) return true;
  error = "param: " + error;
  return false;
}

}  // namespace web
