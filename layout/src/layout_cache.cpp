// The per-thread table of parsed layouts.
#include "layout_cache.h"

#include <cstdint>
#include <cstring>

namespace layout::detail {
namespace {

constexpr std::size_t kSlots = 256;            // a power of two
constexpr std::size_t kMostEntries = 192;      // the table is emptied beyond this
constexpr std::size_t kItemPool = 2048;
constexpr std::size_t kCharPool = 16384;
constexpr std::size_t kLongestKept = 512;      // characters of a layout text

struct Entry {
  const char* where;     // the text's address when it was parsed; nullptr: free
  std::uint32_t size;    // its length
  std::uint32_t textAt;  // its copy in the character pool, followed by its literals
  std::uint32_t itemsAt;
  std::uint32_t itemCount;
  std::uint32_t again;
};

// Plain data without initialisers: each thread's table starts zeroed.
struct Table {
  Entry slots[kSlots];
  std::size_t entries;
  std::size_t itemsUsed;
  std::size_t charsUsed;
  Item items[kItemPool];
  char chars[kCharPool];
};

thread_local Table table;

std::size_t slotOf(const char* where, std::size_t size) {
  std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(where)) ^ (size << 48);
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 56) & (kSlots - 1);
}

ParsedLayout view(const Entry& e) {
  return {{table.items + e.itemsAt, e.itemCount}, table.chars + e.textAt + e.size, e.again};
}

void empty() {
  std::memset(table.slots, 0, sizeof table.slots);
  table.entries = table.itemsUsed = table.charsUsed = 0;
}

// Parses the text into the free end of the pools and points the entry at it.
void keep(Entry& e, std::string_view layout) {
  char* text = table.chars + table.charsUsed;
  std::memcpy(text, layout.data(), layout.size());
  ParseStore store{table.items + table.itemsUsed, itemsNeeded(layout), text + layout.size(), layout.size()};
  const std::size_t again = parseLayout(layout, store);
  e = {layout.data(), static_cast<std::uint32_t>(layout.size()), static_cast<std::uint32_t>(table.charsUsed),
       static_cast<std::uint32_t>(table.itemsUsed), static_cast<std::uint32_t>(store.itemCount),
       static_cast<std::uint32_t>(again)};
  table.itemsUsed += store.itemCount;
  table.charsUsed += layout.size() + store.charCount;
}

bool roomFor(std::string_view layout) {
  return table.entries < kMostEntries && table.itemsUsed + itemsNeeded(layout) <= kItemPool &&
         table.charsUsed + 2 * layout.size() <= kCharPool;
}

ParsedLayout parsedOnce(std::string_view layout, SpareStore& spare) {
  spare.items.resize(itemsNeeded(layout));
  spare.chars.resize(layout.size());
  ParseStore store{spare.items.data(), spare.items.size(), spare.chars.data(), spare.chars.size()};
  const std::size_t again = parseLayout(layout, store);
  return {{spare.items.data(), store.itemCount}, spare.chars.data(), again};
}

}  // namespace

ParsedLayout parsed(std::string_view layout, SpareStore& spare) {
  if (layout.empty() || layout.size() > kLongestKept) return parsedOnce(layout, spare);
  for (std::size_t i = slotOf(layout.data(), layout.size());; i = (i + 1) & (kSlots - 1)) {
    Entry& e = table.slots[i];
    if (e.where == nullptr) break;
    if (e.where != layout.data() || e.size != layout.size()) continue;
    if (std::memcmp(table.chars + e.textAt, layout.data(), layout.size()) != 0) {
      // The same place now holds another text: parse it again in place of the old.
      if (!roomFor(layout)) break;
      keep(e, layout);
    }
    return view(e);
  }
  if (!roomFor(layout)) empty();
  std::size_t i = slotOf(layout.data(), layout.size());
  while (table.slots[i].where != nullptr) i = (i + 1) & (kSlots - 1);
  keep(table.slots[i], layout);
  ++table.entries;
  return view(table.slots[i]);
}

}  // namespace layout::detail
