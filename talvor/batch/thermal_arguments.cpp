// Reading the thermal options of talvor fit and talvor eval.
#include "thermal_arguments.h"

#include <CLI/CLI.hpp>
#include <eosdata/fit_json.h>

#include "value_lists.h"

namespace talvor::batch {
namespace {

using eos::ThermalParam;

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

bool readFamily(const std::string& text, eos::ThermalFamily& family, std::string& error) {
  if (eosdata::parseThermalFamily(text, family)) return true;
  return fail(error, "--thermal: unknown family '" + text + "' (expansion, mgd)");
}

// A positive number of an option, or an error naming it.
bool readPositive(const char* option, const std::string& text, double& value, const char* what, std::string& error) {
  if (!readNumber(text, value)) return fail(error, std::string(option) + ": cannot read '" + text + "' as a number");
  if (!(value > 0.0)) return fail(error, std::string(option) + ": " + what + " must be above 0, not " + text);
  return true;
}

// The companions of --thermal: Tref, and for mgd natoms and Z or the volume unit.
bool readCompanions(const TypedThermal& t, eos::ThermalFamily family, double& tref, double& natoms, double& z,
                    bool& cm3PerMol, std::string& error) {
  if (!t.tref.empty() && !readPositive("--tref", t.tref, tref, "the reference temperature (K)", error)) return false;
  const bool mgd = family == eos::ThermalFamily::Mgd;
  if (!mgd) {
    if (!t.natoms.empty()) return fail(error, "--natoms: only the mgd family takes the number of atoms");
    if (!t.z.empty() || !t.volumeUnit.empty())
      return fail(error, std::string(t.z.empty() ? "--volume-unit" : "--z") + ": only the mgd family takes a volume unit");
    return true;
  }
  if (t.natoms.empty()) return fail(error, "--thermal mgd needs --natoms N, the atoms per formula unit");
  if (!readPositive("--natoms", t.natoms, natoms, "the number of atoms", error)) return false;
  if (!t.volumeUnit.empty() && t.volumeUnit != "cm3/mol")
    return fail(error, "--volume-unit: unknown unit '" + t.volumeUnit + "' (cm3/mol; --z Z for cubic angstroms per cell)");
  if (!t.z.empty() && !t.volumeUnit.empty()) return fail(error, "--z: give either --z or --volume-unit, not both");
  if (t.z.empty() && t.volumeUnit.empty())
    return fail(error, "--thermal mgd needs --z Z (volumes in cubic angstroms per cell) or --volume-unit cm3/mol");
  cm3PerMol = !t.volumeUnit.empty();
  return cm3PerMol || readPositive("--z", t.z, z, "Z", error);
}

// The parameter of NAME in a thermal model of `family` and `kind`.
bool thermalParamOf(const char* option, const std::string& name, eos::ThermalFamily family, eosdata::EosKind kind,
                    ThermalParam& k, std::string& error) {
  const std::string head = std::string(option) + ": ";
  if (!eosdata::parseThermalParam(name, k))
    return fail(error, head + "unknown parameter '" + name +
                           "' (Vo, Ko, Kp, Kpp; alpha0, alpha1, alpha2, dKdT; theta0, gamma0, q)");
  const std::optional<eos::ThermalFamily> f = eos::familyOf(k);
  if (f && *f != family)
    return fail(error, head + name + " is a parameter of the " + eosdata::thermalFamilyName(*f) + " family, not of " +
                           eosdata::thermalFamilyName(family));
  const int slot = static_cast<int>(k);
  if (slot < eos::kParamCount && slot >= eosdata::parameterCount(kind.type))
    return fail(error, head + "a Murnaghan EoS has no " + name);
  if (slot < eos::kParamCount && eosdata::parameterImplied(kind, slot))
    return fail(error, head + name + " is implied by " + eosdata::eosShortName(kind) + " and cannot be given");
  return true;
}

bool readAssignments(const char* option, const std::vector<std::string>& typed, eos::ThermalFamily family,
                     eosdata::EosKind kind, bool given[], double values[], std::string& error) {
  for (const std::string& text : typed) {
    std::vector<Assignment> list;
    if (!parseAssignments(text, list, error)) return fail(error, std::string(option) + ": " + error);
    for (const Assignment& a : list) {
      ThermalParam k;
      if (!thermalParamOf(option, a.name, family, kind, k, error)) return false;
      const int i = static_cast<int>(k);
      if (given[i]) return fail(error, std::string(option) + ": " + a.name + " given twice");
      given[i] = true;
      values[i] = a.value;
    }
  }
  return true;
}

// --prior NAME=VALUE:SIGMA, as isothermal fits write it (or VALUE+-SIGMA,
// VALUE±SIGMA).
bool readPriors(const std::vector<std::string>& typed, eos::ThermalFamily family, eosdata::EosKind kind,
                std::vector<eos::ThermalPrior>& priors, std::string& error) {
  for (const std::string& text : typed) {
    const std::size_t eq = text.find('=');
    std::size_t pm = text.find(':', eq == std::string::npos ? 0 : eq);
    std::size_t width = 1;
    if (pm == std::string::npos) {
      pm = text.find("+-");
      width = 2;
    }
    if (pm == std::string::npos) {
      pm = text.find("\xC2\xB1");
      width = 2;
    }
    if (eq == std::string::npos || pm == std::string::npos || pm < eq)
      return fail(error, "--prior: write NAME=VALUE:SIGMA, not '" + text + "'");
    ThermalParam k;
    if (!thermalParamOf("--prior", text.substr(0, eq), family, kind, k, error)) return false;
    eos::ThermalPrior p{k, 0.0, 0.0};
    if (!readNumber(text.substr(eq + 1, pm - eq - 1), p.value) || !readNumber(text.substr(pm + width), p.sigma))
      return fail(error, "--prior: cannot read '" + text + "' as NAME=VALUE:SIGMA");
    if (!(p.sigma > 0.0)) return fail(error, "--prior: the sigma of " + text.substr(0, eq) + " must be above 0");
    priors.push_back(p);
  }
  return true;
}

}  // namespace

void declareThermalFit(CLI::App* fit, TypedThermal& t) {
  fit->add_option("--thermal", t.family);
  fit->add_option("--tref", t.tref);
  fit->add_option("--natoms", t.natoms);
  fit->add_option("--z", t.z);
  fit->add_option("--volume-unit", t.volumeUnit);
}

void declareThermalEval(CLI::App* eval, TypedThermal& t) {
  eval->add_option("--thermal", t.family);
  eval->add_option("--tref", t.tref);
  eval->add_option("--natoms", t.natoms);
  eval->add_option("--z", t.z);
  eval->add_option("--volume-unit", t.volumeUnit);
  eval->add_option("--temperature", t.temperature);
}

bool readThermalFit(const TypedThermal& t, const TypedFitCommon& c, eosdata::ThermalFitRequest& r,
                    std::string& error) {
  if (t.family.empty()) {
    const char* option = !t.tref.empty()     ? "--tref"
                         : !t.natoms.empty() ? "--natoms"
                         : !t.z.empty()      ? "--z"
                                             : "--volume-unit";
    return fail(error, std::string(option) + ": only with --thermal expansion|mgd");
  }
  if (!readFamily(t.family, r.family, error)) return false;
  if (c.linear) return fail(error, "--linear: a thermal fit takes volumes, not cell edges");
  if (!eosdata::parseEosKind(c.eos, r.eos))
    return fail(error, "--eos: unknown EoS type '" + c.eos + "' (murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4)");
  if (!eosdata::parseWeightRequest(c.weights, r.weights))
    return fail(error, "--weights: unknown scheme '" + c.weights + "' (auto, unit, p, v, both)");
  std::vector<RowRange> ranges;  // checked here, expanded against each file's table
  if (!c.exclude.empty() && !parseRowList(c.exclude, ranges, error)) return fail(error, "--exclude: " + error);
  if (!readCompanions(t, r.family, r.tref, r.natoms, r.z, r.cm3PerMol, error)) return false;
  if (!readAssignments("--fix", c.fixes, r.family, r.eos, r.fixed, r.fixValue, error) ||
      !readAssignments("--start", c.starts, r.family, r.eos, r.started, r.startValue, error) ||
      !readPriors(t.priors, r.family, r.eos, r.priors, error))
    return false;
  for (int i = 0; i < eos::kThermalParamCount; ++i) {
    if (r.fixed[i] && r.started[i])
      return fail(error, std::string("--start: ") + eos::thermalParamName(static_cast<ThermalParam>(i)) +
                             " is also given to --fix");
  }
  for (const eos::ThermalPrior& p : r.priors) {
    if (r.fixed[static_cast<int>(p.parameter)])
      return fail(error, std::string("--prior: ") + eos::thermalParamName(p.parameter) + " is held by --fix");
  }
  const int theta = static_cast<int>(ThermalParam::theta0);
  if (r.family == eos::ThermalFamily::Mgd && !r.fixed[theta] && !r.started[theta])
    return fail(error, "--thermal mgd needs theta0: --fix theta0=VALUE, or --start theta0=VALUE to refine it");
  return true;
}

bool readThermalEval(const TypedThermal& t, bool typed, const std::string& eosText,
                     const std::vector<std::string>& params, bool& thermal, eos::ThermalModel& m,
                     std::vector<double>& temperatures, std::string& error) {
  thermal = !t.family.empty();
  if (!t.temperature.empty()) {
    if (!parseValueList(t.temperature, temperatures, error)) return fail(error, "--temperature: " + error);
    for (double T : temperatures) {
      if (!(T > 0.0)) return fail(error, "--temperature: a temperature must be above 0 K, not " + eosdata::shortestNumber(T));
    }
  }
  if (!thermal) {
    if (t.any()) return fail(error, "--tref, --natoms, --z and --volume-unit go with --thermal FAMILY");
    return true;
  }
  if (!typed) return fail(error, "--thermal: the model file says its family; give --thermal with --eos and --param");
  if (temperatures.empty()) return fail(error, "--thermal: give the temperatures, --temperature LIST");
  eosdata::EosKind kind;
  if (!eosdata::parseEosKind(eosText, kind))
    return fail(error, "--eos: unknown EoS type '" + eosText + "' (murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4)");
  eosdata::ThermalFitRequest r;
  if (!readFamily(t.family, r.family, error) ||
      !readCompanions(t, r.family, r.tref, r.natoms, r.z, r.cm3PerMol, error))
    return false;
  bool given[eos::kThermalParamCount] = {};
  double values[eos::kThermalParamCount] = {};
  if (!readAssignments("--param", params, r.family, kind, given, values, error)) return false;
  m = eos::ThermalModel{};
  m.iso.type = static_cast<eos::EosType>(kind.type - 1);
  m.iso.order = kind.order;
  m.family = r.family;
  m.Tref = r.tref;
  m.natoms = r.natoms;
  m.volumeUnit = r.cm3PerMol ? eos::MolarVolumeBasis::Cm3PerMol : eos::MolarVolumeBasis::CellAngstrom3;
  m.Z = r.z;
  for (int i = 0; i < eos::kThermalParamCount; ++i) {
    const auto k = static_cast<ThermalParam>(i);
    const bool optional = k == ThermalParam::alpha1 || k == ThermalParam::alpha2 || k == ThermalParam::dKdT;
    const bool needed = eosdata::hasParameter(m, k) && !(i < eos::kParamCount && eosdata::parameterImplied(kind, i)) &&
                        !optional;
    if (needed && !given[i])
      return fail(error, std::string("--param: ") + eosdata::eosShortName(kind) + " with " + eosdata::thermalFamilyName(m.family) +
                             " needs " + eos::thermalParamName(k));
    if (given[i]) m[k] = values[i];
  }
  eos::applyImpliedValues(m.iso);
  return true;
}

}  // namespace talvor::batch
