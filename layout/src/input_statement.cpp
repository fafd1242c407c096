// Input statements: one line taken apart by a layout.
#include <algorithm>
#include <array>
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
using FieldValue = std::variant<int, double, std::string>;

// The values of one statement: on the stack for the usual few.
class FieldValues {
 public:
  void push(FieldValue v) {
    if (count_ < local_.size()) local_[count_] = std::move(v);
    else more_.push_back(std::move(v));
    ++count_;
  }
  std::size_t size() const { return count_; }
  const FieldValue& operator[](std::size_t k) const { return k < local_.size() ? local_[k] : more_[k - local_.size()]; }

 private:
  std::array<FieldValue, 8> local_;
  std::vector<FieldValue> more_;
  std::size_t count_ = 0;
};

struct Input {
  const detail::ParsedLayout& layout;
  std::string_view line;
  std::size_t column = 0;
  std::span<const Target> targets;
  FieldValues values;
  bool stopped = false;
  bool bad = false;
};

// The next w columns of an A field, blank-filled past the end of the line.
std::string textField(Input& in, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t from = std::min(in.column, in.line.size());
  std::string field(in.line.substr(from, w));
  field.resize(w, ' ');
  in.column += w;
  return field;
}

// The next w columns of an I or F field, as far as the line has them (the
// blanks past its end are nothing to a number). The field ends early at a
// comma, and the next item starts after it.
std::string_view numberField(Input& in, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t from = std::min(in.column, in.line.size());
  const std::string_view field = in.line.substr(from, w);
  const std::size_t comma = field.find(',');
  if (comma != std::string_view::npos) {
    in.column = from + comma + 1;
    return field.substr(0, comma);
  }
  in.column += w;
  return field;
}

// The width of an A item written without one: the length of its text
// variable (a variable of another kind takes nothing from an A field).
int textLength(const Target& t) {
  if (t.kind != Target::Kind::Text) return 0;
  return static_cast<int>(static_cast<std::string*>(t.variable)->size());
}

void readValue(Input& in, const Item& item, const Target& target) {
  switch (item.kind) {
    case ItemKind::Character:
      in.values.push(textField(in, item.width < 0 ? textLength(target) : item.width));
      break;
    case ItemKind::Integer: {
      int v = 0;
      if (!detail::readIntegerField(numberField(in, item.width), v)) in.bad = true;
      in.values.push(v);
      break;
    }
    case ItemKind::Fixed: {
      double v = 0.0;
      if (!detail::readRealField(numberField(in, item.width), item.decimals, v)) in.bad = true;
      in.values.push(v);
      break;
    }
    case ItemKind::Remaining:
      in.values.push(in.column < in.line.size() ? static_cast<int>(in.line.size() - in.column) : 0);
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
