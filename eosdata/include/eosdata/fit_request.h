// The rules of a request for a model or a fit, in one place for talvor fit,
// talvor eval, the Python module and the web page: the names of EoS types,
// parameters and weightings (names.h and parseWeightRequest, in any case),
// which parameters a request may give (not one the type lacks or its order
// implies, each once, finite), fix against start, `ao` meaning the cell edge
// of a linear model, and the parameters a model still needs. Each rule
// returns a fault with the name at fault; the callers word the message.
#pragma once

#include <string>
#include <string_view>

#include "eoscore/isotherm.h"
#include "eosdata/fit_table.h"
#include "eosdata/names.h"

namespace eosdata {

// The names parseEosKind reads, for messages: "murnaghan, bm2, bm3, bm4,
// vinet, ns2, ns3, ns4".
std::string eosNameList();
// The names parseWeightRequest reads, for messages: "auto, unit, p, v, both".
inline constexpr const char* kWeightNames = "auto, unit, p, v, both";

// The type of the double-precision library, and the model of a kind with
// the given parameters (implied values applied; not checked).
eos::EosType isothermType(EosKind kind);
eos::Isotherm isothermOf(EosKind kind, bool linear, const eos::Parameters& p);

// Why parameters given by name cannot be taken.
enum class ParameterFault {
  None,
  UnknownName,      // not a parameter name (Vo, Ko, Kp, Kpp, ao and their spellings)
  NotOfType,        // the type has no such parameter (Kpp of Murnaghan)
  Implied,          // the order implies it (Kpp of bm3, Kp of bm2)
  GivenTwice,       // the slot already has a value in this list
  NotFinite,        // the value is NaN or infinite
  FixedAndStarted,  // fix and start both give the slot
  EdgeAndVolume,    // slot 0 named ao in one place and Vo in another
  VolumeOfLinear,   // Vo given for a model said to be linear: a linear model takes ao
  EdgeOfVolume,     // ao given for a model said not to be linear
  Missing,          // a free parameter of the model was not given
};

struct ParameterProblem {
  ParameterFault fault = ParameterFault::None;
  std::string name;  // as the user typed it; for Missing, FixedAndStarted the name results use
  int slot = -1;     // the slot at fault, -1 for UnknownName
  explicit operator bool() const { return fault != ParameterFault::None; }
};

// Parameter values given by name (a --param/--fix/--start list, a dict of
// keywords), by slot. Slot 0 holds the value as given: a cell edge when
// edge (named ao), else a volume.
struct GivenParameters {
  bool given[4] = {false, false, false, false};
  double value[4] = {0.0, 0.0, 0.0, 0.0};
  bool edge = false;    // slot 0 was named ao
  bool volume = false;  // slot 0 was named Vo (or V0)
  // Slot 0 as the volume-like Vo the library takes (ao cubed).
  double volumeLike() const { return edge ? value[0] * (value[0] * value[0]) : value[0]; }
};

// Adds NAME = value to a model of `kind`: UnknownName, NotOfType, Implied,
// GivenTwice or NotFinite, else no fault.
ParameterProblem addParameter(EosKind kind, std::string_view name, double value, GivenParameters& into);

// The first free parameter of `kind` that `p` lacks (Missing, its name as
// results give it), else no fault.
ParameterProblem firstMissing(EosKind kind, const GivenParameters& p, bool linear);

// Whether the model is linear: `asked` (-1 unsaid, 0 no, 1 yes) and `ao`
// given; ao means a linear model (EdgeOfVolume when asked = 0), and a model
// asked to be linear takes ao, not Vo (VolumeOfLinear).
ParameterProblem linearModel(int asked, const GivenParameters& p, bool& linear);

// Puts fix and start into the request (fixed, fixValue, started, startValue,
// cellEdgeValues, and linear when ao is given); `asked` as for linearModel,
// from the request's own flag. FixedAndStarted, EdgeAndVolume, or the faults
// of linearModel.
ParameterProblem applyFixAndStart(const GivenParameters& fix, const GivenParameters& start, int asked,
                                  FitRequest& request);

// The broken rule in words, for a message that names the option before it
// ("unknown parameter 'X' (Vo, Ko, Kp, Kpp; ao for cell edges)", "Kpp is
// implied by bm3 and cannot be given", "bm3 needs Ko"); `fixOption` is what
// the caller calls the option of fixed values ("--fix", "fix"). Callers with
// words of their own (the Python module's) word the fault themselves.
std::string parameterProblemText(const ParameterProblem& p, EosKind kind, std::string_view fixOption);

}  // namespace eosdata
