// A model evaluated at a list of pressures or volumes, as talvor eval and
// the web page give it: P, V (a for a cell-edge model), K, K', f and F, and
// with a fit's covariance the sigmas of V (a) or P, K and K', in double
// precision. A pressure the model's branch through Vo does not reach has no
// volume: its cells are NaN (json null), never Vo.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <eoscore/isotherm.h>
#include <eoscore/propagation.h>

#include "eosdata/fit_record.h"
#include "eosdata/fit_request.h"

namespace eosdata {

struct EvalModel {
  eos::Isotherm model;
  eos::Covariance covariance;  // in volume terms
  bool hasCovariance = false;
};

// The final model of a fit (its implied values recomputed from the others)
// with its covariance (none when no parameter was refined). False with the
// reason for the user when the model cannot be evaluated (modelFault) or its
// covariance gives no sigmas.
bool evalModelOf(const FitRecord& record, EvalModel& e, std::string& fault);

// A model given parameter by parameter (talvor eval's --param, the page's
// typed model; Vo volume-like, the cube of ao for a linear model), without
// covariance, implied values applied. False with modelFault's reason.
bool evalModelOf(EosKind kind, bool linear, const eos::Parameters& p, EvalModel& e, std::string& fault);

struct EvalTable {
  // "P", "V" or "a", "K", "Kp", "f", "F" ("eta", "lnH" for Vinet); with a
  // covariance then "sigma_V"
  // (or "sigma_a") at pressures, "sigma_P" at volumes, "sigma_K", "sigma_Kp".
  std::vector<std::string> names;
  std::vector<std::vector<double>> rows;  // one per value, NaN where there is none
};

// Evaluates at each pressure (atPressure) or volume (cell edge for a linear
// model) of `values`, in order.
EvalTable evalTable(const EvalModel& e, bool atPressure, std::span<const double> values);

// The json of a table: an array of one object a row, keyed by the names,
// null where there is no value, ending with a line end.
std::string evalTableJson(std::span<const std::string> names, std::span<const std::vector<double>> rows);
inline std::string evalTableJson(const EvalTable& table) { return evalTableJson(table.names, table.rows); }

}  // namespace eosdata
