// talvor eval: the model of a fit's json, or one given by --eos and --param,
// at each pressure or volume of a list: P, V (a), K, K', f and F, with the
// sigmas its covariance gives. A pressure the model's branch through Vo does
// not reach has no volume: its cells are empty, never Vo.
#include "eval_command.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <vector>

#include <eoscore/eoscore.h>
#include <eoscore/uncertainty.h>
#include <eosdata/fit_json.h>

#include "eval_tables.h"
#include "output_file.h"
#include "thermal_eval_command.h"

namespace talvor::batch {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EvalModel {
  eoscore::EosModel model{};
  eoscore::ParameterCovariance covariance;
  bool hasCovariance = false;
};

// One output row: P, V (or a), K, Kp, f, F, then the three sigmas.
using Row = std::vector<double>;

bool loadModel(const EvalArguments& args, EvalModel& m, std::ostream& err) {
  if (args.model.empty()) {
    const double vo = args.cellEdgeValue ? args.param[0] * (args.param[0] * args.param[0]) : args.param[0];
    m.model = {args.eos.type, args.eos.order, args.linear ? 1 : 0, vo, args.param[1], args.param[2], args.param[3]};
    eoscore::applyImpliedValues(m.model);
    return true;
  }
  eosdata::FitRecord record;
  std::string error;
  if (!eosdata::readFitJsonFile(args.model, record, error)) {
    err << error << "\n";
    return false;
  }
  if (record.status != eos::MinimiserStatus::Converged)
    err << args.model << ": note: the fit of this model did not converge (" << eosdata::statusName(record.status)
        << ")\n";
  m.model = record.model;
  m.covariance = record.volumeCovariance;
  m.hasCovariance = record.volumeCovariance.count > 0;
  return true;
}

void addStrain(const eoscore::EosModel& m, double V, Row& row) {
  if (m.type == eoscore::kMurnaghan || !std::isfinite(V)) {
    row.insert(row.end(), {kNaN, kNaN});
    return;
  }
  const double f = eoscore::strainAtVolume(m, V);
  row.insert(row.end(), {f, eoscore::normalisedPressureAtStrain(m, f)});
}

Row atPressure(const EvalModel& e, double P) {
  const eoscore::EosModel& m = e.model;
  const bool linear = m.linear == 1;
  double V = kNaN;
  eoscore::StateAtPressure s;
  const bool found = e.hasCovariance ? eoscore::stateAtPressure(m, e.covariance, P, s) : eoscore::solveVolume(m, P, V);
  if (!found) return Row{P, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  if (e.hasCovariance) V = s.V.value;
  Row row{P, linear ? std::cbrt(V) : V, eoscore::bulkModulusAtVolume(m, V), eoscore::bulkModulusDerivativeAtVolume(m, V)};
  addStrain(m, V, row);
  if (e.hasCovariance) row.insert(row.end(), {linear ? s.a.sigma : s.V.sigma, s.K.sigma, s.Kp.sigma});
  return row;
}

Row atVolume(const EvalModel& e, double given) {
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

std::vector<std::string> columnNames(const EvalArguments& args, const EvalModel& e) {
  const bool linear = e.model.linear == 1;
  std::vector<std::string> names{"P", linear ? "a" : "V", "K", "Kp", "f", "F"};
  if (e.hasCovariance) {
    names.push_back(args.atPressure ? (linear ? "sigma_a" : "sigma_V") : "sigma_P");
    names.insert(names.end(), {"sigma_K", "sigma_Kp"});
  }
  return names;
}


}  // namespace

std::string csvTable(const std::vector<std::string>& names, const std::vector<Row>& rows) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) out += (k ? "," : "") + names[k];
  out += "\n";
  for (const Row& row : rows) {
    for (std::size_t k = 0; k < names.size(); ++k) out += (k ? "," : "") + eosdata::shortestNumber(row[k]);
    out += "\n";
  }
  return out;
}

std::string jsonTable(const std::vector<std::string>& names, const std::vector<Row>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string v = eosdata::shortestNumber(rows[i][k]);
      out += (k ? ", \"" : "\"") + names[k] + "\": " + (v.empty() ? "null" : v == "-0" ? "-0.0" : v);
    }
    out += "}";
  }
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

std::string textTable(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows,
                      std::size_t volumeColumn) {
  std::string out;
  char cell[64];
  for (const std::string& name : names) {
    std::snprintf(cell, sizeof cell, "%14s", name.c_str());
    out += cell;
  }
  out += "\n";
  for (const std::vector<double>& row : rows) {
    const bool noVolume = volumeColumn < row.size() && std::isnan(row[volumeColumn]);
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (noVolume && k == volumeColumn) std::snprintf(cell, sizeof cell, "%14s", "no volume");
      else if (std::isnan(row[k])) std::snprintf(cell, sizeof cell, "%14s", "");
      else std::snprintf(cell, sizeof cell, "%14.8g", row[k]);
      out += cell;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

int runEvalCommand(const EvalArguments& args, std::ostream& out, std::ostream& err) {
  if (const int status = runThermalEvalCommand(args, out, err); status >= 0) return status;
  EvalModel e;
  if (!loadModel(args, e, err)) return 1;
  std::vector<Row> rows;
  rows.reserve(args.values.size());
  for (double v : args.values) rows.push_back(args.atPressure ? atPressure(e, v) : atVolume(e, v));
  const std::vector<std::string> names = columnNames(args, e);
  const std::string text = args.format == OutputFormat::Json  ? jsonTable(names, rows)
                           : args.format == OutputFormat::Text ? textTable(names, rows, args.atPressure ? 1 : kNoVolumeColumn)
                                                               : csvTable(names, rows);
  std::string why;
  if (writeWhole(args.output.empty() ? "-" : args.output, text, out, why)) return 0;
  err << "talvor eval: cannot write " << args.output << ": " << why << "\n";
  return 1;
}

}  // namespace talvor::batch
