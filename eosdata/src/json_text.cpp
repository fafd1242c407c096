// The json writer: shortest round-trip numbers, small containers on one line.
#include "json_text.h"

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

namespace detail {
namespace {

bool holdsOnlyScalars(const Json& j) {
  for (const auto& child : j) {
    if (child.is_structured()) return false;
  }
  return true;
}

void writeScalar(std::string& out, const Json& j) {
  if (j.is_number_float()) {
    const double v = j.get<double>();
    std::string text = shortestNumber(v);
    // "-0" would read back as the integer 0 and lose its sign.
    if (text == "-0") text = "-0.0";
    out += text.empty() ? "null" : text;
  } else {
    out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

void newLine(std::string& out, int indent) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent), ' ');
}

}  // namespace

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
      writeScalar(out, Json(it.key()));
      out += ": ";
    }
    writeJson(out, it.value(), indent + 2);
  }
  if (!flat) newLine(out, indent);
  out += object ? '}' : ']';
}

}  // namespace detail
}  // namespace eosdata
