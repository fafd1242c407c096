// Parsing of the layout notation into items.
#include "layout_items.h"

#include <cctype>

namespace layout::detail {
namespace {

struct Cursor {
  std::string_view s;
  std::size_t pos = 0;

  bool atEnd() const { return pos >= s.size(); }
  char peek() const { return atEnd() ? '\0' : s[pos]; }
  void skipBlanks() {
    while (!atEnd() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  }
  // A run of digits as a number; -1 when there is none.
  int number() {
    skipBlanks();
    if (atEnd() || !std::isdigit(static_cast<unsigned char>(s[pos]))) return -1;
    int n = 0;
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
      if (n < 1'000'000) n = n * 10 + (s[pos] - '0');
      ++pos;
    }
    return n;
  }
};

// A literal in apostrophes (or quotation marks); the delimiter written twice
// inside stands for itself. Its characters go to the store.
void literal(Cursor& c, ParseStore& store, Item& item) {
  const char quote = c.s[c.pos++];
  item.first = static_cast<std::uint32_t>(store.charCount);
  while (!c.atEnd()) {
    const char ch = c.s[c.pos++];
    if (ch == quote) {
      if (c.peek() != quote) break;
      ++c.pos;
    }
    store.chars[store.charCount++] = ch;
  }
  item.size = static_cast<std::uint32_t>(store.charCount - item.first);
}

void parseList(Cursor& c, ParseStore& store);

// The width of an I or F item: 1 when none is written.
int valueWidth(Cursor& c) {
  const int w = c.number();
  return w < 0 ? 1 : w;
}

// One item, with the repeat count already read (or -1 when none was written),
// appended to the store; false when the cursor is at no item.
bool parseItem(Cursor& c, int count, ParseStore& store) {
  c.skipBlanks();
  const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(c.peek())));
  Item item{};
  item.repeat = count < 0 ? 1 : count;
  switch (ch) {
    case '\'':
    case '"': item.kind = ItemKind::Text; literal(c, store, item); break;
    case '(': {
      ++c.pos;
      const std::size_t at = store.itemCount++;
      parseList(c, store);
      item.kind = ItemKind::Group;
      item.size = static_cast<std::uint32_t>(store.itemCount - at - 1);
      store.items[at] = item;
      return true;
    }
    case '/': ++c.pos; item.kind = ItemKind::NewLine; break;
    case '$': ++c.pos; item.kind = ItemKind::NoLineEnd; item.repeat = 1; break;
    case 'Q': ++c.pos; item.kind = ItemKind::Remaining; item.repeat = 1; break;
    case 'X': ++c.pos; item.kind = ItemKind::Blanks; item.width = item.repeat; item.repeat = 1; break;
    case 'A': ++c.pos; item.kind = ItemKind::Character; item.width = c.number(); break;
    case 'I': ++c.pos; item.kind = ItemKind::Integer; item.width = valueWidth(c); break;
    case 'F': {
      ++c.pos;
      item.kind = ItemKind::Fixed;
      item.width = valueWidth(c);
      c.skipBlanks();
      if (c.peek() == '.') {
        ++c.pos;
        item.decimals = c.number();
        if (item.decimals < 0) item.decimals = 0;
      }
      break;
    }
    default: return false;
  }
  store.items[store.itemCount++] = item;
  return true;
}

void parseList(Cursor& c, ParseStore& store) {
  while (!c.atEnd()) {
    c.skipBlanks();
    const char ch = c.peek();
    if (ch == ')') {
      ++c.pos;
      break;
    }
    if (ch == ',' || ch == ':') {
      ++c.pos;
      continue;
    }
    const int count = c.number();
    if (!parseItem(c, count, store) && !c.atEnd() && count < 0) ++c.pos;  // a stray character
  }
}

// The index of the last outermost group, or 0 when there is none.
std::size_t lastOutermostGroup(std::span<const Item> items) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < items.size(); i += 1 + (items[i].kind == ItemKind::Group ? items[i].size : 0)) {
    if (items[i].kind == ItemKind::Group) last = i;
  }
  return last;
}

}  // namespace

std::size_t parseLayout(std::string_view layout, ParseStore& store) {
  Cursor c{layout};
  c.skipBlanks();
  if (c.peek() == '(') ++c.pos;
  const std::size_t firstItem = store.itemCount;
  parseList(c, store);
  return lastOutermostGroup({store.items + firstItem, store.itemCount - firstItem});
}

}  // namespace layout::detail
