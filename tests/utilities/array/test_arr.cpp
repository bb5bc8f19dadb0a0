/*
 * Checks the array helpers on small literal arrays, comparing whole contents so that a stray write
 * shows as well as a wrong result. Positions and indices are one-based throughout, with 0 for "not
 * found", and several helpers take their count by pointer, some of them changing it. Entries
 * beyond the count act as sentinels in the copy, swap and fill checks. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "utilities/array/arr.h"
#include "utilities/memory/mem.h"

namespace arr_test {

// Mode 1 applies index1 alone and mode 2 index2 alone. Mode 3 takes the value index1 names and
// stores it where index2 points: the first step moves src[3] = 40 to dst[1], the second src[2] =
// 30 to dst[0]. Mode 4 leaves the -1 fill untouched. Each index array is its own inverse, so
// gathering and scattering through it give the same result.
TEST(ArrPermute, ModesGatherScatterAndBoth) {
  const int src[4] = {10, 20, 30, 40};
  const int index1[4] = {4, 3, 2, 1};
  const int index2[4] = {2, 1, 4, 3};
  struct Case {
    int mode;
    std::vector<int> expected;
  } cases[] = {{1, {40, 30, 20, 10}}, {2, {20, 10, 40, 30}}, {3, {30, 40, 10, 20}}, {4, {-1, -1, -1, -1}}};
  for (const Case& c : cases) {
    std::vector<int> dst(4, -1);
    int n = 4;
    ArrPermute(src, dst.data(), &n, index1, index2, &c.mode);
    EXPECT_EQ(dst, c.expected) << "mode " << c.mode;
  }
}

TEST(ArrIntMaxLoc, FirstPositionOfLargest) {
  const int v[4] = {3, 9, 9, 1};
  int n = 4, max = 0, pos = 0;
  ArrIntMaxLoc(v, &n, &max, &pos);
  EXPECT_EQ(max, 9);
  EXPECT_EQ(pos, 2);
  // A count of zero still reports the first entry, 3 at position 1, so the array must hold at
  // least one value even then.
  n = 0;
  ArrIntMaxLoc(v, &n, &max, &pos);
  EXPECT_EQ(max, 3);
  EXPECT_EQ(pos, 1);
}

TEST(ArrHelpers, RotateCompactInsertFill) {
  std::vector<int> r = {1, 2, 3};
  ArrIntRotateLeft(r.data(), 3);
  EXPECT_EQ(r, (std::vector<int>{2, 3, 1}));
  std::vector<int> one = {5};
  ArrIntRotateLeft(one.data(), 1);
  EXPECT_EQ(one[0], 5);

  // Only values above zero survive, in their old order, and n shrinks from 6 to 3. Entries past
  // the new count are not checked.
  std::vector<int> c = {0, 4, -2, 7, 0, 1};
  int n = 6;
  ArrIntCompactPositive(c.data(), &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::vector<int>(c.begin(), c.begin() + 3), (std::vector<int>{4, 7, 1}));

  int a = 1, b = 2;
  void* p[5] = {nullptr, &a, nullptr, nullptr, &b};
  n = 5;
  ArrPtrCompact(p, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(p[0], &a);
  EXPECT_EQ(p[1], &b);

  // Two zeros go in at position 2 and the entries 2, 3, 4 move up by two. The buffer therefore
  // needs room for six values although only four are in use.
  std::vector<int> z = {1, 2, 3, 4, 0, 0};
  EXPECT_EQ(ArrIntInsertZeros(z.data(), 4, 2, 2), 0);
  EXPECT_EQ(z, (std::vector<int>{1, 0, 0, 2, 3, 4}));

  float nul[2];
  ArrRealFillNull(nul, 2);
  // The bit pattern is compared, not the number, so the check is exact; memcpy reads it without
  // breaking the aliasing rules.
  uint32_t bits;
  std::memcpy(&bits, &nul[1], 4);
  EXPECT_EQ(bits, 0xC4653601u);

  std::vector<int> ov = {1, 2, 3, 4, 5};
  ArrIntCopy(ov.data(), ov.data() + 1, 4);  // overlapping copy
  EXPECT_EQ(ov, (std::vector<int>{1, 1, 2, 3, 4}));
}

// Sorted input covers both ends, a key that falls between 3 and 8, and an empty range. The linear
// search must return the first of the two nines.
TEST(ArrIntFind, SortedAndLinear) {
  const int sorted[6] = {-5, 0, 3, 8, 8, 20};
  const int unsorted[4] = {9, -1, 9, 4};
  struct Case {
    const int* values;
    int n, key, sortedFlag, found, position;
  } cases[] = {{sorted, 6, -5, 1, 1, 1},  {sorted, 6, 20, 1, 1, 6},  {sorted, 6, 4, 1, 0, 0},  {sorted, 0, 3, 1, 0, 0},
               {unsorted, 4, 9, 0, 1, 1}, {unsorted, 4, 4, 0, 1, 4}, {unsorted, 4, 5, 0, 0, 0}};
  for (const Case& c : cases) {
    // Starts at a value no search returns, which shows that a miss writes 0 and does not leave the
    // position alone.
    int pos = -9;
    EXPECT_EQ(ArrIntFind(c.values, &c.n, &c.key, &c.sortedFlag, &pos), c.found) << c.key;
    if (c.found)
      EXPECT_EQ(pos, c.position) << c.key;
    else
      EXPECT_EQ(pos, 0);
  }
  // The key is compared with the first column only, and the result is a row number, not an offset:
  // 9 sits at offset 4 but in row 3.
  const int rows[] = {1, 100, 4, 400, 9, 900};  // three rows of stride 2
  EXPECT_EQ(ArrIntBsearchRow(4, rows, 2, 3), 2);
  EXPECT_EQ(ArrIntBsearchRow(9, rows, 2, 3), 3);
  EXPECT_EQ(ArrIntBsearchRow(5, rows, 2, 3), 0);
}

// The pointer is passed by address because a resize may replace it. Growing from 3 to 5 keeps the
// old values and fills the new ones with 7; going to zero leaves a null pointer, and zero to zero
// on null succeeds.
TEST(ArrInt1dResize, GrowShrinkAndCallerErrors) {
  int* a = static_cast<int*>(MEM_ALLOC(25, 3 * sizeof(int)));
  a[0] = 1, a[1] = 2, a[2] = 3;
  ASSERT_EQ(ArrInt1dResize(&a, 3, 5, 7), 0);
  EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{1, 2, 3, 7, 7}));
  ASSERT_EQ(ArrInt1dResize(&a, 5, 2, 0), 0);
  EXPECT_EQ(std::vector<int>(a, a + 2), (std::vector<int>{1, 2}));
  ASSERT_EQ(ArrInt1dResize(&a, 2, 0, 0), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(ArrInt1dResize(&a, 0, 0, 0), 0);

  // The first two cases have a negative size. The other three claim two or five old entries while
  // the pointer is null, which is refused even when the size would not change.
  struct Case {
    int oldSize, newSize;
  } errors[] = {{0, -1}, {-1, 3}, {2, 2}, {2, 5}, {5, 2}};
  for (const Case& c : errors) {
    int* none = nullptr;
    EXPECT_EQ(ArrInt1dResize(&none, c.oldSize, c.newSize, 0), -1) << c.oldSize << "->" << c.newSize;
    EXPECT_EQ(none, nullptr);
  }

  // A null pointer is valid when the old size is 0: the call then allocates and fills all three
  // entries.
  double* d = nullptr;
  ASSERT_EQ(ArrDbl1dResize(&d, 0, 3, 2.5), 0);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{2.5, 2.5, 2.5}));
  ASSERT_EQ(ArrDbl1dResize(&d, 3, 0, 0), 0);
  EXPECT_EQ(d, nullptr);
}

}  // namespace arr_test

// Copies move forwards and backwards through overlapping ranges as memmove
// does; swaps exchange exactly n entries; fills cover exactly n.
TEST(ArrCopySwapFill, OverlapsAndExactCounts) {
  int ints[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // A plain ascending loop would read entries it had already overwritten and give 1, 2, 1, 2, 1,
  // 2, 1, 8.
  ArrIntCopy(ints, ints + 2, 5);  // forwards over itself
  EXPECT_EQ(std::vector<int>(ints, ints + 8), (std::vector<int>{1, 2, 1, 2, 3, 4, 5, 8}));
  // Here the target lies below the source, so a descending loop would be the one to destroy unread
  // entries. The last three entries keep their values.
  ArrIntCopy(ints + 2, ints, 5);  // backwards over itself
  EXPECT_EQ(std::vector<int>(ints, ints + 8), (std::vector<int>{1, 2, 3, 4, 5, 4, 5, 8}));

  double d[6] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
  ArrDblCopy(d, d + 1, 4);
  EXPECT_EQ(std::vector<double>(d, d + 6), (std::vector<double>{0.5, 0.5, 1.5, 2.5, 3.5, 5.5}));
  ArrDblCopy(d + 1, d, 4);
  EXPECT_EQ(std::vector<double>(d, d + 6), (std::vector<double>{0.5, 1.5, 2.5, 3.5, 3.5, 5.5}));

  // Only "abcd" is copied, so the h and the terminator stay in place and the string compare
  // remains valid.
  char bytes[] = "abcdefgh";
  ArrByteCopy(bytes, bytes + 3, 4);
  EXPECT_STREQ(bytes, "abcabcdh");

  int a[4] = {1, 2, 3, 4}, b[4] = {9, 8, 7, 6};
  ArrIntSwap(a, b, 3);
  EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{9, 8, 7, 4}));
  EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{1, 2, 3, 6}));
  double x[3] = {1, 2, 3}, y[3] = {-1, -2, -3};
  ArrDblSwap(x, y, 2);
  EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{-1, -2, 3}));
  EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{1, 2, -3}));

  double r[4] = {1.25, 2.25, 3.25, 4.25};
  ArrDblRotateLeft(r, 4);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{2.25, 3.25, 4.25, 1.25}));
  // Rotating a single entry changes nothing, so the 2.25 from the previous rotation stays in
  // front.
  ArrDblRotateLeft(r, 1);
  EXPECT_EQ(r[0], 2.25);

  int f[5] = {0, 0, 0, 0, -1};
  ArrIntFill(f, 7, 4);
  EXPECT_EQ(std::vector<int>(f, f + 5), (std::vector<int>{7, 7, 7, 7, -1}));
  double g[3] = {0, 0, -1};
  ArrDblFill(g, 0.125, 2);
  EXPECT_EQ(std::vector<double>(g, g + 3), (std::vector<double>{0.125, 0.125, -1}));
  // Writes one-based positions, the same numbering the index arrays of ArrPermute use.
  int idx[5] = {0, 0, 0, 0, -1};
  const int four = 4;
  ArrIntFillIndex(idx, &four);
  EXPECT_EQ(std::vector<int>(idx, idx + 5), (std::vector<int>{1, 2, 3, 4, -1}));
}
