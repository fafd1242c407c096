// Reference copy: output statements.
#include <cmath>
#include <limits>
#include <ostream>

#include "layout_reference.h"
#include "layout_items.h"

namespace layout_reference {
namespace {

using detail::Item;
using detail::ItemKind;

// Turns a parsed layout and a list of values into text. One Output record carries the whole state
// through the recursive passes of run, which sends each value item to writeValue. The first pass
// starts at the first item, and format repeats the tail of the layout while values remain. A value
// item that finds no value ends every level at once.
struct Output {
  std::span<const Value> values;
  std::size_t next = 0;
  std::string text;
  bool stopped = false;    // a value item met with no value left
  bool openLine = false;   // the last item processed was $
};

void writeValue(Output& o, const Item& item, const Value& v) {
  switch (item.kind) {
    case ItemKind::Character:
      if (v.kind == Value::Kind::Text) writeText(o.text, v.text, item.width);
      else o.text.append(static_cast<std::size_t>(item.width < 0 ? 0 : item.width), ' ');
      break;
    case ItemKind::Integer:
      // The bound lies below 2^63 (about 9.22e18), so the cast cannot overflow; it drops the
      // fraction, 2.9 giving 2. NaN, infinities and larger values become asterisks.
      if (v.kind == Value::Kind::Integer) writeInteger(o.text, v.integer, item.width);
      else if (v.kind == Value::Kind::Real && std::isfinite(v.real) && std::fabs(v.real) < 9.0e18)
        writeInteger(o.text, static_cast<long long>(v.real), item.width);
      else o.text.append(static_cast<std::size_t>(item.width), '*');
      break;
    case ItemKind::Fixed:
      if (v.kind == Value::Kind::Real) writeFixed(o.text, v.real, item.width, item.decimals);
      else if (v.kind == Value::Kind::Integer)
        writeFixed(o.text, static_cast<double>(v.integer), item.width, item.decimals);
      else o.text.append(static_cast<std::size_t>(item.width), '*');
      break;
    default: break;
  }
}

// 'from' applies to this level only, as nested groups start at their first item.
void run(Output& o, const std::vector<Item>& items, std::size_t from) {
  for (std::size_t i = from; i < items.size() && !o.stopped; ++i) {
    const Item& item = items[i];
    switch (item.kind) {
      case ItemKind::Text:
        for (int r = 0; r < item.repeat; ++r) o.text += item.text;
        o.openLine = false;
        break;
      case ItemKind::Blanks:
        o.text.append(static_cast<std::size_t>(item.width), ' ');
        o.openLine = false;
        break;
      case ItemKind::NewLine:
        o.text.append(static_cast<std::size_t>(item.repeat), '\n');
        o.openLine = false;
        break;
      case ItemKind::NoLineEnd: o.openLine = true; break;
      case ItemKind::Remaining: break;
      case ItemKind::Group:
        for (int r = 0; r < item.repeat && !o.stopped; ++r) run(o, item.items, 0);
        break;
      default:
        for (int r = 0; r < item.repeat; ++r) {
          // Text before the unmatched item is already written, text after it is not: (I3,' a',I3,'
          // b') with one value writes ' a' but not ' b'.
          if (o.next >= o.values.size()) {
            o.stopped = true;
            return;
          }
          writeValue(o, item, o.values[o.next++]);
          o.openLine = false;
        }
        break;
    }
  }
}

}  // namespace

std::string format(std::string_view layout, std::span<const Value> values) {
  const std::vector<Item> items = detail::parseLayout(layout);
  Output o;
  o.values = values;
  run(o, items, 0);
  // Values left at the end of the layout: a new line, and the last outermost
  // group (or the whole layout) again, until a pass takes no value.
  const std::size_t again = detail::lastOutermostGroup(items);
  while (!o.stopped && o.next < values.size()) {
    const std::size_t before = o.next;
    o.text += '\n';
    run(o, items, again);
    // Without this, a pass with no value item would repeat forever: ('x') with one value gives two
    // lines of x.
    if (o.next == before) break;
  }
  // A $ still counts when the next value item finds no value, since stopping leaves openLine set.
  if (!o.openLine) o.text += '\n';
  return std::move(o.text);
}

void write(std::ostream& out, std::string_view layout, std::span<const Value> values) {
  out << layout_reference::format(layout, values);
}

}  // namespace layout_reference
