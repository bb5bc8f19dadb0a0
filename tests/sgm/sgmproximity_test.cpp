// Points and curves near given geometry, cached curve lengths, curve ends
// moved between vertices, data words and placements of stored entities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmproximitytest {

// Search tolerance of the point and curve tests. Offsets are written as multiples of it, so 0.9 of
// it (0.009) lies within reach and 1.1 of it (0.011) does not.
constexpr float kTol = 0.01f;

// Stands in as the form hook while a test runs and returns 0 whatever the message code.
int acceptForm(int, int, const char*, const char*, int, const int*, int) { return 0; }

// The base session is set up before the hook is swapped, and the old hook goes back before the
// session ends, so the hook does not outlive a test. Deleting the preference keeps a value set
// earlier from deciding how the repeated lines below are written.
class SgmProximity : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    previous_ = UiSetFormHook(acceptForm);
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    GeomSession::TearDown();
  }
  // Writes a line; its id.
  int line(const float a[3], const float b[3]) {
    // The write reports a label, which a second call turns into the id. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::vector<int32_t> blob = sgmtest::lineBlob(a, b);
    int label = 0, f[4] = {0, 0, 0, 0}, status = 0;
    SgmDbWriteCurve(blob.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
    EXPECT_EQ(status, 0);
    int id = 0;
    EXPECT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
    return id;
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmProximity, PointsWithinTheTolerance) {
  const float p[3] = {1, 2, 3};
  // Made before the exact point, so the sorted result cannot pass merely by keeping creation
  // order.
  const int inside = geomtest::makePoint(1 + 0.9f * kTol, 2, 3);
  const int exact = geomtest::makePoint(1, 2, 3);
  geomtest::makePoint(1, 2 - 1.1f * kTol, 3);  // outside
  geomtest::makePoint(1, 2, 3 + 5 * kTol);     // outside, beyond the key window
  int count = 0;
  // With the third argument 1 only the count is wanted, and both arrays may be null.
  ASSERT_EQ(SgmUGetClosePoints(p, kTol, 1, 0, 0, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 2);
  int ids[4];
  float d[4];
  ASSERT_EQ(SgmUGetClosePoints(p, kTol, 0, 0, 1, &count, ids, d), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], exact);
  EXPECT_EQ(ids[1], inside);
  EXPECT_NEAR(d[0], 0, 1e-7);
  EXPECT_NEAR(d[1], 0.9 * kTol, 1e-6);
  // Unsorted: squared distances.
  ASSERT_EQ(SgmUGetClosePoints(p, kTol, 0, 0, 0, &count, ids, d), 0);
  ASSERT_EQ(count, 2);
  // The order is open here, so the expected value is chosen by id: 0.009 squared is 0.000081 for
  // the inside point.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(d[i], ids[i] == inside ? 0.81 * kTol * kTol : 0.0, 1e-8);
}

TEST_F(SgmProximity, CoincidingCurvesBestFirst) {
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {2, 1, 0};
  const int first = line(a, b);
  line(a, b);
  line(b, a);  // the same line the other way
  line(a, c);  // shares one end only
  const float a2[3] = {0, 0.5f * kTol, 0}, b2[3] = {2, 0.5f * kTol, 0};
  std::vector<int32_t> query = sgmtest::lineBlob(a2, b2);
  int start = 0, end = 0;
  ASSERT_EQ(SgmDbGetEdgeVertexIds(first, &start, &end), 0);
  // The count goes in as the room in the arrays and comes out as the number of matches: 1 in, 3
  // out, with one slot filled.
  int count = 1, ids[4] = {0, 0, 0, 0};
  float dev[4] = {-1, -1, -1, -1};
  ASSERT_EQ(SgmUGetCloseCurves(query.data(), start, end, kTol, 0, &count, ids, dev), 0);
  EXPECT_EQ(count, 3);
  EXPECT_GT(ids[0], 0);
  EXPECT_NEAR(dev[0], 0.5 * kTol, 1e-5);
  EXPECT_EQ(ids[1], 0) << "only the best one is returned";
  // Vertices without curves: nothing.
  const int p = geomtest::makePoint(10, 10, 10), q = geomtest::makePoint(12, 10, 10);
  // Set again because the last call left 3 in it.
  count = 4;
  ASSERT_EQ(SgmUGetCloseCurves(query.data(), p, q, kTol, 0, &count, ids, dev), 0);
  EXPECT_EQ(count, 0);
  // The comparison orders by deviation.
  struct Pair {
    int id;
    float deviation;
  } x{1, 0.2f}, y{2, 0.1f};
  // The comparison reads raw records, so Pair must keep the id first and the deviation second.
  EXPECT_EQ(SgmCompareCloseCurves(&x, &y), 1);
  EXPECT_EQ(SgmCompareCloseCurves(&y, &x), -1);
  EXPECT_EQ(SgmCompareCloseCurves(&x, &x), 0);
}

TEST_F(SgmProximity, CachedLengthsAreMeasuredAgain) {
  const float a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
  const int id = line(a, b);
  // A short curve closing on its own start vertex.
  const int shortId = geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, sgmtest::lineBlob(a, a));
  int start = 0, end = 0;
  ASSERT_EQ(SgmDbGetEdgeVertexIds(id, &start, &end), 0);
  // Makes the start vertex of the first line both ends of the short curve.
  geomtest::setList(1, shortId, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {start, start});
  // Spoil the cached lengths.
  for (int c : {id, shortId}) {
    RecordKey key{0, 0};
    ASSERT_EQ(mDbFindCurve(c, &key), 0);
    int32_t* blob = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &blob), 0);
    // Word 20 holds the cached length. 123 is wrong for both curves, so the 5 (from 3, 4, 5) and
    // the 0 below must come from a new measurement.
    blob[20] = sgmtest::word(123.0f);
  }
  ASSERT_EQ(SgmUpdateAllCurveLengths(), 0);
  const int32_t* blob = nullptr;
  float length = 0;
  ASSERT_EQ(DbGetCurveBlob(id, &blob), 0);
  std::memcpy(&length, blob + 20, 4);
  EXPECT_NEAR(length, 5.0, 1e-5);
  ASSERT_EQ(DbGetCurveBlob(shortId, &blob), 0);
  std::memcpy(&length, blob + 20, 4);
  EXPECT_EQ(length, 0.0f);
}

TEST_F(SgmProximity, CurveEndMovesBetweenVertices) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const int id = line(a, b);
  int start = 0, end = 0;
  ASSERT_EQ(SgmDbGetEdgeVertexIds(id, &start, &end), 0);
  const int moved = geomtest::makePoint(1, 1, 0);
  // Only the vertex links are checked: the old end loses its one curve and the new vertex gains
  // it.
  ASSERT_EQ(SgmModPntTopForCrvTrim(id, end, moved), 0);
  int n = 0;
  ASSERT_EQ(DbCountCurvesForVertex(end, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(DbCountCurvesForVertex(moved, &n), 0);
  EXPECT_EQ(n, 1);
  // Moving an end onto the vertex it already has succeeds.
  EXPECT_EQ(SgmModPntTopForCrvTrim(id, moved, moved), 0);
}

TEST_F(SgmProximity, DataWordsAndPlacements) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3, {7, 8, 9});
  const int id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, plane);
  int32_t words[3] = {0, 0, 0};
  EXPECT_EQ(SgmUGetCadHeaderById(SGM_SURFACE_FORM_PLANE, id, 3, words), 0);
  EXPECT_EQ(words[0], 7);
  EXPECT_EQ(words[2], 9);
  // The third argument is the room in words; 2 is too little for the three stored.
  EXPECT_EQ(SgmUGetCadHeaderById(SGM_SURFACE_FORM_PLANE, id, 2, words), SGM_STS_ARRAY_SHORT);
  EXPECT_EQ(SgmUGetCadHeaderById(SGM_SURFACE_FORM_CAD_FACE, id, 3, words), SGM_STS_FORM_MISMATCH);
  EXPECT_EQ(SgmUGetCadHeaderById(5000, id, 3, words), SGM_STS_FORM_MISMATCH);
  // Three rows of four, rotation then translation: 0 and 5 lie on the diagonal, 3 is the x shift.
  // An unplaced plane gives the identity.
  float m[12];
  ASSERT_EQ(SgmDbGetSurfaceTransform(id, m), 0);
  EXPECT_EQ(m[0], 1.0f);
  EXPECT_EQ(m[5], 1.0f);
  EXPECT_EQ(m[3], 0.0f);
  int ids[4] = {5, 1, 3, 2};
  std::qsort(ids, 4, sizeof(int), SgmCompareIds);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[3], 5);
}

}  // namespace sgmproximitytest
