// Reference copy: the parsed form of a layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace layout_reference::detail {

enum class ItemKind { Text, Blanks, Character, Integer, Fixed, NewLine, NoLineEnd, Remaining, Group };

struct Item {
  ItemKind kind = ItemKind::Text;
  int repeat = 1;      // repeat count of a value item, a group or a /
  int width = 0;       // w of Aw, Iw, Fw.d (-1 for A without a width); n of nX
  int decimals = 0;    // d of Fw.d
  std::string text;    // the literal of a text item
  std::vector<Item> items;  // the items of a group
};

// Parses "(item,item,...)". Unknown characters are passed over, so a layout
// of ours that is mistyped shows as wrong text in a test, never as a crash.
std::vector<Item> parseLayout(std::string_view layout);

// The index of the last outermost group in a parsed layout, or 0 when it has none.
std::size_t lastOutermostGroup(const std::vector<Item>& items);

}  // namespace layout_reference::detail
