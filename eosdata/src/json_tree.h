// Json text parsed into a tree whose destruction cannot run out of memory.
#pragma once

#include <string_view>

#include "json_text.h"

namespace eosdata::detail {

// Parses `text` into `tree`, throwing what Json::parse throws (a
// nlohmann::json::exception for text that is not json, std::bad_alloc when
// the memory runs out). The tree's destructor takes memory of its own (a
// stack of the children of its largest container); memory for it is held
// aside while the tree is built and given back before this returns or
// throws, so that a caller that declared `tree` can always destroy it.
void parseJsonTree(std::string_view text, Json& tree);

}  // namespace eosdata::detail
