// Names of the EoS types as the console prints them.
#include "workspace.h"

namespace talvor {

const std::string& typeName(int type) {
  static const std::string names[5] = {blanks(20), eoscore::kTypeNames[0], eoscore::kTypeNames[1],
                                       eoscore::kTypeNames[2], eoscore::kTypeNames[3]};
  return (type >= 1 && type <= 4) ? names[type] : names[0];
}

}  // namespace talvor
