// By-reference entries of arrays, memory, unique-key tables and strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../isolate.h"
#include "utilities/blt/refarray.h"
#include "utilities/blt/refhash.h"
#include "utilities/blt/refmem.h"
#include "utilities/blt/refstring.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

// Address of element k (elements of `size` bytes) relative to a caller's
// array, computed on integers: the element lies outside the array object.
char* refElement(const void* array, int size, MemWordIndex k) {
  // Element 1 is the array itself, so k = 4 with size 8 lies 24 bytes past it. For a block below
  // the array k is under 1; the negative offset wraps in the cast to uintptr_t and the sum wraps
  // back to the lower address.
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(array) + static_cast<uintptr_t>(size * (k - 1)));
}

TEST(RefArray, FillsZeroesAndCopiesWords) {
  int w[4] = {1, 2, 3, 4};
  const float r = 1.5f;
  int n = 3;
  // The real lands in an int array as its bit pattern, without conversion, so the check compares
  // it with the four bytes of 1.5f. With n = 3 the fourth word must stay 4.
  ARRAY_FILL_REAL(w, &r, &n);
  int bits;
  std::memcpy(&bits, &r, 4);
  EXPECT_EQ(w[0], bits);
  EXPECT_EQ(w[2], bits);
  EXPECT_EQ(w[3], 4);
  const int v = -9;
  ARRAY_FILL_INT(w, &v, &n);
  EXPECT_EQ(w[1], -9);
  float nulls[2];
  n = 2;
  ARRAY_FILL_NULL_REAL(nulls, &n);
  std::uint32_t u;
  std::memcpy(&u, &nulls[1], 4);
  EXPECT_EQ(u, 0xC4653601u);
  double d[3] = {1, 2, 3};
  const double x = 2.25;
  ARRAY_FILL_DOUBLE(d, &x, &n);
  EXPECT_EQ(d[1], 2.25);
  EXPECT_EQ(d[2], 3.0);
  // Overlapping copy: shift up by one inside one array.
  int s[5] = {1, 2, 3, 4, 5};
  n = 4;
  // Source and target share s[1] to s[3]. A plain ascending loop would read words it had just
  // overwritten and give 1 1 1 1 1; the expected 1 1 2 3 4 needs their old values.
  ARRAY_COPY_INT(s, s + 1, &n);
  EXPECT_EQ((std::vector<int>(s, s + 5)), (std::vector<int>{1, 1, 2, 3, 4}));
  n = 0;
  // A zero length writes nothing, so s[0] is still 1.
  ARRAY_ZERO_INT(s, &n);
  EXPECT_EQ(s[0], 1);
  n = 5;
  ARRAY_ZERO_INT_3(s, &n);
  EXPECT_EQ((std::vector<int>(s, s + 5)), (std::vector<int>(5, 0)));
}

TEST(RefArray, SwapRotateAndHole) {
  double a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {-1, -2, -3, -4, -5, -6};
  int n = 5;
  ARRAY_SWAP_DOUBLE(a, b, &n);
  EXPECT_EQ(a[4], -5);
  EXPECT_EQ(b[4], 5);
  EXPECT_EQ(a[5], 6);
  int r[3] = {1, 2, 3};
  n = 3;
  // The rotation goes one place to the left, with the first word moving to the end. With n = 1
  // further down, the word is its own successor and nothing changes.
  ARRAY_ROTATE_INT(r, &n);
  EXPECT_EQ((std::vector<int>(r, r + 3)), (std::vector<int>{2, 3, 1}));
  n = 1;
  ARRAY_ROTATE_INT(r, &n);
  EXPECT_EQ((std::vector<int>(r, r + 3)), (std::vector<int>{2, 3, 1}));
  int h[5] = {10, 20, 30, 0, 0};
  const int hn = 3, p = 2, m = 2;
  // Positions count from 1: 20 and 30 move up from position 2 to positions 4 and 5, and the two
  // freed words are zeroed. The array needs room for hn + m = 5 words.
  ARRAY_CREATE_HOLE(h, &hn, &p, &m);
  EXPECT_EQ((std::vector<int>(h, h + 5)), (std::vector<int>{10, 0, 0, 20, 30}));
  // A negative length removes the elements in front of the position.
  int g[5] = {1, 2, 3, 4, 5};
  const int gn = 5, gp = 4, gm = -2;
  // Elements 2 and 3 stand in front of position 4 and go; 4 and 5 close up behind 1. That leaves
  // gn + gm = 3 words, which are the ones compared.
  ARRAY_CREATE_HOLE(g, &gn, &gp, &gm);
  EXPECT_EQ((std::vector<int>(g, g + 3)), (std::vector<int>{1, 4, 5}));
}

TEST(RefArray, ValueShims) {
  const int src[3] = {10, 20, 30}, ia[3] = {3, 1, 2};
  int dst[3] = {};
  // Here the list picks the source, with indices from 1: dst[0] = src[3 - 1] = 30.
  ArrIntPermuteC(src, dst, 3, ia, nullptr, 1);
  EXPECT_EQ((std::vector<int>(dst, dst + 3)), (std::vector<int>{30, 10, 20}));
  // Here the list names the target instead: src[0] = 10 goes to dst[3 - 1]. The same list
  // therefore gives the inverse order.
  ArrIntPermuteC(src, dst, 3, nullptr, ia, 2);
  EXPECT_EQ((std::vector<int>(dst, dst + 3)), (std::vector<int>{20, 30, 10}));
  int maximum = 0, position = 0;
  const int m[3] = {3, 7, 7};
  // Of equal maxima the first one is reported, and its position counts from 1: the 7 at index 1
  // gives 2.
  ArrIntMaxC(m, 3, &maximum, &position);
  EXPECT_EQ(maximum, 7);
  EXPECT_EQ(position, 2);
  int p1 = 0, p2 = 0;
  void* ptrs[3] = {&p1, nullptr, &p2};
  int count = 3;
  // Works in place: the null entry is dropped, the others keep their order, and count is rewritten
  // from 3 to 2.
  ArrPtrCompactC(ptrs, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ptrs[0], &p1);
  EXPECT_EQ(ptrs[1], &p2);
  count = 0;
  ArrPtrCompactC(ptrs, &count);
  EXPECT_EQ(count, 0);
  int pos[4] = {-1, 4, 0, 2};
  count = 4;
  // Zero is dropped along with the negative value, so 4 and 2 remain, in their old order.
  ArrIntCompactPositiveC(pos, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pos[0], 4);
  EXPECT_EQ(pos[1], 2);
  int idx[4];
  ArrIntFillIndexC(idx, 4);
  EXPECT_EQ((std::vector<int>(idx, idx + 4)), (std::vector<int>{1, 2, 3, 4}));
}

TEST(RefMem, IndexAndAddressEntries) {
  int base[2] = {};
  const int bytes = 40;
  // The index counts words relative to base and is turned back into a pointer by MemWordAddress.
  // Failure is -1, not 0. The 40 bytes make ten ints, so block[9] is the last one.
  const MemWordIndex i = MEM_ALLOC_INDEX(&bytes, base);
  ASSERT_NE(i, -1);
  int* block = static_cast<int*>(MemWordAddress(i, base));
  block[9] = 7;
  void* address = block;
  EXPECT_EQ(MEM_PTR_TO_INDEX(&address, base), i);
  void* none = nullptr;
  EXPECT_EQ(MEM_PTR_TO_INDEX(&none, base), -1);
  const int words = 20;
  // The new length counts words, unlike the bytes given at allocation: 20 words still hold word 9,
  // where 20 bytes would end after word 4. From here on j replaces i.
  const MemWordIndex j = MEM_REALLOC_INDEX(&i, &words, base);
  ASSERT_NE(j, -1);
  EXPECT_EQ(static_cast<int*>(MemWordAddress(j, base))[9], 7);
  EXPECT_EQ(MEM_FREE_INDEX(&j, base), 0);

  const int n = 6;
  void* p = MEM_ALLOC_PTR(&n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MEM_FILL_BLANKS(&p, &n), 0);
  EXPECT_EQ(std::string(static_cast<char*>(p), 6), "      ");
  char shift[7] = "abcdef";
  const int off = 2, len = 4;
  // A positive offset pulls bytes down from shift + 2 to shift. Four bytes move, so the last two
  // keep their old "ef".
  MEM_SHIFT_BYTES(shift, &off, &len);
  EXPECT_STREQ(shift, "cdefef");
  const int back = -2, two = 2;
  // A negative offset reads in front of the pointer: the "cd" at the start is copied over the two
  // bytes at shift + 2.
  MEM_SHIFT_BYTES(shift + 2, &back, &two);
  EXPECT_STREQ(shift, "cdcdef");
  EXPECT_EQ(MEM_FREE_PTR(&p), 0);
}

TEST(RefMem, StridedAndAlignedBlocks) {
  double array[1] = {0.0};
  const int size = 8, count = 4, blank = 1;
  const MemWordIndex k = MEM_ALLOC_STRIDED(&size, &count, &blank, array);
  ASSERT_NE(k, -1);
  char* first = refElement(array, 8, k);
  EXPECT_EQ((reinterpret_cast<uintptr_t>(first) - reinterpret_cast<uintptr_t>(array)) % 8, 0u);
  EXPECT_EQ(std::string(first, 32), std::string(32, ' '));
  // The mark goes into the fourth and last element, at bytes 24 to 27, so it shows whether the
  // whole old content survives the growth to ten elements.
  std::memcpy(first + 24, "xyzw", 4);
  MemWordIndex moved = k;
  const int newSize = 8, newCount = 10;
  ASSERT_EQ(MEM_REALLOC_STRIDED(&size, &count, &moved, &newSize, &newCount, nullptr, array), 0);
  EXPECT_EQ(std::string(refElement(array, 8, moved) + 24, 4), "xyzw");
  EXPECT_EQ(MEM_FREE_STRIDED(&size, &moved, array), 0);

  int base[4];
  const int n = 24;
  const MemWordIndex a = MEM_ALLOC_ALIGNED_INDEX(&n, base);
  ASSERT_NE(a, -1);
  // The word lies one word past the base's 8-byte phase.
  const uintptr_t at = reinterpret_cast<uintptr_t>(MemWordAddress(a, base));
  // The phase is measured from base, not from address zero, because base itself is only sure to
  // have the alignment of an int. The unsigned difference may wrap when the block lies below base,
  // but its remainder by 8 stays correct.
  EXPECT_EQ((at - reinterpret_cast<uintptr_t>(base)) % 8, 4u);
  std::memset(MemWordAddress(a, base), 1, 24);
  EXPECT_EQ(MEM_FREE_ALIGNED_INDEX(&a, base), 0);
}

// A block of the caller's placed at every byte phase: the word lands 4
// bytes past the base's 8-byte phase, at least 8 bytes into the block, the
// block's address kept in the 8 bytes before it and the 24 data bytes
// inside the block's room.
TEST(RefMem, PlaceAlignedPutsTheWordOnTheBasePhase) {
  int base[4];
  const int n = 24;
  for (int shift = 0; shift < 8; ++shift) {
    // The 8 bytes beyond n + MEM_ALIGNED_EXTRA make up for the shift of up to 7, so that the
    // shifted block still has its full room.
    char* raw = static_cast<char*>(MemScriptAlloc(static_cast<size_t>(n) + MEM_ALIGNED_EXTRA + 8));
    ASSERT_NE(raw, nullptr);
    char* block = raw + shift;
    void* const at = block;
    const MemWordIndex index = MEM_PLACE_ALIGNED(&at, base);
    const char* word = static_cast<const char*>(MemWordAddress(index, base));
    EXPECT_EQ((reinterpret_cast<uintptr_t>(word) - reinterpret_cast<uintptr_t>(base)) % 8, 4u) << shift;
    EXPECT_GE(word - static_cast<const char*>(at), 8) << shift;
    EXPECT_LE(word + n, static_cast<const char*>(at) + n + MEM_ALIGNED_EXTRA) << shift;
    void* kept = nullptr;
    // Copied bytewise because word - 8 need not be aligned for a pointer: with base on a multiple
    // of 8, it lies 4 bytes off one.
    std::memcpy(&kept, word - 8, sizeof kept);
    EXPECT_EQ(kept, at) << shift;
    // The free takes raw, the address the allocator gave out; block is shift bytes further on.
    MemScriptFree(raw);
  }
}

TEST(RefHash, AddFindWalkAndDestroy) {
  const int w = 3, k = 2, buckets = 17;
  int handle = -1;
  // Entries are w = 3 words long and the first k = 2 form the key, so the third word is carried
  // along and takes no part in matching.
  ASSERT_EQ(HASH_UNIQUE_CREATE(&w, &k, &buckets, &handle), 0);
  ASSERT_NE(handle, 0);
  // The keys 1 2 and 2 1 hold the same words in another order and must count as different.
  int e1[3] = {1, 2, 100}, e2[3] = {2, 1, 200}, again[3] = {1, 2, 999};
  EXPECT_EQ(HASH_UNIQUE_ADD(&handle, e1), 0);
  EXPECT_EQ(HASH_UNIQUE_ADD(&handle, e2), 0);
  // A stored key comes back with the carried word of the stored entry.
  EXPECT_EQ(HASH_UNIQUE_ADD(&handle, again), 1);
  EXPECT_EQ(again[2], 100);
  int probe[3] = {2, 1, 0};
  EXPECT_EQ(HASH_UNIQUE_FIND(&handle, probe), 0);
  EXPECT_EQ(probe[2], 200);
  int absent[3] = {5, 5, 55};
  EXPECT_EQ(HASH_UNIQUE_FIND(&handle, absent), -1);
  EXPECT_EQ(absent[2], 55);
  // A zeroed cursor starts the walk at the beginning, and each successful call moves it on.
  HashUniqueCursor cursor{};
  int out[3], seen = 0, sum = 0;
  while (HASH_UNIQUE_NEXT(&handle, &cursor, out) == 0) {
    ++seen;
    sum += out[2];
  }
  EXPECT_EQ(seen, 2);
  // The sum avoids relying on the order of the walk: 100 + 200 = 300 also shows that the repeated
  // key did not store its 999.
  EXPECT_EQ(sum, 300);
  EXPECT_EQ(HASH_UNIQUE_DESTROY(&handle), 0);
  // The handle stays unusable after the destroy: a find and a second destroy both answer -1.
  EXPECT_EQ(HASH_UNIQUE_FIND(&handle, probe), -1);
  EXPECT_EQ(HASH_UNIQUE_DESTROY(&handle), -1);
}

TEST(RefString, LengthUpperAndLeftJustify) {
  // The answer is the length of the text once justified, without trailing blanks; inner blanks
  // count, so "x y  " gives 3, and an all-blank string gives 0.
  const struct {
    const char* in;
    int length;
    const char* out;
    int answer;
  } cases[] = {{"  ab ", 5, "ab   ", 2}, {"     ", 5, "     ", 0}, {"x y  ", 5, "x y  ", 3}, {" a b", 4, "a b ", 3}};
  for (const auto& c : cases) {
    char buffer[8];
    std::memcpy(buffer, c.in, static_cast<size_t>(c.length));
    EXPECT_EQ(STRING_LEFT_JUSTIFY(buffer, c.length), c.answer) << c.in;
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(c.length)), c.out) << c.in;
  }
  EXPECT_EQ(STRING_LENGTH("     ", 5), 0);
  EXPECT_EQ(STRING_LENGTH("ab c  ", 6), 4);
  // A null byte ends the text before the given length is reached.
  EXPECT_EQ(STRING_LENGTH("ab\0cd", 5), 2);
  char up[] = "aBz9_q";
  STRING_TO_UPPER(up, 6);
  EXPECT_STREQ(up, "ABZ9_Q");
}

TEST(RefString, CopyStringCutsAndBlankFills) {
  const struct {
    int count;
    const char* out;
  } cases[] = {{4, "abc    "}, {10, "abc    "}, {2, "ab     "}, {0, "       "}};
  for (const auto& c : cases) {
    // The '#' fill exposes any of the seven bytes left unwritten. The copy is bounded by count and
    // by the source length 5, and the rest up to 7 is blanked: count 2 gives "ab" and five blanks.
    char dst[8] = "#######";
    ARRAY_COPY_STRING("abc  ", dst, &c.count, 5, 7);
    EXPECT_EQ(std::string(dst, 7), c.out) << c.count;
  }
}

TEST(RefString, IdentityRoundTrip) {
  const IsolatedRun run = RunIsolated({}, [] {
    char out[12];
    APP_GET_NAME(out, 12);
    // The buffer has no terminator, so the precision bounds the print. This first read comes
    // before any set and shows the default name.
    std::printf("%.12s|", out);
    APP_SET_NAME("Probe App   ", 12);
    APP_GET_NAME(out, 12);
    std::printf("%.12s|", out);
    // The two string lengths follow all the other arguments, in the order of the strings. The
    // two-character version later comes back blank-filled to the three characters asked for.
    APP_SET_VERSION("R1  ", "v2", 4, 2);
    APP_GET_RELEASE(out, 4);
    std::printf("%.4s|", out);
    APP_GET_VERSION(out, 3);
    std::printf("%.3s\n", out);
  });
  EXPECT_EQ(run.out, "*UNDEFINED* |Probe App   |R1  |v2 \n");
}

TEST(RefString, HostAndProcess) {
  char host[64];
  const int selector = 1;
  EXPECT_EQ(UTL_HOST_INFO(host, &selector, 64), 0);
  EXPECT_NE(STRING_LENGTH(host, 64), 0);
  const int wait = 1;
  EXPECT_EQ(UTL_PROCESS_RUN("true    ", &wait, 8), 0);
}

}  // namespace
