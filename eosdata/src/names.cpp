// The spellings of EoS types, orders and parameter names.
#include "eosdata/names.h"

#include <array>
#include <cctype>

#include <eoscore/eoscore.h>
#include <eoscore/model_conversion.h>

#include "eosdata/fit_table.h"

namespace eosdata {
namespace {

// Translates between spellings and the numbers used for EoS kinds, types, parameter slots and
// weights. The parse functions return false for unknown text and leave their output as it was; in
// the other direction an unknown number gives "?" or a null pointer. parseEosKind and eosShortName
// read the same table, so an entry added there works both ways. Names are matched through
// sameLetters without regard to case, except the type keys, which must match exactly.
struct KindName {
  const char* name;
  EosKind kind;
};

// Murnaghan and Vinet stand here with order 3 only, so eosShortName gives "?" for any other order
// of them.
constexpr std::array<KindName, 8> kKinds = {{
    {"murnaghan", {eoscore::kMurnaghan, 3}},
    {"bm2", {eoscore::kBirchMurnaghan, 2}},
    {"bm3", {eoscore::kBirchMurnaghan, 3}},
    {"bm4", {eoscore::kBirchMurnaghan, 4}},
    {"vinet", {eoscore::kVinet, 3}},
    {"ns2", {eoscore::kNaturalStrain, 2}},
    {"ns3", {eoscore::kNaturalStrain, 3}},
    {"ns4", {eoscore::kNaturalStrain, 4}},
}};

// The place in the list is the type number less 1: birch-murnaghan at index 1 is type 2. A change
// of order would change what a key means.
constexpr std::array<const char*, 4> kTypeKeys = {"murnaghan", "birch-murnaghan", "vinet", "natural-strain"};

// The sizes are compared first, so "bm" does not match "bm3". The casts are needed because tolower
// is undefined for negative values other than EOF.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

bool parseEosKind(std::string_view text, EosKind& kind) {
  for (const KindName& k : kKinds) {
    if (sameLetters(text, k.name)) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

std::string eosShortName(EosKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind.type == kind.type && k.kind.order == kind.order) return k.name;
  }
  return "?";
}

// Null for a type outside 1 to 4, so callers must test before they use it as text.
const char* eosTypeKey(int type) {
  return type >= 1 && type <= 4 ? kTypeKeys[static_cast<std::size_t>(type - 1)] : nullptr;
}

bool parseEosTypeKey(std::string_view key, int& type) {
  for (std::size_t i = 0; i < kTypeKeys.size(); ++i) {
    if (key == kTypeKeys[i]) {
      type = static_cast<int>(i) + 1;
      return true;
    }
  }
  return false;
}

// Vo and ao share slot 0, and cellEdge tells which was named; it is set to false for every other
// name, known or not. Case is ignored, so "KP" is slot 2.
int parameterSlot(std::string_view name, bool& cellEdge) {
  cellEdge = false;
  if (sameLetters(name, "Vo") || sameLetters(name, "V0")) return 0;
  if (sameLetters(name, "ao") || sameLetters(name, "a0")) {
    cellEdge = true;
    return 0;
  }
  if (sameLetters(name, "Ko") || sameLetters(name, "K0")) return 1;
  if (sameLetters(name, "Kp") || sameLetters(name, "K'")) return 2;
  if (sameLetters(name, "Kpp") || sameLetters(name, "K''")) return 3;
  return -1;
}

// The linear flag matters only for slot 0. The text is static, so the pointer stays valid.
const char* parameterName(int slot, bool linear) {
  static const char* const names[4] = {"Vo", "Ko", "Kp", "Kpp"};
  if (slot == 0 && linear) return "ao";
  return slot >= 0 && slot < 4 ? names[slot] : "?";
}

// Counts by type alone: a bm2 model has four slots too, and parameterImplied tells which of them
// its order fixes.
int parameterCount(int type) { return type == eoscore::kMurnaghan ? 3 : 4; }

// The library's rule, for a kind of the table above.
bool parameterImplied(EosKind kind, int slot) {
  // Keeps the slot inside kAllParams, whose order must be that of the slots here.
  if (slot < 0 || slot >= eos::kParamCount) return false;
  const eos::Isotherm m{eoscore::isothermType(kind.type), kind.order, false, {}};
  return eos::impliedParameters(m).test(eos::kAllParams[slot]);
}

// The five words are matched whole and without regard to case, so "P" is SigmaP; empty text
// matches none and returns false.
bool parseWeightRequest(std::string_view text, WeightRequest& weights) {
  constexpr struct {
    std::string_view name;
    WeightRequest request;
  } kNames[] = {{"auto", WeightRequest::Auto},
                {"unit", WeightRequest::Unit},
                {"p", WeightRequest::SigmaP},
                {"v", WeightRequest::SigmaV},
                {"both", WeightRequest::Both}};
  for (const auto& n : kNames) {
    if (sameLetters(text, n.name)) {
      weights = n.request;
      return true;
    }
  }
  return false;
}

// Vinet has a strain and a normalised pressure of its own; all other types, Murnaghan included,
// get f and F.
const char* strainName(int type) { return type == eoscore::kVinet ? "eta" : "f"; }

const char* normalisedPressureName(int type) { return type == eoscore::kVinet ? "lnH" : "F"; }

}  // namespace eosdata
