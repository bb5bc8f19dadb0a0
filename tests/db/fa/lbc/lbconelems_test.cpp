// The LBCs acting on an element through application and FE regions.
#include "db/fa/lbc/lbconelems.h"

#include <algorithm>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Checks which LBCs are reported for an element when they act on the element itself, on a face or
// on an edge. Two helpers attach an LBC to a single entity, one through an application region and
// the other through an FE region, and the test mixes both on element 21.
void onElemAppRegion(int lbc, int type, int id, int sub) {
  const int types[] = {type}, ids[] = {id}, subs[] = {sub};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, types, ids, subs), 0);
}

void onElemFemRegion(int lbc, int type, int id, int sub) {
  KdbRef<LbcFemRegion> region;
  ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, type, id, sub, region), 0);
}

TEST_F(LbcDbTest, LbcsOnAnElementItsFacesAndEdgesOnceEachInIncreasingOrder) {
  const int onFace = makeLbc("face");
  const int onElement = makeLbc("element");
  const int onEdge = makeLbc("edge");
  const int elsewhere = makeLbc("other");
  onElemAppRegion(onElement, 124, 21, 0);
  // The same LBC now reaches element 21 through both kinds of region and must still count once,
  // giving 3 and not 4.
  onElemFemRegion(onElement, 124, 21, 0);
  onElemAppRegion(onFace, 153, 21, 2);
  onElemFemRegion(onEdge, 154, 21, 1);
  onElemAppRegion(elsewhere, 124, 22, 0);
  onElemFemRegion(elsewhere, 123, 21, 0);  // a node of the same number

  int count = -1;
  ASSERT_EQ(DbCountLbcsOnElems(21, &count), 0);
  ASSERT_EQ(count, 3);
  std::vector<int> ids(4, -7);
  ASSERT_EQ(DbGetLbcsOnElems(3, 21, ids.data()), 0);
  std::vector<int> want = {onFace, onElement, onEdge};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), want);

  std::vector<int> untouched(4, -7);
  // The size passed must equal the current count of 3: 4 and 2 each fail with a status of their
  // own, and neither call writes to the array.
  EXPECT_EQ(DbGetLbcsOnElems(4, 21, untouched.data()), 13000157);
  EXPECT_EQ(DbGetLbcsOnElems(2, 21, untouched.data()), 13000093);
  EXPECT_EQ(untouched, std::vector<int>(4, -7));

  ASSERT_EQ(DbCountLbcsOnElems(99, &count), 0);
  EXPECT_EQ(count, 0);
  // With a count of 0 a null array is accepted.
  EXPECT_EQ(DbGetLbcsOnElems(0, 99, nullptr), 0);
}

}  // namespace
