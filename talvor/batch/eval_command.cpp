// talvor eval: the model of a fit's json, or one given by --eos and --param,
// at each pressure or volume of a list: P, V (a), K, K', f and F, with the
// sigmas its covariance gives. A pressure the model's branch through Vo does
// not reach has no volume: its cells are empty, never Vo.
#include "eval_command.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include <eoscore/model_conversion.h>
#include <eoscore/propagation.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_request.h>

#include "model_checks.h"
#include "csv_tables.h"
#include "eval_tables.h"
#include "output_file.h"
#include "thermal_eval_command.h"

namespace talvor::batch {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EvalModel {
  eos::Isotherm model;
  eos::Covariance covariance;
  bool hasCovariance = false;
};

// One output row: P, V (or a), K, Kp, f, F, then the three sigmas.
using Row = std::vector<double>;

// The model to evaluate; the exit status when there is none (1 for a
// model file, 2 for the arguments).
int loadModel(const EvalArguments& args, EvalModel& m, std::ostream& err) {
  if (args.model.empty()) {
    const double vo = args.cellEdgeValue ? args.param[0] * (args.param[0] * args.param[0]) : args.param[0];
    m.model = eosdata::isothermOf(args.eos, args.linear, {vo, args.param[1], args.param[2], args.param[3]});
    const std::string fault = modelFault(eoscore::consoleModelOf(m.model));
    if (fault.empty()) return 0;
    err << "talvor eval: --param: " << fault << "\n";
    return 2;
  }
  eosdata::FitRecord record;
  std::string error;
  if (!eosdata::readFitJsonFile(args.model, record, error)) {
    err << error << "\n";
    return 1;
  }
  if (const std::string fault = modelFault(record.model); !fault.empty()) {
    err << args.model << ": " << fault << "\n";
    return 1;
  }
  if (!positiveSemiDefinite(record.volumeCovariance)) {
    err << args.model << ": the covariance is not positive semi-definite (a variance below 0, or a correlation "
        << "beyond 1): it gives no sigmas\n";
    return 1;
  }
  if (record.status != eos::MinimiserStatus::Converged)
    err << args.model << ": note: the fit of this model did not converge (" << eosdata::statusName(record.status)
        << ")\n";
  // The implied values follow from the others, whatever the file holds.
  m.model = eoscore::isothermOf(record.model);
  eos::applyImpliedValues(m.model);
  m.covariance = eoscore::covarianceOf(record.volumeCovariance);
  m.hasCovariance = record.volumeCovariance.count > 0;
  return 0;
}

// f and F(f) of the model at V; NaN for Murnaghan and where V is not a number.
void addStrain(const eos::Isotherm& m, double V, Row& row) {
  const double f = eos::strain(m, V);
  row.insert(row.end(), {f, std::isnan(f) ? kNaN : eos::normalisedPressure(m, f)});
}

Row atPressure(const EvalModel& e, double P) {
  const eos::Isotherm& m = e.model;
  const std::optional<eos::StateAtPressure> s = eos::stateAtPressure(m, e.covariance, P);
  if (!s) return Row{P, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const double V = s->V.value;
  Row row{P, m.linear ? std::cbrt(V) : V, s->K.value, s->Kp.value};
  addStrain(m, V, row);
  if (e.hasCovariance) row.insert(row.end(), {m.linear ? s->a.sigma : s->V.sigma, s->K.sigma, s->Kp.sigma});
  return row;
}

Row atVolume(const EvalModel& e, double given) {
  const eos::Isotherm& m = e.model;
  const double V = m.linear ? given * (given * given) : given;
  const eos::StateAtVolume s = eos::stateAtVolume(m, e.covariance, V);
  Row row{s.P.value, given, s.K.value, s.Kp.value};
  addStrain(m, V, row);
  if (e.hasCovariance) row.insert(row.end(), {s.P.sigma, s.K.sigma, s.Kp.sigma});
  return row;
}

std::vector<std::string> columnNames(const EvalArguments& args, const EvalModel& e) {
  const bool linear = e.model.linear;
  std::vector<std::string> names{"P", linear ? "a" : "V", "K", "Kp", eosdata::strainName(e.model.type),
                                 eosdata::normalisedPressureName(e.model.type)};
  if (e.hasCovariance) {
    names.push_back(args.atPressure ? (linear ? "sigma_a" : "sigma_V") : "sigma_P");
    names.insert(names.end(), {"sigma_K", "sigma_Kp"});
  }
  return names;
}


}  // namespace

std::string jsonTable(const std::vector<std::string>& names, const std::vector<Row>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    for (std::size_t k = 0; k < names.size(); ++k) {
      out += (k ? ", \"" : "\"") + names[k] + "\": " + eosdata::jsonNumberText(rows[i][k]);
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
  if (const std::string message = outputOverInput("-o", args.output, {args.model}, "model file"); !message.empty()) {
    err << "talvor eval: " << message << "\n";
    return 2;
  }
  if (const int status = runThermalEvalCommand(args, out, err); status >= 0) return status;
  EvalModel e;
  if (const int status = loadModel(args, e, err); status != 0) return status;
  std::string text;
  try {
    std::vector<Row> rows;
    rows.reserve(args.values.size());
    for (double v : args.values) rows.push_back(args.atPressure ? atPressure(e, v) : atVolume(e, v));
    const std::vector<std::string> names = columnNames(args, e);
    text = args.format == OutputFormat::Json   ? jsonTable(names, rows)
           : args.format == OutputFormat::Text ? textTable(names, rows, args.atPressure ? 1 : kNoVolumeColumn)
                                               : csvTable(names, rows);
  } catch (const std::bad_alloc&) {
    err << "talvor eval: not enough memory for " << args.values.size() << " values\n";
    return 1;
  }
  std::string why;
  if (writeWhole(args.output.empty() ? "-" : args.output, text, out, why)) return 0;
  err << "talvor eval: cannot write " << args.output << ": " << why << "\n";
  return 1;
}

}  // namespace talvor::batch
