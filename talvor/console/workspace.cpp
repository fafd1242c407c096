// Names of the EoS types as the console prints them.
#include "workspace.h"

namespace talvor {
namespace {

// Built when the program starts, not at the first call, so that no session
// allocates memory that outlives it.
const std::string kNames[5] = {blanks(20), eoscore::kTypeNames[0], eoscore::kTypeNames[1],
                               eoscore::kTypeNames[2], eoscore::kTypeNames[3]};

}  // namespace

const std::string& typeName(int type) { return (type >= 1 && type <= 4) ? kNames[type] : kNames[0]; }

}  // namespace talvor
