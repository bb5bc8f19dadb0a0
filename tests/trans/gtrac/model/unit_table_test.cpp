// The unit table against a standard map under inserts, erases and lookups of the kinds the node
// arena makes: runs of consecutive units added and taken out together, and scattered ones.
#include "trans/gtrac/model/unit_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using GTraC::modelindex::UnitTable;

// A find result of 0 means the unit is absent, so the tests store only numbers from 1 up.
void unitTableExpectSame(const UnitTable& table, const std::unordered_map<std::uintptr_t, std::uint32_t>& reference,
                         const std::vector<std::uintptr_t>& keys) {
  for (const std::uintptr_t k : keys) {
    const auto found = reference.find(k);
    ASSERT_EQ(table.find(k), found == reference.end() ? 0u : found->second) << "unit " << k;
  }
}

TEST(UnitTable, RunsAndScatteredUnitsMatchAStandardMap) {
  struct Case {
    const char* name;
    std::uintptr_t base;
    std::uintptr_t spread;  // keys drawn from [base, base + spread)
    std::uint32_t run;      // units added or taken out together
  };
  const Case cases[] = {
      {"runs of three units", 0x7f0000000000u >> 17, 4096, 3},
      {"single units, dense", 1, 512, 1},
      {"runs of 256 units", 0x5500000000u >> 17, 1u << 16, 256},
      {"single units, sparse", 0x10000, 1u << 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixed seed repeats the same steps in each test run.
    std::mt19937_64 random(12345);
    UnitTable table;
    std::unordered_map<std::uintptr_t, std::uint32_t> reference;
    std::vector<std::uintptr_t> seen;
    for (int step = 0; step < 4000; ++step) {
      // Rounds the draw down to a multiple of the run length, so runs never overlap in part: with
      // runs of 256, a draw of 1000 starts at base + 768.
      const std::uintptr_t first = c.base + (random() % c.spread) / c.run * c.run;
      // Two steps in three add on average, so the table grows while units, including ones never
      // added, are still being erased.
      const bool add = random() % 3 != 0;
      const auto number = static_cast<std::uint32_t>(1 + random() % 100000);
      for (std::uint32_t u = 0; u < c.run; ++u) {
        if (add) {
          table.insert(first + u, number + u);
          reference[first + u] = number + u;
        } else {
          table.erase(first + u);
          reference.erase(first + u);
        }
        // Erased units are recorded too, so the comparison also checks that they are no longer
        // found.
        seen.push_back(first + u);
      }
      if (step % 1000 == 0) unitTableExpectSame(table, reference, seen);
    }
    unitTableExpectSame(table, reference, seen);
    // Emptied entirely, then filled again.
    for (const auto& [k, v] : std::unordered_map<std::uintptr_t, std::uint32_t>(reference)) {
      table.erase(k);
      reference.erase(k);
    }
    unitTableExpectSame(table, reference, seen);
    for (std::uintptr_t k = c.base; k < c.base + 64; ++k) {
      table.insert(k, 7);
      reference[k] = 7;
    }
    unitTableExpectSame(table, reference, seen);
  }
}

TEST(UnitTable, EmptyTableAndAbsentUnitsGiveNoNumber) {
  UnitTable table;
  EXPECT_EQ(table.find(42), 0u);
  // Erasing from an empty table must do nothing, and the second insert of 42 further down must
  // replace 9 by 11.
  table.erase(42);
  table.insert(42, 9);
  EXPECT_EQ(table.find(42), 9u);
  EXPECT_EQ(table.find(43), 0u);
  table.insert(42, 11);
  EXPECT_EQ(table.find(42), 11u);
  table.erase(42);
  EXPECT_EQ(table.find(42), 0u);
}

}  // namespace
