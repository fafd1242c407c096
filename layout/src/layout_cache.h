// Each layout text parsed once: the parsed items of the layouts a thread has
// used, kept for the next statement with the same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout_items.h"

namespace layout::detail {

// Storage for a layout too long to keep (none of ours is): it is parsed
// into here for the one statement, on the heap.
struct SpareStore {
  std::vector<Item> items;
  std::string chars;
};

// The parsed form of a layout text. The program's layouts are parsed at their
// first use in a thread and kept in that thread's fixed-size table of parsed
// layouts; the result stays valid until this thread's next call.
//
// The table is keyed by the text itself: a text is found by its hash and
// then compared in full with the copy kept beside its items, so a layout
// built at run time finds the parse of the same text, and a buffer rewritten
// with another text never finds the old one. It holds no pointer into the
// caller's data.
// Each thread has its own table, so no two threads share any state and no
// lock is needed. The table lives in fixed storage and is emptied when full,
// so memory stays bounded and the heap is never used for it. What a
// statement writes or reads does not depend on whether its layout was found.
ParsedLayout parsed(std::string_view layout, SpareStore& spare);

}  // namespace layout::detail
