// Record addresses as a damaged page holds them: from a valid key of a page, keys that name no
// page, offsets outside the page, a record that runs past the page's end and offsets out of
// alignment, drawn by a seeded generator. Every one names bytes the page cannot hold.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "db/util/dbheap.h"

namespace damagedkey {

enum Kind { kNoPage, kBelowPages, kNegativeOffset, kBeyondPage, kPastEnd, kMisaligned, kKinds };

inline const char* kindName(int kind) {
  static const char* const names[kKinds] = {"page past the table",  "page below -1",       "negative offset",
                                            "offset past the page", "record past the end", "offset out of alignment"};
  return names[kind];
}

// A key of the kind made from `valid` (a key of a mapped page) with the generator's numbers.
inline RecordKey make(RecordKey valid, int kind, std::mt19937& rng) {
  const DbPageTable& table = dbPageTable();
  const int32_t size = table.entries[valid.page].size;
  const auto r = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<std::uint32_t>(n)); };
  switch (kind) {
    case kNoPage:
      return RecordKey{table.count + r(1 << 20), valid.offset};
    case kBelowPages:
      return RecordKey{-2 - r(1 << 20), valid.offset};
    case kNegativeOffset:
      return RecordKey{valid.page, -1 - r(1 << 30)};
    case kBeyondPage:
      return RecordKey{valid.page, size + r(1 << 24)};
    case kPastEnd:
      // Aligned, with the page's last word only: every record read here is longer.
      return RecordKey{valid.page, size - 4};
    default: {
      const int32_t record = 8 * (1 + r(4));
      return RecordKey{valid.page, (valid.offset & ~7) + record + 1 + r(3)};
    }
  }
}

}  // namespace damagedkey
