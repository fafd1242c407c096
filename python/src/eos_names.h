// Names of EoS types and parameters as the command line spells them.
#pragma once

#include <string>
#include <string_view>

namespace eoscore_python {

struct EosKind {
  int type = 0;
  int order = 0;
};

// murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4, in any case. False when
// the name is none of these.
bool parseEosName(std::string_view name, EosKind& kind);
std::string eosName(int type, int order);
// "murnaghan", "birch-murnaghan", "vinet", "natural-strain".
std::string eosFamily(int type);
// The accepted names, for messages.
inline constexpr const char* kEosNames = "murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4";

// The slot (0 Vo, 1 Ko, 2 Kp, 3 Kpp) of a parameter name in any case: Vo or
// V0, Ko or K0, Kp or K', Kpp or K''; ao (the cell edge) is slot 0 too, with
// isEdge set. -1 for any other name.
int parameterSlot(std::string_view name, bool& isEdge);
// "Vo", "Ko", "Kp", "Kpp", or "ao" for slot 0 of a linear model.
const char* parameterName(int slot, bool linear);

// True when the slot is implied (not free) at the type and order.
bool slotImplied(int type, int order, int slot);

}  // namespace eoscore_python
