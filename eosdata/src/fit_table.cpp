// Fitting a data table: the request checked against the table, the
// weighting chosen, a starting model, the engine, and the record of it all.
#include "eosdata/fit_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <eoscore/leading_cycles.h>
#include <eoscore/uncertainty.h>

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

// The estimate from the data, then the values the request gives; implied
// values applied. Slot 0 values given as cell edges are cubed.
bool startingModel(const FitRequest& q, bool linear, const FitRows& rows, eoscore::EosModel& m,
                   RequestError& error) {
  m = eoscore::EosModel{q.eos.type, q.eos.order, linear ? 1 : 0, kNaN, kNaN, kNaN, 0.0};
  bool complete = true;
  for (int k = 0; k < parameterCount(q.eos.type); ++k) {
    if (!parameterImplied(q.eos, k) && !q.fixed[k] && !q.started[k]) complete = false;
  }
  // A request that gives every free parameter needs no estimate (and the
  // estimate costs more than the fit).
  if (!complete && !eoscore::estimateStartingModel(q.eos.type, q.eos.order, rows.data(), m))
    return refuse(error, RequestFault::NoStartingModel,
                  "the data give no starting model (they need two distinct points): give start values");
  double* slots[4] = {&m.Vo, &m.Ko, &m.Kp, &m.Kpp};
  for (int k = 0; k < 4; ++k) {
    if (!q.fixed[k] && !q.started[k]) continue;
    double v = q.fixed[k] ? q.fixValue[k] : q.startValue[k];
    if (k == 0 && q.cellEdgeValues) v = v * (v * v);
    *slots[k] = v;
  }
  m.linear = linear ? 1 : 0;
  eoscore::applyImpliedValues(m);
  return true;
}

// A fit that ended (converged or at the cycle limit) with values outside
// the EoS's domain, or NaN, is no result: every P = 1 fitted to Ko = -0.36
// with a status of converged.
bool leftTheDomain(const FitRecord& r) {
  if (r.status != eoscore::FitStatus::Converged && r.status != eoscore::FitStatus::CycleLimit) return false;
  const eoscore::EosModel& m = r.model;
  const bool finite = std::isfinite(m.Vo) && std::isfinite(m.Ko) && std::isfinite(m.Kp) && std::isfinite(m.Kpp) &&
                      !std::isnan(r.chi2w);
  return !finite || !(m.Vo > 0.0) || !(m.Ko > 0.0);
}

}  // namespace

bool fitTable(const DataTable& table, const FitRequest& q, FitRecord& record, RequestError& error) {
  error = RequestError{};
  const bool linear = q.linear || table.cellEdge;
  if (!checkRequest(table, q, linear, error)) return false;
  const FitRows rows = detail::fitRows(table, q.excluded, linear);
  detail::WeightChoice weights;
  if (!detail::chooseWeighting(table, rows, q.weights, linear, weights, error)) return false;
  eoscore::FitOptions options;
  refinedSlots(q, options.refine);
  options.weighting = weights.weighting;
  options.maxCycles = q.maxCycles;
  options.interrupt = q.interrupt;
  if (!enoughRows(rows, options.refine, error)) return false;
  eoscore::EosModel start;
  if (!startingModel(q, linear, rows, start, error)) return false;
  // The cycles before the last run in eoscore's faster arithmetic; the
  // result, its cycle count included, is fitEos's from `start`.
  const eoscore::FitResult result = eoscore::fitWithLeadingCycles(start, options, rows.data());
  record = detail::fitRecord(table, rows, q, weights.weighting, result);
  record.note = weights.note;
  if (leftTheDomain(record)) record.status = eoscore::FitStatus::Diverged;
  return true;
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
