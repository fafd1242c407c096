// Fitting a data table: the request checked against the table, the
// weighting chosen, a starting model, the engine, and the record of it all.
#include "eosdata/fit_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <optional>

#include <eoscore/isotherm_fit.h>
#include <eoscore/uncertainty.h>

#include "eosdata/thermal_fit.h"
#include "fit_rows.h"

namespace eosdata {
namespace {

using detail::FitRows;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool refuse(RequestError& error, RequestFault fault, std::string message) {
  error.fault = fault;
  error.message = std::move(message);
  return false;
}

bool checkRequest(const DataTable& table, const FitRequest& q, bool linear, RequestError& error) {
  if (linear && table.volume)
    return refuse(error, RequestFault::VolumeColumnLinear,
                  "the file names volumes (V); a linear fit needs cell edges (a column named a)");
  for (int row : q.excluded) {
    if (row < 0 || static_cast<std::size_t>(row) >= table.rows())
      return refuse(error, RequestFault::ExcludedRowOutOfRange,
                    "no row " + std::to_string(row + 1) + " to exclude: the file has " +
                        std::to_string(table.rows()) + " rows");
  }
  for (int k = 0; k < 4; ++k) {
    if (!q.fixed[k] && !q.started[k]) continue;
    if (k >= parameterCount(q.eos.type) || parameterImplied(q.eos, k))
      return refuse(error, RequestFault::ImpliedParameter,
                    std::string(parameterName(k, linear)) + " is implied by " + eosShortName(q.eos) +
                        " and cannot be given");
  }
  return true;
}

// Which parameters are refined: those of the order that are not implied and
// not fixed.
void refinedSlots(const FitRequest& q, int refine[4]) {
  for (int k = 0; k < 4; ++k) {
    refine[k] = k < parameterCount(q.eos.type) && !parameterImplied(q.eos, k) && !q.fixed[k] ? 1 : 0;
  }
}

bool enoughRows(const FitRows& rows, const int refine[4], RequestError& error) {
  const int k = refine[0] + refine[1] + refine[2] + refine[3];
  const int n = static_cast<int>(rows.P.size());
  if (n > k && n > 0) return true;
  std::string message = std::to_string(k) + " refined parameters need at least " + std::to_string(k + 1) +
                        " data rows; " + std::to_string(n) + (n == 1 ? " is" : " are") + " fitted";
  if (rows.excludedCount > 0) message += " (" + std::to_string(rows.excludedCount) + " excluded)";
  return refuse(error, RequestFault::TooFewPoints, message);
}

eos::EosType isothermType(int type) {
  switch (type) {
    case eoscore::kMurnaghan: return eos::EosType::Murnaghan;
    case eoscore::kVinet: return eos::EosType::Vinet;
    case eoscore::kNaturalStrain: return eos::EosType::NaturalStrain;
    default: return eos::EosType::BirchMurnaghan;
  }
}

eos::Weighting isothermWeighting(eoscore::Weighting w) {
  switch (w) {
    case eoscore::Weighting::SigmaP: return eos::Weighting::SigmaP;
    case eoscore::Weighting::SigmaV: return eos::Weighting::SigmaV;
    case eoscore::Weighting::Both: return eos::Weighting::Both;
    default: return eos::Weighting::Unit;
  }
}

// The estimate from the data, then the values the request gives; implied
// values applied. Slot 0 values given as cell edges are cubed.
bool startingModel(const FitRequest& q, bool linear, const FitRows& rows, eos::Isotherm& m, RequestError& error) {
  m = eos::Isotherm{isothermType(q.eos.type), q.eos.order, linear, {kNaN, kNaN, kNaN, 0.0}};
  bool complete = true;
  for (int k = 0; k < parameterCount(q.eos.type); ++k) {
    if (!parameterImplied(q.eos, k) && !q.fixed[k] && !q.started[k]) complete = false;
  }
  // A request that gives every free parameter needs no estimate.
  if (!complete) {
    const eos::PvData data{rows.P, rows.V, {}, {}};
    const std::optional<eos::Isotherm> estimate =
        eos::estimateStart(m.type, m.order, linear, std::span<const eos::PvData>(&data, 1));
    if (!estimate)
      return refuse(error, RequestFault::NoStartingModel,
                    "the data give no starting model (they need two distinct points): give start values");
    m = *estimate;
  }
  for (int k = 0; k < 4; ++k) {
    if (!q.fixed[k] && !q.started[k]) continue;
    double v = q.fixed[k] ? q.fixValue[k] : q.startValue[k];
    if (k == 0 && q.cellEdgeValues) v = v * (v * v);
    m.p[eos::kAllParams[k]] = v;
  }
  m.linear = linear;
  eos::applyImpliedValues(m);
  return true;
}

}  // namespace

bool fitTable(const DataTable& table, const FitRequest& q, FitRecord& record, RequestError& error) {
  error = RequestError{};
  const bool linear = q.linear || table.cellEdge;
  if (!checkRequest(table, q, linear, error)) return false;
  if (const std::string range = temperatureRange(table, q.excluded); !range.empty())
    return refuse(error, RequestFault::TemperaturesVary, range);
  const FitRows rows = detail::fitRows(table, q.excluded, linear);
  detail::WeightChoice weights;
  if (!detail::chooseWeighting(table, rows, q.weights, linear, weights, error)) return false;
  int refine[4];
  refinedSlots(q, refine);
  if (!enoughRows(rows, refine, error)) return false;
  eos::IsothermFitRequest fit;
  if (!startingModel(q, linear, rows, fit.start, error)) return false;
  for (int k = 0; k < 4; ++k) fit.refine.set(eos::kAllParams[k], refine[k] == 1);
  fit.weighting = isothermWeighting(weights.weighting);
  fit.maxIterations = q.maxCycles;
  const eos::PvData data{rows.P, rows.V, rows.sigP, rows.sigV};
  const eos::IsothermFitResult result = eos::fitIsotherm(std::span<const eos::PvData>(&data, 1), fit);
  record = detail::fitRecord(table, rows, q, weights.weighting, result);
  record.note = weights.note;
  return true;
}

bool parseWeightRequest(std::string_view text, WeightRequest& weights) {
  constexpr struct {
    std::string_view name;
    WeightRequest request;
  } kNames[] = {{"auto", WeightRequest::Auto},
                {"unit", WeightRequest::Unit},
                {"p", WeightRequest::SigmaP},
                {"v", WeightRequest::SigmaV},
                {"both", WeightRequest::Both}};
  for (const auto& n : kNames) {
    if (text == n.name) {
      weights = n.request;
      return true;
    }
  }
  return false;
}

std::string rowList(const std::vector<int>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(rows[i]);
    if (j > i) out += (j == i + 1 ? ", " : "-") + std::to_string(rows[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace eosdata
