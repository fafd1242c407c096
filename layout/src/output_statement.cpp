// Output statements: a layout and its values turned into lines of text.
#include <cmath>
#include <ostream>

#include "field_rules.h"
#include "layout/layout.h"
#include "layout_cache.h"
#include "text_sink.h"

namespace layout {
namespace {

using detail::Item;
using detail::ItemKind;
using detail::ParsedLayout;
using detail::TextSink;

// One statement's running state, shared by reference through the nested run calls, so a value
// taken inside a group stays taken when the outer list goes on.
struct Output {
  const ParsedLayout& layout;
  std::span<const Value> values;
  TextSink& text;
  std::size_t next = 0;
  bool stopped = false;    // a value item met with no value left
  bool openLine = false;   // the last item processed was $
};

void writeValue(Output& o, const Item& item, const Value& v) {
  switch (item.kind) {
    case ItemKind::Character:
      if (v.kind == Value::Kind::Text) detail::putText(o.text, v.text, item.width);
      else o.text.append(static_cast<std::size_t>(item.width < 0 ? 0 : item.width), ' ');
      break;
    case ItemKind::Integer:
      if (v.kind == Value::Kind::Integer) detail::putInteger(o.text, v.integer, item.width);
      else if (v.kind == Value::Kind::Real && std::isfinite(v.real) && std::fabs(v.real) < 9.0e18)
        detail::putInteger(o.text, static_cast<long long>(v.real), item.width);
      else o.text.append(static_cast<std::size_t>(item.width), '*');
      break;
    case ItemKind::Fixed:
      if (v.kind == Value::Kind::Real) detail::putFixed(o.text, v.real, item.width, item.decimals);
      else if (v.kind == Value::Kind::Integer)
        detail::putFixed(o.text, static_cast<double>(v.integer), item.width, item.decimals);
      else o.text.append(static_cast<std::size_t>(item.width), '*');
      break;
    default: break;
  }
}

// Processes the items from `from` up to `to` (a group's items follow it).
void run(Output& o, std::size_t from, std::size_t to) {
  const std::span<const Item> items = o.layout.items;
  for (std::size_t i = from; i < to && !o.stopped; ++i) {
    const Item& item = items[i];
    switch (item.kind) {
      case ItemKind::Text:
        for (int r = 0; r < item.repeat; ++r) o.text.append(o.layout.text(item));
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
        for (int r = 0; r < item.repeat && !o.stopped; ++r) run(o, i + 1, i + 1 + item.size);
        // Steps over the group's items, which the recursion has handled: with a group of size 2 at
        // index 0, run covers 1 and 2, and the loop goes on at 3.
        i += item.size;
        break;
      default:
        for (int r = 0; r < item.repeat; ++r) {
          // Output ends only at an item that needs a value, so texts, blanks and new lines before
          // it are still written after the last value.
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

void statement(TextSink& text, std::string_view layout, std::span<const Value> values) {
  detail::SpareStore spare;
  // The result may point into spare or the thread's table, so spare must outlive it and no other
  // layout may be parsed before the statement ends.
  const ParsedLayout parsed = detail::parsed(layout, spare);
  Output o{parsed, values, text};
  const std::size_t end = parsed.items.size();
  run(o, 0, end);
  // Values left at the end of the layout: a new line, and the last outermost
  // group (or the whole layout) again, until a pass takes no value.
  while (!o.stopped && o.next < values.size()) {
    const std::size_t before = o.next;
    text.put('\n');
    // For (I2,2(I3)) the group is item 1: of five values the first line takes three and the
    // second, starting at the group, two.
    run(o, parsed.again, end);
    // Without this a layout with no value items, such as ('x'), would repeat forever; the values
    // left over are dropped.
    if (o.next == before) break;
  }
  if (!o.openLine) text.put('\n');
}

}  // namespace

std::string format(std::string_view layout, std::span<const Value> values) {
  std::string text;
  {
    // The block destroys the sink, which flushes its buffer into text, before text is returned.
    TextSink sink(text);
    statement(sink, layout, values);
  }
  return text;
}

void write(std::ostream& out, std::string_view layout, std::span<const Value> values) {
  TextSink sink(out);
  statement(sink, layout, values);
}

void writeFree(std::ostream& out, std::string_view text) { out << ' ' << text << '\n'; }

}  // namespace layout
