// The pieces of json text: shortest round-trip numbers, integers, strings.
#include "json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "eosdata/fit_json.h"

namespace eosdata {

std::string shortestNumber(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string jsonNumberText(double value) {
  std::string out;
  detail::appendJsonNumber(out, value);
  return out;
}

namespace detail {

void appendJsonNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  const std::string_view text(buffer, static_cast<std::size_t>(r.ptr - buffer));
  out += text == "-0" ? std::string_view("-0.0") : text;
}

void appendJsonInteger(std::string& out, long long v) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, r.ptr);
}

void appendJsonString(std::string& out, std::string_view text) {
  // Printable ASCII without quotes or backslashes (every key, most values)
  // as it is; anything else through nlohmann-json's escaping and its
  // replacement of bytes that are not UTF-8.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  out += Json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace detail
}  // namespace eosdata
