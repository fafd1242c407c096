// json text: nlohmann-json holds the tree and parses; the writers here print
// numbers in their shortest round-trip form, appended piece by piece (a fit
// of isothermal data is written so, without a tree) or from a tree with
// small containers on one line.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eosdata::detail {

using Json = nlohmann::ordered_json;

// Appends `value` with containers of scalars on one line and the others
// spread over lines indented by two blanks a level; NaN and infinities as
// null, negative zero as -0.0.
void writeJson(std::string& out, const Json& value, int indent = 0);

// A json number that reads back to `v`, or null when v is NaN or infinite.
Json jsonNumber(double v);

// Appends s as a json string, escaped where it must be (bytes that are not
// UTF-8 replaced by U+FFFD).
void appendJsonText(std::string& out, std::string_view s);

// Appends v as a json integer.
void appendJsonInteger(std::string& out, long long v);

// Appends v as a json number (jsonNumberText): shortest round-trip digits,
// null for NaN and infinities, -0.0 for negative zero.
void appendJsonNumber(std::string& out, double v);

}  // namespace eosdata::detail
