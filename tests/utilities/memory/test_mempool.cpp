// Blocks of the by-reference memory pool addressed by word index.
#include <gtest/gtest.h>

#include <climits>

#include "utilities/memory/mempool.h"

namespace {

TEST(MemPool, BlocksAreAddressedByWordIndexAndZeroed) {
  const int n = 1000, zero = 1, keep = 0;
  MemWordIndex a = -7, b = -7;
  ASSERT_EQ(MEM_ALLOC_REAL(&n, &zero, &a), 0);
  ASSERT_NE(a, 0);
  int* first = MemElementAddress(a);
  EXPECT_EQ(MemBaseIndex(first), a);
  for (int k = 0; k < n; ++k) EXPECT_EQ(MemElementAddress(a + k)[0], 0) << k;
  for (int k = 0; k < n; ++k) MemElementAddress(a + k)[0] = k + 1;
  ASSERT_EQ(MEM_ALLOC_REAL(&n, &keep, &b), 0);
  ASSERT_NE(b, a);
  // Blocks do not overlap: writing the second leaves the first intact.
  for (int k = 0; k < n; ++k) MemElementAddress(b + k)[0] = -1;
  for (int k = 0; k < n; ++k) ASSERT_EQ(MemElementAddress(a + k)[0], k + 1) << k;
  MEM_FREE_REAL(&a);
  EXPECT_EQ(a, 0);
  MEM_FREE_REAL(&b);
  EXPECT_EQ(b, 0);
}

TEST(MemPool, BadSizesFailAndIndexZeroIsIgnored) {
  const int zero = 1;
  for (int n : {0, -1, INT_MIN, INT_MAX}) {
    MemWordIndex index = 99;
    EXPECT_EQ(MEM_ALLOC_REAL(&n, &zero, &index), 1) << n;
    EXPECT_EQ(index, 0) << n;
    MEM_FREE_REAL(&index);
    EXPECT_EQ(index, 0);
  }
}

}  // namespace
