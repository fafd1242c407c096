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
  std::uint64_t hash;    // of the text
  std::uint32_t size;    // its length; 0: a free slot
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

// FNV-1a over 8-byte words: the hash of a layout text.
std::uint64_t hashOf(std::string_view text) {
  constexpr std::uint64_t kPrime = 0x100000001B3ull;
  std::uint64_t h = 0xCBF29CE484222325ull ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ word) * kPrime;
  }
  for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * kPrime;
  return h ^ (h >> 29);
}

ParsedLayout view(const Entry& e) {
  return {{table.items + e.itemsAt, e.itemCount}, table.chars + e.textAt + e.size, e.again};
}

void empty() {
  std::memset(table.slots, 0, sizeof table.slots);
  table.entries = table.itemsUsed = table.charsUsed = 0;
}

// Parses the text into the free end of the pools and points the entry at it.
void keep(Entry& e, std::string_view layout, std::uint64_t hash) {
  char* text = table.chars + table.charsUsed;
  std::memcpy(text, layout.data(), layout.size());
  ParseStore store{table.items + table.itemsUsed, itemsNeeded(layout), text + layout.size(), layout.size()};
  const std::size_t again = parseLayout(layout, store);
  e = {hash, static_cast<std::uint32_t>(layout.size()), static_cast<std::uint32_t>(table.charsUsed),
       static_cast<std::uint32_t>(table.itemsUsed), static_cast<std::uint32_t>(store.itemCount),
       static_cast<std::uint32_t>(again)};
  table.itemsUsed += store.itemCount;
  table.charsUsed += layout.size() + store.charCount;
  ++table.entries;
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
  const std::uint64_t hash = hashOf(layout);
  std::size_t i = static_cast<std::size_t>(hash) & (kSlots - 1);
  for (; table.slots[i].size != 0; i = (i + 1) & (kSlots - 1)) {
    const Entry& e = table.slots[i];
    if (e.hash == hash && e.size == layout.size() &&
        std::memcmp(table.chars + e.textAt, layout.data(), layout.size()) == 0)
      return view(e);
  }
  if (!roomFor(layout)) {
    empty();
    i = static_cast<std::size_t>(hash) & (kSlots - 1);
  }
  keep(table.slots[i], layout, hash);
  return view(table.slots[i]);
}

}  // namespace layout::detail
