// talvor eval: the model of a fit's json, or one given by --eos and --param,
// at each pressure or volume of a list: P, V (a), K, K', f and F, with the
// sigmas its covariance gives. A pressure the model's branch through Vo does
// not reach has no volume: its cells are empty, never Vo.
#include "eval_command.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include <eosdata/eval_table.h>
#include <eosdata/fit_csv.h>
#include <eosdata/fit_json.h>

#include "eval_tables.h"
#include "output_file.h"
#include "thermal_eval_command.h"

namespace talvor::batch {
namespace {

// The model to evaluate; the exit status when there is none (1 for a
// model file, 2 for the arguments).
int loadModel(const EvalArguments& args, eosdata::EvalModel& m, std::ostream& err) {
  std::string fault;
  if (args.model.empty()) {
    const double vo = args.cellEdgeValue ? args.param[0] * (args.param[0] * args.param[0]) : args.param[0];
    if (eosdata::evalModelOf(args.eos, args.linear, {vo, args.param[1], args.param[2], args.param[3]}, m, fault))
      return 0;
    err << "talvor eval: --param: " << fault << "\n";
    return 2;
  }
  eosdata::FitRecord record;
  std::string error;
  if (!eosdata::readFitJsonFile(args.model, record, error)) {
    err << error << "\n";
    return 1;
  }
  if (!eosdata::evalModelOf(record, m, fault)) {
    err << args.model << ": " << fault << "\n";
    return 1;
  }
  if (record.status != eos::MinimiserStatus::Converged)
    err << args.model << ": note: the fit of this model did not converge (" << eosdata::statusName(record.status)
        << ")\n";
  return 0;
}

}  // namespace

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
  eosdata::EvalModel e;
  if (const int status = loadModel(args, e, err); status != 0) return status;
  std::string text;
  try {
    const eosdata::EvalTable table = eosdata::evalTable(e, args.atPressure, args.values);
    text = args.format == OutputFormat::Json   ? eosdata::evalTableJson(table)
           : args.format == OutputFormat::Text ? textTable(table.names, table.rows, args.atPressure ? 1 : kNoVolumeColumn)
                                               : eosdata::csvTable(table.names, table.rows);
  } catch (const std::bad_alloc&) {
    err << "talvor eval: not enough memory for " << args.values.size() << " values\n";
    return 1;
  }
  return writtenOrSaid("talvor eval", args.output, text, out, err) ? 0 : 1;
}

}  // namespace talvor::batch
