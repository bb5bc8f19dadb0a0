#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "utilities/memory/mem.h"
#include "utilities/memory/memprobe.h"

namespace memprobe_test {

TEST(MemGet, RoundsAllocatesAndFrees) {
  struct Case {
    unsigned size;
    unsigned expected;
  } cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}};
  for (const Case& c : cases) {
    void* block = nullptr;
    ASSERT_EQ(MemGet(1, c.size, &block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    std::memset(block, 0xAB, c.expected);  // the rounded size is usable
    EXPECT_EQ(MemGet(2, 0, &block), 0);
    EXPECT_EQ(block, nullptr);
  }
  void* untouched = &cases;
  EXPECT_EQ(MemGet(3, 8, &untouched), 2);
  EXPECT_EQ(untouched, &cases);
  void* none = nullptr;
  EXPECT_EQ(MemGet(2, 0, &none), 0);  // freeing nothing is no error
  // A size that cannot be had fails with the pointer set to null.
  void* failed = &cases;
  EXPECT_EQ(MemGet(1, 0xFFFFFFFDu, &failed), 1);
  EXPECT_EQ(failed, nullptr);
}

TEST(TxMemBlk, PiecesFromTheEndOfBlocks) {
  TxMemBlk pool(256, MEM_APPL_UTILS);
  char* a = static_cast<char*>(pool.alloc(10));  // 16 bytes
  char* b = static_cast<char*>(pool.alloc(16));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a - b, 16);  // carved downward
  EXPECT_EQ(pool.blockCount(), 1);
  char* big = static_cast<char*>(pool.alloc(1000));  // a block of its own
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.blockCount(), 2);
  std::memset(big, 1, 1000);
  ASSERT_NE(pool.alloc(8), nullptr);  // the big block is full: a new ordinary block
  EXPECT_EQ(pool.blockCount(), 3);
  pool.freeAll();
  EXPECT_EQ(pool.blockCount(), 0);
  EXPECT_NE(pool.alloc(8), nullptr);
}

TEST(MemProbes, HoldReleaseAndAvailability) {
  const double none = 0, one = 1, half = 0.5;
  EXPECT_EQ(MemHold_MB_Dbl(&one), 0);
  EXPECT_EQ(MemHeldBytes(), 1048576.0);
  EXPECT_EQ(MemHold_MB_Dbl(&half), 0);  // the earlier hold is released first
  EXPECT_EQ(MemHeldBytes(), 524288.0);
  EXPECT_EQ(MemHold_MB_Dbl(&none), 0);
  EXPECT_EQ(MemHeldBytes(), 0.0);
  EXPECT_EQ(MemIsAvailable_MB_Dbl(&one), 1);
  double available = 0;
  EXPECT_EQ(MemAvailable_MB_Dbl(&available), 0);
  EXPECT_GE(available, 400000.0 / 1048576.0);
  float f = 0;
  EXPECT_EQ(MemAvailable_MB_KVS(&f), 0);
  EXPECT_GT(f, 0.0f);
}

}  // namespace memprobe_test
