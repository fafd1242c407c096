// The options of thermal fits and evaluations (--thermal, --tref, --natoms,
// --z, --volume-unit, --prior, --temperature), declared beside the others and
// read into the thermal request or model.
#pragma once

#include <string>
#include <vector>

#include <eoscore/thermal.h>
#include <eosdata/thermal_fit.h>

namespace CLI {
class App;
}

namespace talvor::batch {

// The thermal options as typed.
struct TypedThermal {
  std::string family, tref, natoms, z, volumeUnit, temperature;
  std::vector<std::string> priors;  // --prior, which isothermal fits read too
  bool any() const { return !family.empty() || !tref.empty() || !natoms.empty() || !z.empty() || !volumeUnit.empty(); }
};

void declareThermalFit(CLI::App* fit, TypedThermal& t);
void declareThermalEval(CLI::App* eval, TypedThermal& t);

// The options of talvor fit a thermal fit reads, as typed.
struct TypedFitCommon {
  const std::string& eos;
  const std::string& weights;
  const std::string& exclude;
  const std::vector<std::string>& fixes;
  const std::vector<std::string>& starts;
  bool linear;
};

// Reads --thermal and its companions with --eos, --weights, --exclude,
// --fix and --start into a thermal request. False with a one-line message
// (after "talvor fit: ") for a usage error.
bool readThermalFit(const TypedThermal& t, const TypedFitCommon& common, eosdata::ThermalFitRequest& request,
                    std::string& error);

// The thermal options of talvor eval: without --thermal and --temperature,
// nothing (false is an error). With them, `temperatures` and, for a model
// typed on the command line (--eos, --param), `model`. `typed` says whether
// the model is typed; params are the --param texts.
bool readThermalEval(const TypedThermal& t, bool typed, const std::string& eos, const std::vector<std::string>& params,
                     bool& thermal, eos::ThermalModel& model, std::vector<double>& temperatures, std::string& error);

}  // namespace talvor::batch
