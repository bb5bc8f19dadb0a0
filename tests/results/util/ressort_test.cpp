// Integer sort and adjacent-repeat removal of the results utilities.
#include <gtest/gtest.h>

#include <vector>

#include "results/util/ressort.h"

// Seven ids are sorted first so that equal values become neighbours, which the removal relies on,
// and the returned count then cuts the vector to four distinct ids.
TEST(ResSort, SortsThenDropsRepeats) {
  std::vector<int> ids = {5, -2, 5, 9, -2, 0, 5};
  ResSortInts(static_cast<int>(ids.size()), ids.data());
  EXPECT_EQ(ids, (std::vector<int>{-2, -2, 0, 5, 5, 5, 9}));
  const int n = ResSortUnique(static_cast<int>(ids.size()), ids.data());
  ids.resize(static_cast<size_t>(n));
  EXPECT_EQ(ids, (std::vector<int>{-2, 0, 5, 9}));
  EXPECT_EQ(ResSortUnique(0, ids.data()), 0);
}
