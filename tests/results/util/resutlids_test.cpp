// Id lists, labels and location codes of the results utilities.
#include "results/util/resutlids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "results/DataRegister/drtypes.h"
#include "results/util/resutlcid.h"

namespace {

// Wraps vectors in id-list records, normalizes them into sorted lists without repeats, and checks
// which search function each list receives and what it finds. A record made here borrows the
// vector's storage, so the vector must outlive it and the record is not passed to the free call.
// Normalized lists are freed before their record is used again.
ResUtlIdList listOf(std::vector<int>& ids, int sorted) {
  ResUtlIdList l;
  ResUtlIdListInit(&l);
  l.count = static_cast<int>(ids.size());
  l.ids = ids.data();
  l.sorted = sorted;
  return l;
}

TEST(ResUtlIdLists, NormalizeAndSearch) {
  std::vector<int> ids = {5, 3, 5, 1};
  const ResUtlIdList source = listOf(ids, 0);
  ResUtlIdList n;
  ASSERT_EQ(ResUtlIdListNormalize(&source, &n), 0);
  EXPECT_EQ(std::vector<int>(n.ids, n.ids + n.count), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(n.search, ResUtlSearchLinear);
  int at = 0;
  // A search returns the zero-based position, or -1 when the id is absent.
  EXPECT_EQ(n.search(5, n.count, n.ids, &at), 2);
  EXPECT_EQ(n.search(4, n.count, n.ids, &at), -1);
  ResUtlIdListFree(&n);
  std::vector<int> tens;
  for (int i = 0; i < 10; ++i) tens.push_back(10 * i);
  const ResUtlIdList even = listOf(tens, 1);
  ASSERT_EQ(ResUtlIdListNormalize(&even, &n), 0);
  EXPECT_EQ(n.search, ResUtlSearchArithmetic);
  // With start 0 and step 10, id 70 is at 70 / 10 = 7. Id 75 falls between steps, and 100 would be
  // position 10, past the end.
  EXPECT_EQ(n.search(70, n.count, n.ids, &at), 7);
  EXPECT_EQ(at, 7);
  EXPECT_EQ(n.search(75, n.count, n.ids, &at), -1);
  EXPECT_EQ(n.search(100, n.count, n.ids, &at), -1);
  ResUtlIdListFree(&n);
  // Changing the last id from 90 to 95 breaks the even step, so the binary search is chosen.
  tens[9] = 95;
  const ResUtlIdList uneven = listOf(tens, 1);
  ASSERT_EQ(ResUtlIdListNormalize(&uneven, &n), 0);
  EXPECT_EQ(n.search, ResUtlSearchBinary);
  EXPECT_EQ(n.search(95, n.count, n.ids, &at), 9);
  EXPECT_EQ(n.search(20, n.count, n.ids, &at), 2);
  ResUtlIdListFree(&n);
  std::vector<int> none;
  const ResUtlIdList empty = listOf(none, 0);
  EXPECT_EQ(ResUtlIdListNormalize(&empty, &n), RES_UTL_STS_NO_MEMORY);
  ResUtlIdList unsorted = listOf(ids, 0);
  ResUtlIdListChooseSearch(&unsorted);
  // A list not marked sorted gets a search that misses 5 although ids holds it, so normalize
  // before searching.
  EXPECT_EQ(unsorted.search(5, 4, ids.data(), &at), -1);
  int one = 1;
  ResUtlUniqueSorted(&one, ids.data());
  EXPECT_EQ(one, 1);
  int zero = 0;
  // A count of zero comes back as one, so callers must handle an empty list themselves.
  ResUtlUniqueSorted(&zero, ids.data());
  EXPECT_EQ(zero, 1);
}

TEST(ResUtlIdLists, TextsAndCodes) {
  char text[32] = "Top  \t  ";
  // Only trailing spaces go; the tab stops the trimming.
  ResUtlTrimBlanks(text);
  EXPECT_STREQ(text, "Top  \t");
  EXPECT_EQ(ResUtlComponentCount(1), 1);
  EXPECT_EQ(ResUtlComponentCount(2), 3);
  EXPECT_EQ(ResUtlComponentCount(3), 6);
  EXPECT_EQ(ResUtlComponentCount(4), 0);
  int location = -1;
  EXPECT_EQ(ResUtlElemLocationName("", text, &location), 0);
  EXPECT_STREQ(text, "Element");
  EXPECT_EQ(location, DR_ELEMENT);
  EXPECT_EQ(ResUtlElemLocationName("c", text, &location), 0);
  EXPECT_EQ(location, DR_CENTROIDAL);
  EXPECT_EQ(ResUtlElemLocationName("N", text, &location), 0);
  EXPECT_STREQ(text, "ENodal");
  EXPECT_EQ(location, DR_ENODAL);
  EXPECT_EQ(ResUtlElemLocationName("x", text, &location), RES_UTL_STS_BAD_LOCATION_LETTER);
  EXPECT_EQ(DrGetLocationCode(DR_NODAL), 2);
  EXPECT_EQ(DrGetLocationCode(DR_ENODAL), 2);
  EXPECT_EQ(DrGetLocationCode(DR_ELEMENT), 3);
  EXPECT_EQ(DrGetLocationCode(DR_CENTROIDAL), 1);
  // A value that is not one of the known locations passes through unchanged.
  EXPECT_EQ(DrGetLocationCode(7), 7);
}

}  // namespace
