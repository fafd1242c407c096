// eoscore.fit's keywords as a fit request.
#include "fit_request.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "arrays.h"
#include "eosdata/fit_request.h"

namespace eoscore_python {

namespace {

eosdata::WeightRequest weightRequest(const std::string& weights) {
  eosdata::WeightRequest request;
  if (eosdata::parseWeightRequest(weights, request)) return request;
  throw py::value_error("weights: '" + weights + "' is not one of " + eosdata::kWeightNames);
}

// The message of a request rule broken by `keyword`, as a ValueError.
[[noreturn]] void refuseParameters(const char* keyword, const eosdata::ParameterProblem& p,
                                   const eosdata::EosKind& kind) {
  using F = eosdata::ParameterFault;
  const std::string head = std::string(keyword) + ": ";
  switch (p.fault) {
    case F::UnknownName: throw py::value_error(head + "unknown parameter '" + p.name + "' (Vo, Ko, Kp, Kpp, or ao)");
    case F::NotOfType: throw py::value_error(head + p.name + " is not a parameter of a Murnaghan model");
    case F::Implied:
      throw py::value_error(head + eosdata::parameterName(p.slot, false) + " is implied by " +
                            eosdata::eosShortName(kind) + " and cannot be given");
    case F::GivenTwice: throw py::value_error(head + "two values for " + p.name);
    case F::NotFinite: throw py::value_error(std::string(keyword) + "[" + p.name + "] must be finite");
    case F::FixedAndStarted: throw py::value_error("fix, start: " + p.name + " is both fixed and started");
    case F::EdgeAndVolume: throw py::value_error("fix, start: give the first parameter as ao or as Vo, not both");
    case F::VolumeOfLinear:
      throw py::value_error(head + "a linear fit takes ao, its zero-pressure cell edge, not Vo");
    default: throw py::value_error(head + p.name);
  }
}

// Reads {name: value} of fix or start.
eosdata::GivenParameters parameterValues(const py::object& values, const char* keyword, const eosdata::EosKind& kind) {
  eosdata::GivenParameters given;
  if (values.is_none()) return given;
  if (!py::isinstance<py::dict>(values)) {
    throw py::type_error(std::string(keyword) + " must be a dict of parameter names and values");
  }
  for (const auto& [key, item] : values.cast<py::dict>()) {
    if (!py::isinstance<py::str>(key)) throw py::type_error(std::string(keyword) + ": parameter names are strings");
    const std::string name = key.cast<std::string>();
    const double value = toNumber(item, (std::string(keyword) + "[" + name + "]").c_str());
    if (const eosdata::ParameterProblem p = eosdata::addParameter(kind, name, value, given)) {
      refuseParameters(keyword, p, kind);
    }
  }
  return given;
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

eosdata::SigmaRequest sigmaRequest(const py::object& sigma, const char* keyword) {
  eosdata::SigmaRequest out;
  if (sigma.is_none()) return out;
  std::string text;
  if (py::isinstance<py::str>(sigma)) {
    text = sigma.cast<std::string>();
  } else {
    const double v = toNumber(sigma, keyword);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    text = buffer;
  }
  if (!eosdata::parseSigmaRequest(text, out)) {
    throw py::value_error(std::string(keyword) + ": cannot read '" + text +
                          "' (a number, 'PCT%' or 'PCT%,MIN', none negative)");
  }
  return out;
}

void readPriors(const py::object& prior, eosdata::FitRequest& request) {
  if (prior.is_none()) return;
  if (!py::isinstance<py::dict>(prior)) throw py::type_error("prior must be a dict {name: (value, sigma)}");
  for (const auto& [key, item] : prior.cast<py::dict>()) {
    if (!py::isinstance<py::str>(key)) throw py::type_error("prior: parameter names are strings");
    const std::string name = key.cast<std::string>();
    eosdata::PriorRequest p;
    p.slot = eosdata::parameterSlot(name, p.cellEdge);
    if (p.slot < 0) throw py::value_error("prior: unknown parameter '" + name + "' (Vo, Ko, Kp, Kpp, or ao)");
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
    if (!py::isinstance<py::sequence>(item) || py::isinstance<py::str>(item) || pair.size() != 2)
      throw py::type_error("prior[" + name + "] must be a pair (value, sigma)");
    p.value = toNumber(pair[0], ("prior[" + name + "]").c_str());
    p.sigma = toNumber(pair[1], ("prior[" + name + "]").c_str());
    if (!std::isfinite(p.value) || !(p.sigma > 0.0) || !std::isfinite(p.sigma))
      throw py::value_error("prior[" + name + "]: the value must be finite and the sigma above 0");
    request.priors.push_back(p);
  }
}

}  // namespace

bool isSigmaRequest(const py::object& sigma) {
  return py::isinstance<py::str>(sigma) || py::isinstance<py::float_>(sigma) || py::isinstance<py::int_>(sigma);
}

eosdata::FitRequest fitRequest(const FitKeywords& keywords, std::size_t rows) {
  eosdata::FitRequest request;
  if (!eosdata::parseEosKind(keywords.eos, request.eos)) {
    throw py::value_error("eos: unknown EoS type '" + keywords.eos + "' (one of " + eosdata::eosNameList() + ")");
  }
  request.weights = weightRequest(keywords.weights);
  const eosdata::GivenParameters fix = parameterValues(keywords.fix, "fix", request.eos);
  const eosdata::GivenParameters start = parameterValues(keywords.start, "start", request.eos);
  // linear=False is the keyword's default, not a refusal of ao.
  if (const eosdata::ParameterProblem p = eosdata::applyFixAndStart(fix, start, keywords.linear ? 1 : -1, request)) {
    refuseParameters(fix.volume ? "fix" : "start", p, request.eos);
  }
  request.excluded = excludedRows(keywords.exclude, rows);
  readPriors(keywords.prior, request);
  if (isSigmaRequest(keywords.sigmaP)) request.sigmaP = sigmaRequest(keywords.sigmaP, "sigma_P");
  if (isSigmaRequest(keywords.sigmaV)) request.sigmaV = sigmaRequest(keywords.sigmaV, "sigma_V");
  return request;
}

}  // namespace eoscore_python
