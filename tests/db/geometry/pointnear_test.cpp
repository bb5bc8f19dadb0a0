// The near-point lookup over the coordinate-sum index: empty index, first
// and nearest matches, the window as a pre-filter only, and a point at
// exactly the tolerance.
#include "db/geometry/pointnear.h"

#include <gtest/gtest.h>

#include "tests/db/util/geom/geomTestUtil.h"

using namespace geomtest;

namespace {

class PointNear : public GeomSession {
 protected:
  void TearDown() override {
    mDbSetPointNearMode(0);
    GeomSession::TearDown();
  }
  // Stores (x, y, z) as the new point and looks for a stored point near it;
  // the match's id or 0.
  int32_t lookup(float x, float y, float z, double tol, int* found, int* status) {
    RecordKey key;
    makePoint(x, y, z, 0, &key);
    void* record = nullptr;
    EXPECT_EQ(dbAddressForRead(key, &record), 0);
    // The new point is in the index too: remove it so that only the stored
    // ones answer.
    const float xyz[3] = {x, y, z};
    EXPECT_EQ(mDbRemovePointKeys(xyz, recordWord(key, 0)), 0);
    void* match = nullptr;
    DbPointNearQuery q;
    q.point = record, q.tolerance = tol, q.found = found, q.match = &match;
    *status = mDbFindPointNear(q);
    return match ? static_cast<int32_t*>(match)[0] : 0;
  }
};

TEST_F(PointNear, EmptyIndexFindsNothing) {
  int found = -1, status = -1;
  EXPECT_EQ(lookup(1, 2, 3, 0.01, &found, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(found, 0);
}

TEST_F(PointNear, FirstInKeyOrderOrNearestByMode) {
  // Both within 0.01 of (1, 1, 1): the first has the smaller coordinate
  // sum, the second is nearer.
  const int32_t first = makePoint(0.994f, 1.0f, 1.0f);
  const int32_t nearer = makePoint(1.0f, 1.0f, 1.002f);
  makePoint(5, 5, 5);
  int found = 0, status = -1;
  EXPECT_EQ(lookup(1, 1, 1, 0.01, &found, &status), first);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(status, 0);
  mDbSetPointNearMode(1);
  int mode = -1;
  EXPECT_EQ(*mDbGetPointNearMode(&mode), 1);
  EXPECT_EQ(lookup(1, 1, 1, 0.01, &found, &status), nearer);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(status, 0);
}

TEST_F(PointNear, WindowIsOnlyAPreFilterAndTheToleranceMatches) {
  // Same coordinate sum as (1, 1, 1) but 0.1 away: no match.
  makePoint(1.05f, 0.95f, 1.0f);
  int found = -1, status = -1;
  EXPECT_EQ(lookup(1, 1, 1, 0.01, &found, &status), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(status, 0);
  // A point at exactly the tolerance (0.5 along x) matches.
  const int32_t edge = makePoint(2.5f, 0.0f, 0.0f);
  EXPECT_EQ(lookup(2.0f, 0.0f, 0.0f, 0.5, &found, &status), edge);
  EXPECT_EQ(found, 1);
}

}  // namespace
