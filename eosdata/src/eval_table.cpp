// A model evaluated at pressures or volumes, with the sigmas its covariance gives.
#include "eosdata/eval_table.h"

#include <cmath>
#include <limits>

#include "json_text.h"

namespace eosdata {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Row = std::vector<double>;

void addStrain(const eoscore::EosModel& m, double V, Row& row) {
  if (m.type == eoscore::kMurnaghan || !std::isfinite(V)) {
    row.insert(row.end(), {kNaN, kNaN});
    return;
  }
  const double f = eoscore::strainAtVolume(m, V);
  row.insert(row.end(), {f, eoscore::normalisedPressureAtStrain(m, f)});
}

Row rowAtPressure(const EvalModel& e, double P) {
  const eoscore::EosModel& m = e.model;
  const bool linear = m.linear == 1;
  double V = kNaN;
  eoscore::StateAtPressure s;
  const bool found = e.hasCovariance ? eoscore::stateAtPressure(m, e.covariance, P, s) : eoscore::solveVolume(m, P, V);
  if (!found) {
    Row row(e.hasCovariance ? 9 : 6, kNaN);
    row[0] = P;
    return row;
  }
  if (e.hasCovariance) V = s.V.value;
  Row row{P, linear ? std::cbrt(V) : V, eoscore::bulkModulusAtVolume(m, V), eoscore::bulkModulusDerivativeAtVolume(m, V)};
  addStrain(m, V, row);
  if (e.hasCovariance) row.insert(row.end(), {linear ? s.a.sigma : s.V.sigma, s.K.sigma, s.Kp.sigma});
  return row;
}

Row rowAtVolume(const EvalModel& e, double given) {
  const eoscore::EosModel& m = e.model;
  const double V = m.linear == 1 ? given * (given * given) : given;
  Row row{eoscore::pressureAtVolume(m, V), given, eoscore::bulkModulusAtVolume(m, V),
          eoscore::bulkModulusDerivativeAtVolume(m, V)};
  addStrain(m, V, row);
  if (e.hasCovariance) {
    const eoscore::StateAtVolume s = eoscore::stateAtVolume(m, e.covariance, V);
    row.insert(row.end(), {s.P.sigma, s.K.sigma, s.Kp.sigma});
  }
  return row;
}

}  // namespace

EvalModel evalModelOf(const FitRecord& record) {
  EvalModel e;
  e.model = record.model;
  e.covariance = record.volumeCovariance;
  e.hasCovariance = record.volumeCovariance.count > 0;
  return e;
}

EvalTable evalTable(const EvalModel& e, bool atPressure, std::span<const double> values) {
  EvalTable t;
  const bool linear = e.model.linear == 1;
  t.names = {"P", linear ? "a" : "V", "K", "Kp", "f", "F"};
  if (e.hasCovariance) {
    t.names.push_back(atPressure ? (linear ? "sigma_a" : "sigma_V") : "sigma_P");
    t.names.insert(t.names.end(), {"sigma_K", "sigma_Kp"});
  }
  t.rows.reserve(values.size());
  for (double v : values) t.rows.push_back(atPressure ? rowAtPressure(e, v) : rowAtVolume(e, v));
  return t;
}

std::string evalTableJson(const EvalTable& table) {
  std::string out = "[";
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    for (std::size_t k = 0; k < table.names.size(); ++k) {
      out += (k ? ", \"" : "\"") + table.names[k] + "\": ";
      detail::appendNumber(out, table.rows[i][k]);
    }
    out += "}";
  }
  return out + (table.rows.empty() ? "]\n" : "\n]\n");
}

}  // namespace eosdata
