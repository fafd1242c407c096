// The page's requests read from json into the records eosdata takes.
#include "page_requests.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <eoscore/eoscore.h>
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

bool readEos(const Json& j, eosdata::EosKind& kind, std::string& error) {
  if (!j.contains("eos") || j["eos"].is_null()) return true;
  if (j["eos"].is_string() && eosdata::parseEosKind(j["eos"].get<std::string>(), kind)) return true;
  error = "eos: unknown EoS type " + j["eos"].dump() + " (murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4)";
  return false;
}

bool readFlag(const Json& j, const char* key, bool& flag, std::string& error) {
  if (!j.contains(key) || j[key].is_null()) return true;
  if (j[key].is_boolean()) {
    flag = j[key].get<bool>();
    return true;
  }
  error = std::string(key) + ": true or false";
  return false;
}

// The slot `name` names in a model of `kind`; unknown names, names the type
// does not have and implied parameters are refused, as talvor refuses them.
bool slotOf(const char* key, const std::string& name, eosdata::EosKind kind, int& slot, bool& edge,
            std::string& error) {
  slot = eosdata::parameterSlot(name, edge);
  const std::string head = std::string(key) + ": ";
  if (slot < 0) error = head + "unknown parameter '" + name + "' (Vo, Ko, Kp, Kpp; ao for cell edges)";
  else if (slot >= eosdata::parameterCount(kind.type)) error = head + "a Murnaghan EoS has no " + name;
  else if (eosdata::parameterImplied(kind, slot))
    error = head + name + " is implied by " + eosdata::eosShortName(kind) + " and cannot be given";
  else return true;
  return false;
}

// {NAME: value} of fix or start into the slots; `edge` says whether slot 0
// was named ao.
bool readParameters(const Json& j, const char* key, eosdata::EosKind kind, bool given[4], double values[4],
                    bool& edge, std::string& error) {
  if (!j.contains(key) || j[key].is_null()) return true;
  const Json& object = j[key];
  if (!object.is_object()) {
    error = std::string(key) + ": an object of parameter names and values, as {\"Vo\": 46.5}";
    return false;
  }
  for (const auto& [name, value] : object.items()) {
    int slot;
    bool slotEdge;
    if (!slotOf(key, name, kind, slot, slotEdge, error)) return false;
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
      error = std::string(key) + ": " + name + " must be a finite number";
      return false;
    }
    if (given[slot]) {
      error = std::string(key) + ": " + name + " given twice";
      return false;
    }
    given[slot] = true;
    values[slot] = value.get<double>();
    if (slot == 0) edge = slotEdge;
  }
  return true;
}

bool readExcluded(const Json& j, std::vector<int>& rows, std::string& error) {
  if (!j.contains("exclude") || j["exclude"].is_null()) return true;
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

}  // namespace

bool readFitOptions(std::string_view json, FitOptions& options, std::string& error) {
  Json j;
  if (!parseObject(json, j, error)) return false;
  static const char* const kKeys[] = {"eos", "weights", "fix", "start", "exclude", "linear", "file"};
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) ==
        std::end(kKeys)) {
      error = "unknown option '" + key + "' (eos, weights, fix, start, exclude, linear, file)";
      return false;
    }
  }
  eosdata::FitRequest& r = options.request;
  if (!readEos(j, r.eos, error)) return false;
  if (j.contains("weights") && !j["weights"].is_null()) {
    if (!j["weights"].is_string() || !eosdata::parseWeightRequest(lower(j["weights"].get<std::string>()), r.weights)) {
      error = "weights: unknown scheme " + j["weights"].dump() + " (auto, unit, p, v, both)";
      return false;
    }
  }
  bool linear = false, fixEdge = false, startEdge = false;
  if (!readFlag(j, "linear", linear, error) || !readExcluded(j, r.excluded, error) ||
      !readParameters(j, "fix", r.eos, r.fixed, r.fixValue, fixEdge, error) ||
      !readParameters(j, "start", r.eos, r.started, r.startValue, startEdge, error))
    return false;
  for (int k = 0; k < 4; ++k) {
    if (r.fixed[k] && r.started[k]) {
      error = std::string("start: ") + eosdata::parameterName(k, fixEdge || startEdge) + " is also given to fix";
      return false;
    }
  }
  r.cellEdgeValues = (r.fixed[0] && fixEdge) || (r.started[0] && startEdge);
  r.linear = linear || r.cellEdgeValues;
  if (j.contains("file") && !j["file"].is_null()) {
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
  if (!parseObject(json, j, error)) return false;
  eosdata::EosKind kind;
  bool linear = false;
  if (!readEos(j, kind, error) || !readFlag(j, "linear", linear, error)) return false;
  bool given[4] = {false, false, false, false};
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  bool edge = false;
  if (!readParameters(j, "param", kind, given, values, edge, error)) return false;
  linear = linear || edge;
  for (int k = 0; k < eosdata::parameterCount(kind.type); ++k) {
    if (!given[k] && !eosdata::parameterImplied(kind, k)) {
      error = std::string("param: ") + eosdata::eosShortName(kind) + " needs " + eosdata::parameterName(k, linear);
      return false;
    }
  }
  const double vo = edge ? values[0] * (values[0] * values[0]) : values[0];
  model = {};
  model.model = {kind.type, kind.order, linear ? 1 : 0, vo, values[1], values[2], values[3]};
  eoscore::applyImpliedValues(model.model);
  return true;
}

}  // namespace web
