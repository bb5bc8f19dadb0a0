// Blocks of the by-reference memory pool addressed by word index.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "utilities/memory/mempool.h"

namespace {

// Arguments go by pointer and the result is a status, with the block's index stored through the
// last one. Index 0 means no block, so a successful allocation must not return it, and freeing
// resets the caller's variable to 0.
TEST(MemPool, BlocksAreAddressedByWordIndexAndZeroed) {
  const int n = 1000, zero = 1, keep = 0;
  MemWordIndex a = -7, b = -7;
  ASSERT_EQ(MEM_ALLOC_REAL(&n, &zero, &a), 0);
  ASSERT_NE(a, 0);
  int* first = MemElementAddress(a);
  EXPECT_EQ(MemBaseIndex(first), a);
  for (int k = 0; k < n; ++k) EXPECT_EQ(MemElementAddress(a + k)[0], 0) << k;
  for (int k = 0; k < n; ++k) MemElementAddress(a + k)[0] = k + 1;
  // No zeroing is requested here, so the initial contents of this block are not checked.
  ASSERT_EQ(MEM_ALLOC_REAL(&n, &keep, &b), 0);
  ASSERT_NE(b, a);
  // Blocks do not overlap: writing the second leaves the first intact.
  for (int k = 0; k < n; ++k) MemElementAddress(b + k)[0] = -1;
  for (int k = 0; k < n; ++k) ASSERT_EQ(MemElementAddress(a + k)[0], k + 1) << k;
  EXPECT_EQ(MEM_FREE_REAL(&a), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(MEM_FREE_INT(&b), 0);
  EXPECT_EQ(b, 0);
}

TEST(MemPool, BadSizesFailAndIndexZeroIsIgnored) {
  const int zero = 1;
  for (int n : {0, -1, INT_MIN, INT_MAX}) {
    MemWordIndex index = 99;
    // Failure has to overwrite the 99 with 0, because the index is then passed to the free call,
    // which accepts 0 and does nothing.
    EXPECT_EQ(MEM_ALLOC_REAL(&n, &zero, &index), 1) << n;
    EXPECT_EQ(index, 0) << n;
    EXPECT_EQ(MEM_FREE_REAL(&index), 0);
    EXPECT_EQ(index, 0);
  }
}

}  // namespace

namespace {

// Double indexes step by 8 bytes and word indexes by 4 from the same base: d = 3 and b = 5 both
// lie 16 bytes past it.
TEST(MemPool, DoubleIndexNamesTheBlocksFirstDouble) {
  const int n = 5, zero = 1;
  MemWordIndex d = 0;
  ASSERT_EQ(MEM_ALLOC_DOUBLE(&n, &zero, &d), 0);
  ASSERT_NE(d, 0);
  // The word index b of the block satisfies d = (b + 1) / 2 with b odd, and
  // double d of the base array's double view is the block's first double.
  const MemWordIndex b = 2 * d - 1;
  EXPECT_EQ(reinterpret_cast<char*>(MemDoubleAddress(d)), reinterpret_cast<char*>(MemElementAddress(b)));
  EXPECT_EQ((reinterpret_cast<uintptr_t>(MemDoubleAddress(d)) - reinterpret_cast<uintptr_t>(MEM_BASE_ADDRESS())) % 8,
            0u);
  for (int k = 0; k < n; ++k) EXPECT_EQ(MemDoubleAddress(d + k)[0], 0.0) << k;
  for (int k = 0; k < n; ++k) MemDoubleAddress(d + k)[0] = 0.5 * k;
  EXPECT_EQ(MemDoubleAddress(d + 4)[0], 2.0);
  EXPECT_EQ(MEM_FREE_DOUBLE(&d), 0);
  EXPECT_EQ(d, 0);
  // The first free left d at 0, so a repeated free succeeds without touching a block.
  EXPECT_EQ(MEM_FREE_DOUBLE(&d), 0);
}

TEST(MemPool, IntBlocksAndOversizedRequests) {
  const int zero = 0;
  const struct {
    int n;
    int status;
  } cases[] = {{0, 1}, {-3, 1}, {INT_MAX / 4 + 1, 1}, {INT_MAX, 1}, {1, 0}};
  for (const auto& c : cases) {
    MemWordIndex i = 99, d = 99;
    EXPECT_EQ(MEM_ALLOC_INT(&c.n, &zero, &i), c.status) << c.n;
    EXPECT_EQ(i != 0, c.status == 0) << c.n;
    // Doubles reach that size at half the count, so one status cannot serve both types in between:
    // 268435456 ints take 2^30 bytes, as many doubles 2^31.
    if (c.n < INT_MAX / 8 || c.status == 1) {
      EXPECT_EQ(MEM_ALLOC_DOUBLE(&c.n, &zero, &d), c.status) << c.n;
      EXPECT_EQ(d != 0, c.status == 0) << c.n;
    }
    EXPECT_EQ(MEM_FREE_INT(&i), 0);
    EXPECT_EQ(MEM_FREE_DOUBLE(&d), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0);
  }
}

TEST(MemPool, AlignDoubleIndexStepsOnlyOffAnEightByteBoundary) {
  const int n = 8, zero = 0;
  MemWordIndex b = 0;
  ASSERT_EQ(MEM_ALLOC_REAL(&n, &zero, &b), 0);
  // An odd word index is a multiple of 8 bytes from the base, as (b - 1) * 4 shows.
  EXPECT_EQ(b % 2 != 0, true) << b;
  MemWordIndex i = b;
  EXPECT_EQ(MEM_ALIGN_DOUBLE_INDEX(MEM_BASE_ADDRESS(), &i), 0);
  EXPECT_EQ(i, b);
  // The next word is 4 bytes off such a boundary, so the index moves up one: with b = 7, index 8
  // at byte 28 becomes 9 at byte 32.
  i = b + 1;
  MEM_ALIGN_DOUBLE_INDEX(MEM_BASE_ADDRESS(), &i);
  EXPECT_EQ(i, b + 2);
  int local = 0;
  EXPECT_EQ(MEM_ADDRESS_OF(&local), &local);
  MEM_FREE_REAL(&b);
}

}  // namespace
