// The rules of a request: which parameters may be given, fix against start,
// ao and linear models, the parameters still needed.
#include "eosdata/fit_request.h"

#include <cmath>

#include <eoscore/model_conversion.h>

namespace eosdata {

std::string eosNameList() { return "murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4"; }

eos::EosType isothermType(EosKind kind) { return eoscore::isothermType(kind.type); }

eos::Isotherm isothermOf(EosKind kind, bool linear, const eos::Parameters& p) {
  eos::Isotherm m{isothermType(kind), kind.order, linear, p};
  eos::applyImpliedValues(m);
  return m;
}

ParameterProblem addParameter(EosKind kind, std::string_view name, double value, GivenParameters& into) {
  bool edge = false;
  const int slot = parameterSlot(name, edge);
  auto fault = [&](ParameterFault f) { return ParameterProblem{f, std::string(name), slot}; };
  if (slot < 0) return fault(ParameterFault::UnknownName);
  if (slot >= parameterCount(kind.type)) return fault(ParameterFault::NotOfType);
  if (parameterImplied(kind, slot)) return fault(ParameterFault::Implied);
  if (into.given[slot]) return fault(ParameterFault::GivenTwice);
  if (!std::isfinite(value)) return fault(ParameterFault::NotFinite);
  into.given[slot] = true;
  into.value[slot] = value;
  if (slot == 0) (edge ? into.edge : into.volume) = true;
  return {};
}

ParameterProblem firstMissing(EosKind kind, const GivenParameters& p, bool linear) {
  for (int k = 0; k < parameterCount(kind.type); ++k) {
    if (!p.given[k] && !parameterImplied(kind, k)) return {ParameterFault::Missing, parameterName(k, linear), k};
  }
  return {};
}

ParameterProblem linearModel(int asked, const GivenParameters& p, bool& linear) {
  if (asked == 0 && p.edge) return {ParameterFault::EdgeOfVolume, "ao", 0};
  if (asked == 1 && p.volume) return {ParameterFault::VolumeOfLinear, "Vo", 0};
  linear = asked == 1 || p.edge;
  return {};
}

ParameterProblem applyFixAndStart(const GivenParameters& fix, const GivenParameters& start, int asked,
                                  FitRequest& request) {
  if ((fix.edge && start.volume) || (fix.volume && start.edge)) return {ParameterFault::EdgeAndVolume, "ao", 0};
  GivenParameters both;
  for (int k = 0; k < 4; ++k) {
    if (fix.given[k] && start.given[k]) {
      return {ParameterFault::FixedAndStarted, parameterName(k, fix.edge || start.edge), k};
    }
  }
  both.edge = fix.edge || start.edge;
  both.volume = fix.volume || start.volume;
  bool linear = false;
  if (const ParameterProblem problem = linearModel(asked, both, linear)) return problem;
  for (int k = 0; k < 4; ++k) {
    request.fixed[k] = fix.given[k];
    request.fixValue[k] = fix.value[k];
    request.started[k] = start.given[k];
    request.startValue[k] = start.value[k];
  }
  request.cellEdgeValues = both.edge;
  request.linear = linear;
  return {};
}

std::string parameterProblemText(const ParameterProblem& p, EosKind kind, std::string_view fixOption) {
  using F = ParameterFault;
  switch (p.fault) {
    case F::UnknownName: return "unknown parameter '" + p.name + "' (Vo, Ko, Kp, Kpp; ao for cell edges)";
    case F::NotOfType: return "a Murnaghan EoS has no " + p.name;
    case F::Implied: return p.name + " is implied by " + eosShortName(kind) + " and cannot be given";
    case F::GivenTwice: return p.name + " given twice";
    case F::NotFinite: return p.name + " must be a finite number";
    case F::FixedAndStarted: return p.name + " is also given to " + std::string(fixOption);
    case F::EdgeAndVolume: return "give the first parameter as ao or as Vo, not both";
    case F::VolumeOfLinear: return "a linear model takes ao, its zero-pressure cell edge, not Vo";
    case F::EdgeOfVolume: return "ao is the cell edge of a linear model";
    case F::Missing: return eosShortName(kind) + " needs " + p.name;
    case F::None: break;
  }
  return {};
}

}  // namespace eosdata
