// talvor eval of a thermal model: rows with the pressure (or volume) outer
// and the temperature inner, in the order given; V, K, K' and alpha with
// the sigmas of the fit's covariance. A pressure that no volume of the
// branch through Vo(T) has leaves its cells empty.
#include "thermal_eval_command.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include <eoscore/thermal_fit.h>
#include <eosdata/eval_table.h>
#include <eosdata/fit_csv.h>
#include <eosdata/fit_json.h>
#include <eosdata/thermal_fit.h>

#include "eval_tables.h"
#include "output_file.h"

namespace talvor::batch {
namespace {

constexpr int kDataFault = 1;
constexpr int kUsageFault = 2;

using Row = std::vector<double>;

struct ThermalEval {
  eos::ThermalModel model;
  std::vector<eos::ThermalParam> names;
  std::vector<double> covariance;
  bool hasCovariance = false;
};

Row atPressure(const ThermalEval& e, double P, double T) {
  const eos::ThermalStateAtPressure s = eos::stateAtPressure(e.model, e.names, e.covariance, P, T);
  Row row{P, T, s.V.value, s.K.value, s.Kp.value, s.alpha.value};
  if (e.hasCovariance) row.insert(row.end(), {s.V.sigma, s.K.sigma, s.Kp.sigma, s.alpha.sigma});
  return row;
}

Row atVolume(const ThermalEval& e, double V, double T) {
  const eos::ThermalStateAtVolume s = eos::stateAtVolume(e.model, e.names, e.covariance, V, T);
  Row row{V, T, s.P.value, s.K.value, s.Kp.value, s.alpha.value};
  if (e.hasCovariance) row.insert(row.end(), {s.P.sigma, s.K.sigma, s.Kp.sigma, s.alpha.sigma});
  return row;
}

std::vector<std::string> columnNames(bool atPressure, bool sigmas) {
  std::vector<std::string> names = atPressure ? std::vector<std::string>{"P", "T", "V", "K", "Kp", "alpha"}
                                              : std::vector<std::string>{"V", "T", "P", "K", "Kp", "alpha"};
  if (sigmas) {
    names.push_back(atPressure ? "sigma_V" : "sigma_P");
    names.insert(names.end(), {"sigma_K", "sigma_Kp", "sigma_alpha"});
  }
  return names;
}


// The model to evaluate, or the status of why there is none; -1 for an
// isothermal model without temperatures.
int loadModel(const EvalArguments& args, ThermalEval& e, std::ostream& err) {
  if (args.thermal) {
    e.model = args.thermalModel;
  } else {
    if (args.model.empty()) {
      if (args.temperatures.empty()) return -1;
      err << "talvor eval: --temperature: an isothermal model has no temperature; give --thermal FAMILY\n";
      return kUsageFault;
    }
    eosdata::FitRecord isothermal;
    eosdata::ThermalFitRecord record;
    bool thermal = false;
    std::string error;
    if (!eosdata::readAnyFitJsonFile(args.model, isothermal, record, thermal, error)) {
      if (args.temperatures.empty()) return -1;  // talvor eval reports the file itself
      err << error << "\n";
      return kDataFault;
    }
    if (!thermal) {
      if (args.temperatures.empty()) return -1;
      err << "talvor eval: --temperature: " << args.model << " holds an isothermal model\n";
      return kUsageFault;
    }
    if (args.temperatures.empty()) {
      err << "talvor eval: " << args.model << " holds a thermal model: give --temperature LIST\n";
      return kUsageFault;
    }
    if (record.status != eos::MinimiserStatus::Converged)
      err << args.model << ": note: the fit of this model did not converge (" << eos::statusName(record.status)
          << ")\n";
    e.model = record.model;
    e.names = record.covarianceNames();
    e.covariance = record.covarianceValues();
    e.hasCovariance = !e.names.empty();
  }
  if (!eos::isUsable(e.model)) {
    err << "talvor eval: the model cannot be evaluated: Vo and Ko must be above 0"
        << (e.model.family == eos::ThermalFamily::Mgd ? ", and theta0, natoms and Z above 0" : "") << "\n";
    return kUsageFault;
  }
  return 0;
}

}  // namespace

int runThermalEvalCommand(const EvalArguments& args, std::ostream& out, std::ostream& err) {
  ThermalEval e;
  if (const int status = loadModel(args, e, err); status != 0) return status;
  std::vector<Row> rows;
  rows.reserve(args.values.size() * args.temperatures.size());
  for (double v : args.values)
    for (double T : args.temperatures) rows.push_back(args.atPressure ? atPressure(e, v, T) : atVolume(e, v, T));
  const std::vector<std::string> names = columnNames(args.atPressure, e.hasCovariance);
  const std::string text = args.format == OutputFormat::Json  ? eosdata::evalTableJson(names, rows)
                           : args.format == OutputFormat::Text ? textTable(names, rows, args.atPressure ? 2 : kNoVolumeColumn)
                                                               : eosdata::csvTable(names, rows);
  return writtenOrSaid("talvor eval", args.output, text, out, err) ? 0 : kDataFault;
}

}  // namespace talvor::batch
