// json text: shortest round-trip numbers, integers, strings, and a tree
// written with small containers on one line.
#include "json_text.h"

#include <charconv>
#include <cmath>

#include <eoscore/portable.h>

#include "eosdata/fit_json.h"

namespace eosdata {

std::string shortestNumber(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[32];
  const auto r = eoscore::portable::shortestChars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string jsonNumberText(double value) {
  std::string out;
  detail::appendJsonNumber(out, value);
  return out;
}

namespace detail {
namespace {

bool holdsOnlyScalars(const Json& j) {
  for (const auto& child : j) {
    if (child.is_structured()) return false;
  }
  return true;
}

// A text json writes as it is between quotes: printable ASCII without
// quotes or backslashes (every key of ours, most values).
bool plainText(std::string_view s) {
  for (const char c : s) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}


void writeScalar(std::string& out, const Json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::number_float:
      appendJsonNumber(out, j.get<double>());
      return;
    case nlohmann::json::value_t::string:
      appendJsonText(out, j.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::boolean:
      out += j.get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::null:
      out += "null";
      return;
    default:
      out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

void newLine(std::string& out, int indent) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent), ' ');
}

}  // namespace

void appendJsonText(std::string& out, std::string_view s) {
  if (plainText(s)) {
    out += '"';
    out += s;
    out += '"';
  } else {
    out += Json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

void appendJsonNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto r = eoscore::portable::shortestChars(buffer, buffer + sizeof buffer, v);
  // "-0" would read back as the integer 0 and lose its sign.
  out.append(buffer, r.ptr);
  if (r.ptr - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') out += ".0";
}

void appendJsonInteger(std::string& out, long long v) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, r.ptr);
}

Json jsonNumber(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

void writeJson(std::string& out, const Json& j, int indent) {
  if (!j.is_structured()) {
    writeScalar(out, j);
    return;
  }
  const bool object = j.is_object();
  out += object ? '{' : '[';
  if (j.empty()) {
    out += object ? '}' : ']';
    return;
  }
  const bool flat = holdsOnlyScalars(j);
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += flat ? ", " : ",";
    first = false;
    if (!flat) newLine(out, indent + 2);
    if (object) {
      appendJsonText(out, it.key());
      out += ": ";
    }
    writeJson(out, it.value(), indent + 2);
  }
  if (!flat) newLine(out, indent);
  out += object ? '}' : ']';
}

}  // namespace detail
}  // namespace eosdata
