// Input statements: one line taken apart by a layout.
#include <istream>
#include <variant>
#include <vector>

#include "layout/layout.h"
#include "layout_cache.h"
#include "number_fields.h"

namespace layout {
namespace {

using detail::Item;
using detail::ItemKind;

// What a field read; assigned to the variables only when the whole line reads.
using FieldValue = std::variant<std::string, int, double>;

struct Input {
  const detail::ParsedLayout& layout;
  std::string_view line;
  std::size_t column = 0;
  std::span<const Target> targets;
  std::vector<FieldValue> values;
  bool stopped = false;
  bool bad = false;
};

// The next w columns (blank-filled past the end of the line). An I or F field
// ends early at a comma, and the next item starts after it.
std::string takeField(Input& in, int width, bool numeric) {
  std::string field;
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t k = 0; k < w; ++k) {
    const std::size_t at = in.column + k;
    const char c = at < in.line.size() ? in.line[at] : ' ';
    if (numeric && c == ',') {
      in.column = at + 1;
      return field;
    }
    field += c;
  }
  in.column += w;
  return field;
}

int textLength(const Target& t) { return static_cast<int>(static_cast<std::string*>(t.variable)->size()); }

void readValue(Input& in, const Item& item, const Target& target) {
  switch (item.kind) {
    case ItemKind::Character:
      in.values.emplace_back(takeField(in, item.width < 0 ? textLength(target) : item.width, false));
      break;
    case ItemKind::Integer: {
      int v = 0;
      if (!detail::readIntegerField(takeField(in, item.width, true), v)) in.bad = true;
      in.values.emplace_back(v);
      break;
    }
    case ItemKind::Fixed: {
      double v = 0.0;
      if (!detail::readRealField(takeField(in, item.width, true), item.decimals, v)) in.bad = true;
      in.values.emplace_back(v);
      break;
    }
    case ItemKind::Remaining:
      in.values.emplace_back(in.column < in.line.size() ? static_cast<int>(in.line.size() - in.column) : 0);
      break;
    default: break;
  }
}

// Takes the fields of the items from `from` up to `to` (a group's items follow it).
void run(Input& in, std::size_t from, std::size_t to) {
  const std::span<const Item> items = in.layout.items;
  for (std::size_t i = from; i < to; ++i) {
    if (in.stopped) return;
    const Item& item = items[i];
    switch (item.kind) {
      case ItemKind::Blanks: in.column += static_cast<std::size_t>(item.width); break;
      case ItemKind::Group:
        for (int r = 0; r < item.repeat && !in.stopped; ++r) run(in, i + 1, i + 1 + item.size);
        i += item.size;
        break;
      case ItemKind::Character:
      case ItemKind::Integer:
      case ItemKind::Fixed:
      case ItemKind::Remaining:
        for (int r = 0; r < item.repeat; ++r) {
          if (in.values.size() >= in.targets.size()) {
            in.stopped = true;
            return;
          }
          readValue(in, item, in.targets[in.values.size()]);
        }
        break;
      default: break;
    }
  }
}

// A text variable keeps its length: a shorter field is blank-filled on the
// right, a longer one gives its rightmost characters.
void assignText(std::string& variable, const std::string& field) {
  if (variable.empty()) variable = field;
  else if (field.size() >= variable.size()) variable = field.substr(field.size() - variable.size());
  else variable = field + std::string(variable.size() - field.size(), ' ');
}

void assign(const Target& target, const FieldValue& value) {
  switch (target.kind) {
    case Target::Kind::Text:
      if (const auto* s = std::get_if<std::string>(&value)) assignText(*static_cast<std::string*>(target.variable), *s);
      break;
    case Target::Kind::Integer:
      if (const auto* i = std::get_if<int>(&value)) *static_cast<int*>(target.variable) = *i;
      break;
    case Target::Kind::Real:
      if (const auto* d = std::get_if<double>(&value)) *static_cast<double*>(target.variable) = *d;
      else if (const auto* i = std::get_if<int>(&value)) *static_cast<double*>(target.variable) = *i;
      break;
  }
}

}  // namespace

int parse(std::string_view line, std::string_view layout, std::span<const Target> targets) {
  detail::SpareStore spare;
  const detail::ParsedLayout parsed = detail::parsed(layout, spare);
  Input in{parsed, line, 0, targets, {}, false, false};
  run(in, 0, parsed.items.size());
  if (in.bad) return kStatusBadField;
  for (std::size_t k = 0; k < in.values.size(); ++k) assign(targets[k], in.values[k]);
  return kStatusRead;
}

int read(std::istream& in, std::string_view layout, std::span<const Target> targets) {
  std::string line;
  if (!readLine(in, line)) return kStatusEnd;
  return parse(line, layout, targets);
}

}  // namespace layout
