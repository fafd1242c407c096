// talvor eval: the model of a fit's json, or one given by --eos and --param,
// at each pressure or volume of a list: P, V (a), K, K', f and F, with the
// sigmas its covariance gives. A pressure the model's branch through Vo does
// not reach has no volume: its cells are empty, never Vo.
#include "eval_command.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include <eoscore/eoscore.h>
#include <eosdata/eval_table.h>
#include <eosdata/fit_json.h>

#include "output_file.h"

namespace talvor::batch {
namespace {

bool loadModel(const EvalArguments& args, eosdata::EvalModel& m, std::ostream& err) {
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
  if (record.status != eoscore::FitStatus::Converged)
    err << args.model << ": note: the fit of this model did not converge (" << eosdata::statusName(record.status)
        << ")\n";
  m = eosdata::evalModelOf(record);
  return true;
}

using Row = std::vector<double>;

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

std::string textTable(const std::vector<std::string>& names, const std::vector<Row>& rows, bool atPressure) {
  std::string out;
  char cell[64];
  for (const std::string& name : names) {
    std::snprintf(cell, sizeof cell, "%14s", name.c_str());
    out += cell;
  }
  out += "\n";
  for (const Row& row : rows) {
    const bool noVolume = atPressure && std::isnan(row[1]);
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (noVolume && k == 1) std::snprintf(cell, sizeof cell, "%14s", "no volume");
      else if (std::isnan(row[k])) std::snprintf(cell, sizeof cell, "%14s", "");
      else std::snprintf(cell, sizeof cell, "%14.8g", row[k]);
      out += cell;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

}  // namespace

int runEvalCommand(const EvalArguments& args, std::ostream& out, std::ostream& err) {
  eosdata::EvalModel e;
  if (!loadModel(args, e, err)) return 1;
  const eosdata::EvalTable table = eosdata::evalTable(e, args.atPressure, args.values);
  const std::string text = args.format == OutputFormat::Json  ? eosdata::evalTableJson(table)
                           : args.format == OutputFormat::Text ? textTable(table.names, table.rows, args.atPressure)
                                                               : csvTable(table.names, table.rows);
  std::string why;
  if (writeWhole(args.output.empty() ? "-" : args.output, text, out, why)) return 0;
  err << "talvor eval: cannot write " << args.output << ": " << why << "\n";
  return 1;
}

}  // namespace talvor::batch
