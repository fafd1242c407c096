// Reference copy: parsing of the layout notation into items.
#include "layout_items.h"

#include <cctype>

namespace layout_reference::detail {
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
// inside stands for itself.
std::string literal(Cursor& c) {
  const char quote = c.s[c.pos++];
  std::string text;
  while (!c.atEnd()) {
    const char ch = c.s[c.pos++];
    if (ch == quote) {
      if (c.peek() == quote) {
        text += quote;
        ++c.pos;
        continue;
      }
      break;
    }
    text += ch;
  }
  return text;
}

std::vector<Item> parseList(Cursor& c);

// One item, with the repeat count already read (or -1 when none was written).
bool parseItem(Cursor& c, int count, Item& item) {
  c.skipBlanks();
  const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(c.peek())));
  const int repeat = count < 0 ? 1 : count;
  switch (ch) {
    case '\'':
    case '"': item.kind = ItemKind::Text; item.text = literal(c); item.repeat = repeat; return true;
    case '(': ++c.pos; item.kind = ItemKind::Group; item.repeat = repeat; item.items = parseList(c); return true;
    case '/': ++c.pos; item.kind = ItemKind::NewLine; item.repeat = repeat; return true;
    case '$': ++c.pos; item.kind = ItemKind::NoLineEnd; return true;
    case 'Q': ++c.pos; item.kind = ItemKind::Remaining; return true;
    case 'X': ++c.pos; item.kind = ItemKind::Blanks; item.width = repeat; return true;
    case 'A': {
      ++c.pos;
      item.kind = ItemKind::Character;
      item.repeat = repeat;
      item.width = c.number();
      return true;
    }
    case 'I': {
      ++c.pos;
      item.kind = ItemKind::Integer;
      item.repeat = repeat;
      item.width = c.number();
      if (item.width < 0) item.width = 1;
      return true;
    }
    case 'F': {
      ++c.pos;
      item.kind = ItemKind::Fixed;
      item.repeat = repeat;
      item.width = c.number();
      if (item.width < 0) item.width = 1;
      c.skipBlanks();
      if (c.peek() == '.') {
        ++c.pos;
        item.decimals = c.number();
        if (item.decimals < 0) item.decimals = 0;
      }
      return true;
    }
    default: return false;
  }
}

std::vector<Item> parseList(Cursor& c) {
  std::vector<Item> items;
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
    Item item;
    if (parseItem(c, count, item)) items.push_back(std::move(item));
    else if (!c.atEnd() && count < 0) ++c.pos;  // a stray character
  }
  return items;
}

}  // namespace

std::vector<Item> parseLayout(std::string_view layout) {
  Cursor c{layout};
  c.skipBlanks();
  if (c.peek() == '(') ++c.pos;
  return parseList(c);
}

std::size_t lastOutermostGroup(const std::vector<Item>& items) {
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].kind == ItemKind::Group) return i;
  }
  return 0;
}

}  // namespace layout_reference::detail
