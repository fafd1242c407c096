// json text: nlohmann-json holds the tree when a fit is read back; a fit is
// written piece by piece with the writers here, without a tree.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eosdata::detail {

using Json = nlohmann::ordered_json;

// The pieces of json text, appended to `out` as they are written (no tree):
// a number in its shortest round-trip form, null for NaN and infinities,
// -0.0 for negative zero; an integer; a string with json's escapes (bytes
// that are not UTF-8 replaced by U+FFFD).
void appendJsonNumber(std::string& out, double v);
void appendJsonInteger(std::string& out, long long v);
void appendJsonString(std::string& out, std::string_view text);

}  // namespace eosdata::detail
