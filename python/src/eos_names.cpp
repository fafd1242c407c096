// Names of EoS types and parameters.
#include "eos_names.h"

#include <cctype>

#include "eoscore/eoscore.h"

namespace eoscore_python {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct NamedKind {
  const char* name;
  EosKind kind;
};
constexpr NamedKind kKinds[] = {
    {"murnaghan", {eoscore::kMurnaghan, 3}}, {"bm2", {eoscore::kBirchMurnaghan, 2}},
    {"bm3", {eoscore::kBirchMurnaghan, 3}},  {"bm4", {eoscore::kBirchMurnaghan, 4}},
    {"vinet", {eoscore::kVinet, 3}},         {"ns2", {eoscore::kNaturalStrain, 2}},
    {"ns3", {eoscore::kNaturalStrain, 3}},   {"ns4", {eoscore::kNaturalStrain, 4}},
};

}  // namespace

bool parseEosName(std::string_view name, EosKind& kind) {
  const std::string key = lower(name);
  for (const NamedKind& k : kKinds) {
    if (key == k.name) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

std::string eosName(int type, int order) {
  for (const NamedKind& k : kKinds) {
    if (k.kind.type == type && k.kind.order == order) return k.name;
  }
  return "";
}

std::string eosFamily(int type) {
  switch (type) {
    case eoscore::kBirchMurnaghan: return "birch-murnaghan";
    case eoscore::kVinet: return "vinet";
    case eoscore::kNaturalStrain: return "natural-strain";
    default: return "murnaghan";
  }
}

int parameterSlot(std::string_view name, bool& isEdge) {
  const std::string key = lower(name);
  isEdge = key == "ao";
  if (key == "vo" || key == "v0" || isEdge) return 0;
  if (key == "ko" || key == "k0") return 1;
  if (key == "kp" || key == "k'") return 2;
  if (key == "kpp" || key == "k''") return 3;
  return -1;
}

const char* parameterName(int slot, bool linear) {
  constexpr const char* kNames[4] = {"Vo", "Ko", "Kp", "Kpp"};
  return slot == 0 && linear ? "ao" : kNames[slot];
}

bool slotImplied(int type, int order, int slot) {
  if (type == eoscore::kMurnaghan || type == eoscore::kVinet) return slot == 3;
  return slot >= order;
}

}  // namespace eoscore_python
