// Word-index and element-index block services against several bases,
// including bases that lie after the blocks (indexes at or below 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "utilities/memory/membase.h"

namespace {

// Blocks are named by 1-based indexes relative to a base, index = (address - base) / unit + 1, and
// the tests write, resize and free them through such indexes. Calls on one block must agree on the
// base, since the index alone does not fix an address. This array only lends its address as a
// base; its bytes are not touched.
char membaseTestArray[64];

// The last two bases are bare numbers that are never dereferenced: the top of the address space
// rounded down to 16, which puts blocks at negative indexes, and address 16, which puts them at
// large positive ones.
std::vector<const void*> membaseBases() {
  return {MemBaseAddress(), membaseTestArray, reinterpret_cast<const void*>(UINTPTR_MAX & ~uintptr_t{15}),
          reinterpret_cast<const void*>(uintptr_t{16})};
}

TEST(MemBase, IndexAndAddressRoundTrip) {
  int* base = MemBaseAddress();
  EXPECT_EQ(MemBaseIndex(base), 1);
  EXPECT_EQ(MemBaseIndex(base + 5), 6);
  EXPECT_EQ(MemBaseIndex(nullptr), -1);
  EXPECT_EQ(MemElementAddress(6), base + 5);
  EXPECT_EQ(MemWordIndexOf(nullptr, base), -1);
  // Offset 4 is one word on, so 4 / 4 + 1 = 2; -8 gives -1, the value null also maps to. The last
  // row needs an index wider than 32 bits.
  struct Case {
    long long byteOffset;
    MemWordIndex index;
  } cases[] = {{0, 1}, {4, 2}, {-4, 0}, {-8, -1}, {4LL << 34, (1LL << 34) + 1}};
  for (const void* b : membaseBases())
    for (const Case& c : cases) {
      const void* at = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(b) + c.byteOffset);
      EXPECT_EQ(MemWordIndexOf(at, b), c.index) << c.byteOffset;
      EXPECT_EQ(MemWordAddress(c.index, b), at);
    }
}

TEST(MemBase, WordIndexBlocksAreUsableAndGrow) {
  for (const void* b : membaseBases()) {
    MemWordIndex i = MemAllocWordIndex(16, b);
    ASSERT_NE(i, -1);
    auto* words = static_cast<int*>(MemWordAddress(i, b));
    for (int k = 0; k < 4; ++k) words[k] = 10 + k;
    // The block may move, so the address is worked out again from j, and i is not used afterwards.
    MemWordIndex j = MemReAllocWordIndex(i, 1000, b);
    ASSERT_NE(j, -1);
    words = static_cast<int*>(MemWordAddress(j, b));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(words[k], 10 + k);
    words[999] = 7;
    MemFreeWordIndex(j, b);
  }
}

TEST(MemBase, AlignedBlocksSitFourBytesPastAnEightByteBoundary) {
  for (const void* b : membaseBases())
    for (size_t size : {size_t{1}, size_t{8}, size_t{100}}) {
      MemWordIndex i = MemAllocAligned(size, b);
      ASSERT_NE(i, -1);
      char* at = static_cast<char*>(MemWordAddress(i, b));
      // For a block below the base the unsigned difference wraps, which leaves the remainder by 8
      // unchanged. A remainder of 4 means an even word index: index 2 is 4 bytes past the base,
      // index 4 is 12.
      const auto rel = reinterpret_cast<uintptr_t>(at) - reinterpret_cast<uintptr_t>(b);
      EXPECT_EQ(rel % 8, 4u);
      std::memset(at, 0x5a, size);
      MemFreeAligned(i, b);
    }
}

// The unit here is the element size, so an index only makes sense with the size it was made for.
// Going from 5 elements of 12 bytes to 5 of 24 keeps the first 60 bytes, while j counts steps of
// 24.
TEST(MemBase, ElementsKeepTheirContentsThroughReallocation) {
  struct Case {
    int size;
    long long count;
    int newSize;
    long long newCount;
  } cases[] = {{4, 10, 4, 20}, {8, 10, 8, 3}, {12, 5, 24, 5}, {1, 0, 1, 7}, {80, 3, 80, 3}};
  for (const void* b : membaseBases())
    for (const Case& c : cases) {
      MemWordIndex i = MemAllocElements(c.size, c.count, 1, b);
      ASSERT_NE(i, -1);
      auto* first = static_cast<unsigned char*>(
          reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(b) + static_cast<uintptr_t>((i - 1) * c.size)));
      const size_t bytes = static_cast<size_t>(c.size * c.count);
      // The third argument of 1 asks for a blank fill; a count of 0 still yields a valid index.
      for (size_t k = 0; k < bytes; ++k) EXPECT_EQ(first[k], ' ');
      for (size_t k = 0; k < bytes; ++k) first[k] = static_cast<unsigned char>(k);
      MemWordIndex j = MemReAllocElements(c.size, i, c.newSize, c.newCount, b);
      ASSERT_NE(j, -1);
      auto* moved = static_cast<unsigned char*>(
          reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(b) + static_cast<uintptr_t>((j - 1) * c.newSize)));
      const size_t kept = std::min(bytes, static_cast<size_t>(c.newSize * c.newCount));
      for (size_t k = 0; k < kept; ++k) ASSERT_EQ(moved[k], static_cast<unsigned char>(k)) << k;
      std::memset(moved, 1, static_cast<size_t>(c.newSize * c.newCount));
      MemFreeElements(c.newSize, j, b);
    }
}

TEST(MemBase, BadSizesFailWithoutAllocating) {
  EXPECT_EQ(MemAllocElements(0, 4, 0, membaseTestArray), -1);
  EXPECT_EQ(MemAllocElements(4, -1, 0, membaseTestArray), -1);
  // The product is 2 to the power 70, which would wrap to 0 in 64 bits, and a count of zero bytes
  // is otherwise accepted.
  EXPECT_EQ(MemAllocElements(1 << 30, 1LL << 40, 0, membaseTestArray), -1);
  EXPECT_EQ(MemAllocWordIndex(SIZE_MAX - 2, membaseTestArray), -1);
  EXPECT_EQ(MemAllocAligned(SIZE_MAX - 10, membaseTestArray), -1);
  EXPECT_EQ(MemScriptAlloc(SIZE_MAX), nullptr);
}

TEST(MemBase, BlankShiftAndIndexAdjust) {
  char text[] = "abcdefgh";
  MemBlankFill(text, 3);
  EXPECT_STREQ(text, "   defgh");
  char fwd[] = "0123456789";
  // The pointer is the destination and the shift says where the source lies: bytes 3 to 7 land on
  // 0 to 4. With -2 below, bytes 2 to 6 land on 4 to 8, an overlap that must not reread bytes
  // already overwritten.
  MemShift(fwd, 3, 5);
  EXPECT_STREQ(fwd, "3456756789");
  char back[] = "0123456789";
  MemShift(back + 4, -2, 5);
  EXPECT_STREQ(back, "0123234569");
  const uintptr_t high = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 3);
  struct Case {
    uintptr_t base;
    MemWordIndex index, expected;
  } cases[] = {{high, 1, 2}, {4096, 1, 1}, {high - 4, 1, 1}, {high - 4, 2, 3}};
  // The index goes up by one when its word, at base + 4 * (index - 1), lies at or above high. From
  // high - 4, index 1 stays below and is kept, while index 2 lands on high and becomes 3.
  for (const Case& c : cases) {
    MemWordIndex i = c.index;
    MemIndexAdjust(reinterpret_cast<const void*>(c.base), &i);
    EXPECT_EQ(i, c.expected) << c.base << " " << c.index;
  }
}

}  // namespace
