// The by-reference entries give what their services give, and return 0
// where the service reports through its status.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/db/util/geom/geomTestUtil.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmrefentries.h"
#include "sgm/sgmtopo.h"
#include "sgmtestblobs.h"

namespace {

using SgmRefEntries = geomtest::GeomSession;

// The calls run in pairs, service first and entry second, into separate buffers. Both statuses
// start at -1, so a status that was left unwritten by one of the two calls shows up as a mismatch.
TEST_F(SgmRefEntries, PointsAndMissingEntities) {
  const int32_t id = geomtest::makePoint(1.5f, -2.0f, 3.25f);
  float direct[3] = {}, entry[3] = {};
  int st1 = -1, st2 = -1;
  SgmDbGetPoint(id, direct, &st1);
  EXPECT_EQ(SGM_DB_GET_POINT(&id, entry, &st2), 0);
  EXPECT_EQ(st1, st2);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(entry[c], direct[c]);
  // 3.25 has an exact float form, so it can be compared without a tolerance; this also rules out
  // two arrays that agree only because both stayed zero.
  EXPECT_EQ(entry[2], 3.25f);
  // A missing point: result 0, the service's status in the argument.
  const int missing = id + 1000;
  SgmDbGetPoint(missing, direct, &st1);
  EXPECT_EQ(SGM_DB_GET_POINT(&missing, entry, &st2), 0);
  EXPECT_NE(st1, 0);
  EXPECT_EQ(st2, st1);
  int ids[2] = {-1, -1}, s = -1, e = -1;
  // This service has no status argument, so the entry hands back the service's own result instead
  // of 0. The service fills two separate integers where the entry takes one array of two.
  EXPECT_EQ(SGM_DB_GET_EDGE_VERTEX_IDS(&missing, ids), SgmDbGetEdgeVertexIds(missing, &s, &e));
}

TEST(SgmRefEntriesEval, SolidAndBlobEntriesMatchTheirServices) {
  // The blob is 24 header words followed by three floats. Word 5 holds 25, the one-based place of
  // the first float, and word 1 the total, 27, which can be set only after the floats are
  // appended.
  std::vector<int32_t> solid(24, 0);
  solid[0] = 2003;
  solid[5] = 25;
  solid[6] = solid[11] = solid[16] = sgmtest::word(1.0f);
  solid[19] = solid[21] = solid[23] = sgmtest::word(1.0f);
  for (float x : {2.0f, 3.0f, 5.0f}) solid.push_back(sgmtest::word(x));
  solid[1] = static_cast<int32_t>(solid.size());
  const double u = 0.25, v = 0.5, w = 0.75;
  const int order = 1;
  double a[30] = {}, b[30] = {};
  int sa = -1, sb = -1;
  SolevlDbl(solid.data(), u, v, w, order, a, &sa);
  EXPECT_EQ(SOLEVL_DBL(solid.data(), &u, &v, &w, &order, b, &sb), 0);
  EXPECT_EQ(sa, sb);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(a[k], b[k]);
  // The third coordinate is w times the last appended float, 0.75 * 5 = 3.75. This pins the result
  // to a known value, where the loop above only shows that the two calls agree.
  EXPECT_DOUBLE_EQ(b[2], 3.75);
  std::vector<int32_t> sphere = sgmtest::surfaceBlob(1032, 1, 1, {sgmtest::word(1.0f)});
  sphere[22] = 1;
  int u1 = -1, v1 = -1, u2 = -1, v2 = -1;
  EXPECT_EQ(SGM_BLOB_GET_CLOSED_UV(sphere.data(), &u2, &v2), SgmBlobGetClosedUV(sphere.data(), &u1, &v1));
  EXPECT_EQ(u1, u2);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(SGM_DB_GET_BLOB_GEOMETRY_PTR(sphere.data()), SgmDbGetBlobGeometryPtr(sphere.data()));
}

}  // namespace
