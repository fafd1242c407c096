// The parsed form of a layout: a flat list of items in which a group is
// followed by the items it holds, and the characters of its literals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace layout::detail {

enum class ItemKind : std::uint8_t { Text, Blanks, Character, Integer, Fixed, NewLine, NoLineEnd, Remaining, Group };

// A plain record without initialisers, so that a pool of items costs nothing
// to set up.
struct Item {
  ItemKind kind;
  int repeat;           // repeat count of a value item, a text, a group or a /
  int width;            // w of Aw, Iw, Fw.d (-1 for A without a width); n of nX
  int decimals;         // d of Fw.d
  std::uint32_t first;  // a text: where its characters start
  std::uint32_t size;   // a text: its number of characters; a group: the number of items it holds, nested ones included
};

// A parsed layout. `again` is where processing resumes when values remain at
// the end of the layout: the last outermost group, or 0 when it has none.
struct ParsedLayout {
  std::span<const Item> items;
  const char* chars = nullptr;
  std::size_t again = 0;

  std::string_view text(const Item& item) const { return {chars + item.first, item.size}; }
};

// Where a parse puts its items and literal characters. A layout of n
// characters never needs more than n + 1 items nor more than n characters.
struct ParseStore {
  Item* items;
  std::size_t itemCapacity;
  char* chars;
  std::size_t charCapacity;
  std::size_t itemCount = 0;
  std::size_t charCount = 0;
};

inline constexpr std::size_t itemsNeeded(std::string_view layout) { return layout.size() + 1; }

// Parses "(item,item,...)" into the store, which must have room for
// itemsNeeded(layout) items and layout.size() characters. Unknown characters
// are passed over, so a layout of ours that is mistyped shows as wrong text in
// a test, never as a crash. Returns `again`.
std::size_t parseLayout(std::string_view layout, ParseStore& store);

}  // namespace layout::detail
