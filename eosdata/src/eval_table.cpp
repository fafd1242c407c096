// A model evaluated at pressures or volumes, with the sigmas its covariance gives.
#include "eosdata/eval_table.h"

#include <cmath>
#include <limits>
#include <optional>

#include <eoscore/model_conversion.h>

#include "eosdata/model_checks.h"
#include "json_text.h"

namespace eosdata {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Row = std::vector<double>;

// f and F(f) of the model at V; NaN for Murnaghan and where V is not a number.
void addStrain(const eos::Isotherm& m, double V, Row& row) {
  const double f = eos::strain(m, V);
  row.insert(row.end(), {f, std::isnan(f) ? kNaN : eos::normalisedPressure(m, f)});
}

Row rowAtPressure(const EvalModel& e, double P) {
  const eos::Isotherm& m = e.model;
  const std::optional<eos::StateAtPressure> s = eos::stateAtPressure(m, e.covariance, P);
  if (!s) return Row{P, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const double V = s->V.value;
  Row row{P, m.linear ? std::cbrt(V) : V, s->K.value, s->Kp.value};
  addStrain(m, V, row);
  if (e.hasCovariance) row.insert(row.end(), {m.linear ? s->a.sigma : s->V.sigma, s->K.sigma, s->Kp.sigma});
  return row;
}

Row rowAtVolume(const EvalModel& e, double given) {
  const eos::Isotherm& m = e.model;
  const double V = m.linear ? given * (given * given) : given;
  const eos::StateAtVolume s = eos::stateAtVolume(m, e.covariance, V);
  Row row{s.P.value, given, s.K.value, s.Kp.value};
  addStrain(m, V, row);
  if (e.hasCovariance) row.insert(row.end(), {s.P.sigma, s.K.sigma, s.Kp.sigma});
  return row;
}

}  // namespace

bool evalModelOf(const FitRecord& record, EvalModel& e, std::string& fault) {
  fault = modelFault(record.model);
  if (!fault.empty()) return false;
  if (!positiveSemiDefinite(record.volumeCovariance)) {
    fault = "the covariance is not positive semi-definite (a variance below 0, or a correlation beyond 1): it "
            "gives no sigmas";
    return false;
  }
  // The implied values follow from the others, whatever the file holds.
  e.model = eoscore::isothermOf(record.model);
  eos::applyImpliedValues(e.model);
  e.covariance = eoscore::covarianceOf(record.volumeCovariance);
  e.hasCovariance = record.volumeCovariance.count > 0;
  return true;
}

bool evalModelOf(EosKind kind, bool linear, const eos::Parameters& p, EvalModel& e, std::string& fault) {
  e = {};
  e.model = isothermOf(kind, linear, p);
  fault = modelFault(eoscore::consoleModelOf(e.model));
  return fault.empty();
}

EvalTable evalTable(const EvalModel& e, bool atPressure, std::span<const double> values) {
  EvalTable t;
  const bool linear = e.model.linear;
  t.names = {"P", linear ? "a" : "V", "K", "Kp", strainName(e.model.type), normalisedPressureName(e.model.type)};
  if (e.hasCovariance) {
    t.names.push_back(atPressure ? (linear ? "sigma_a" : "sigma_V") : "sigma_P");
    t.names.insert(t.names.end(), {"sigma_K", "sigma_Kp"});
  }
  t.rows.reserve(values.size());
  for (double v : values) t.rows.push_back(atPressure ? rowAtPressure(e, v) : rowAtVolume(e, v));
  return t;
}

std::string evalTableJson(std::span<const std::string> names, std::span<const std::vector<double>> rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    for (std::size_t k = 0; k < names.size(); ++k) {
      out += (k ? ", \"" : "\"") + names[k] + "\": ";
      detail::appendJsonNumber(out, rows[i][k]);
    }
    out += "}";
  }
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace eosdata
