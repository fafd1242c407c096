// eoscore.fit's keywords as a fit request.
#include "fit_request.h"

#include <cmath>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "arrays.h"
#include "eosdata/names.h"

namespace eoscore_python {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

eosdata::WeightRequest weightRequest(const std::string& weights) {
  eosdata::WeightRequest request;
  if (eosdata::parseWeightRequest(lower(weights), request)) return request;
  throw py::value_error("weights: '" + weights + "' is not one of auto, unit, p, v, both");
}

// Reads {name: value} of fix or start into the request's slots. `edgeSeen`
// and `volumeSeen` say how slot 0 was named so far: values of one request
// are all volumes or all cell edges.
void readParameterValues(const py::object& values, const char* keyword, bool set[4], double value[4],
                         bool& edgeSeen, bool& volumeSeen) {
  if (values.is_none()) return;
  if (!py::isinstance<py::dict>(values)) {
    throw py::type_error(std::string(keyword) + " must be a dict of parameter names and values");
  }
  for (const auto& [key, item] : values.cast<py::dict>()) {
    if (!py::isinstance<py::str>(key)) throw py::type_error(std::string(keyword) + ": parameter names are strings");
    const std::string name = key.cast<std::string>();
    bool edge = false;
    const int slot = eosdata::parameterSlot(name, edge);
    if (slot < 0) {
      throw py::value_error(std::string(keyword) + ": unknown parameter '" + name + "' (Vo, Ko, Kp, Kpp, or ao)");
    }
    if (slot == 0) (edge ? edgeSeen : volumeSeen) = true;
    if (set[slot]) throw py::value_error(std::string(keyword) + ": two values for " + name);
    set[slot] = true;
    value[slot] = toNumber(item, (std::string(keyword) + "[" + name + "]").c_str());
    if (!std::isfinite(value[slot])) throw py::value_error(std::string(keyword) + "[" + name + "] must be finite");
  }
}

std::vector<int> excludedRows(const py::object& exclude, std::size_t rows) {
  std::vector<int> out;
  if (exclude.is_none()) return out;
  const py::array a = py::module_::import("numpy").attr("asarray")(exclude);
  const char kind = a.dtype().kind();
  if (a.ndim() > 1) throw py::value_error("exclude must be a list of indices or a boolean mask");
  if (kind == 'b') {
    if (a.ndim() != 1 || static_cast<std::size_t>(a.size()) != rows) {
      throw py::value_error("exclude: a boolean mask needs one value per point (" + std::to_string(rows) + ")");
    }
    const auto mask = a.cast<py::array_t<bool, py::array::c_style | py::array::forcecast>>();
    for (py::ssize_t i = 0; i < mask.size(); ++i) {
      if (mask.data()[i]) out.push_back(static_cast<int>(i));
    }
    return out;
  }
  if (kind != 'i' && kind != 'u' && !(a.size() == 0)) {
    throw py::type_error("exclude must hold integer indices (0-based) or be a boolean mask");
  }
  const auto n = static_cast<long long>(rows);
  if (kind == 'u') {
    // Unsigned indices read as signed would wrap: 2**64-1 became -1, the last row.
    const auto big = a.cast<py::array_t<unsigned long long, py::array::c_style | py::array::forcecast>>();
    for (py::ssize_t i = 0; i < big.size(); ++i) {
      if (big.data()[i] >= static_cast<unsigned long long>(n))
        throw py::value_error("exclude: index " + std::to_string(big.data()[i]) + " is out of range for " +
                              std::to_string(rows) + " points");
    }
  }
  const auto indices = a.cast<py::array_t<long long, py::array::c_style | py::array::forcecast>>();
  for (py::ssize_t i = 0; i < indices.size(); ++i) {
    long long index = indices.data()[i];
    if (index < -n || index >= n) {
      throw py::value_error("exclude: index " + std::to_string(index) + " is out of range for " +
                            std::to_string(rows) + " points");
    }
    out.push_back(static_cast<int>(index < 0 ? index + n : index));  // from the end, as numpy
  }
  return out;
}

}  // namespace

eosdata::FitRequest fitRequest(const FitKeywords& keywords, std::size_t rows) {
  eosdata::FitRequest request;
  if (!eosdata::parseEosKind(keywords.eos, request.eos)) {
    throw py::value_error("eos: unknown EoS type '" + keywords.eos +
                          "' (one of murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4)");
  }
  request.weights = weightRequest(keywords.weights);
  bool edge = false, volume = false;
  readParameterValues(keywords.fix, "fix", request.fixed, request.fixValue, edge, volume);
  readParameterValues(keywords.start, "start", request.started, request.startValue, edge, volume);
  if (edge && volume) throw py::value_error("fix, start: give the first parameter as ao or as Vo, not both");
  for (int slot = 0; slot < 4; ++slot) {
    if (request.fixed[slot] && request.started[slot]) {
      throw py::value_error(std::string("fix, start: ") + eosdata::parameterName(slot, edge) +
                            " is both fixed and started");
    }
  }
  request.cellEdgeValues = edge;
  request.linear = keywords.linear || edge;  // ao names the cell edge of a linear model, as in talvor fit
  request.excluded = excludedRows(keywords.exclude, rows);
  return request;
}

}  // namespace eoscore_python
