// The names users type for EoS types and parameters, and the names written
// in results: one set of spellings for talvor's subcommands and the Python
// module.
#pragma once

#include <string>
#include <string_view>

#include <eoscore/isotherm.h>

namespace eosdata {

// An EoS type (eoscore's numbering: 1 Murnaghan, 2 Birch-Murnaghan, 3 Vinet,
// 4 Natural Strain) and its order (2 to 4; 3 for Murnaghan and Vinet).
struct EosKind {
  int type = 2;
  int order = 3;
};

// murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4, in any case. False for
// anything else.
bool parseEosKind(std::string_view text, EosKind& kind);

// The short name parseEosKind reads: "bm3", "vinet", ...; "?" when the type
// and order name no EoS.
std::string eosShortName(EosKind kind);

// The type as results name it: "murnaghan", "birch-murnaghan", "vinet",
// "natural-strain"; and back (exact spelling). Null / false for others.
const char* eosTypeKey(int type);
bool parseEosTypeKey(std::string_view key, int& type);

// The parameter slot (0 Vo, 1 Ko, 2 Kp, 3 Kpp) a name gives, in any case:
// Vo V0, Ko K0, Kp K', Kpp K''; ao (the cell edge of a linear model) gives
// slot 0 with cellEdge true. -1 for any other name.
int parameterSlot(std::string_view name, bool& cellEdge);

// The name results give a slot: "Vo" (or "ao" when linear), "Ko", "Kp", "Kpp".
const char* parameterName(int slot, bool linear);

// The parameters a type has: 3 for Murnaghan (Vo, Ko, Kp), 4 for the others.
int parameterCount(int type);

// Whether slot's value follows from the others at this type and order: the
// slots beyond the order, and Kp of a second-order model.
bool parameterImplied(EosKind kind, int slot);

// The names results give the strain and the normalised pressure of a type:
// "f" and "F", except for Vinet, whose strain variable is eta = (V/Vo)^(1/3)
// and whose normalised pressure is ln H, H = P V^(2/3) / (3 (1 - eta)):
// "eta" and "lnH".
const char* strainName(int type);
const char* normalisedPressureName(int type);
inline const char* strainName(eos::EosType type) { return type == eos::EosType::Vinet ? "eta" : "f"; }
inline const char* normalisedPressureName(eos::EosType type) { return type == eos::EosType::Vinet ? "lnH" : "F"; }

}  // namespace eosdata
