// The toolkit's by-reference entries against closed forms: a stored arc's
// length, centre and radius, a stored cylinder's area, and whether blobs
// are trimmed.
#include "bindings/sgm/sgmtoolkitref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "sgm/sgmblob.h"
#include "sgm/toolkit/sgmarclength.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/intersect/ixfixtures.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace toolkitref_test {

class SgmToolkitRef : public geomtest::GeomSession {};

TEST_F(SgmToolkitRef, StoredMeasuresAndArcCentresByAddress) {
  // A quarter arc of radius 3 about (1, 1, 0); a cylinder of radius 2, height 3.
  // Stored as the curve writer stores it: with its length in word 20.
  std::vector<int32_t> arcBlob = tktest::arc(3, 0, tktest::kPi / 2, 1, 1, 0);
  const float arcLength = SgmCurveLengthFromBlob(arcBlob.data());
  std::memcpy(&arcBlob[20], &arcLength, sizeof arcLength);
  const int arc = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, arcBlob);
  const int cyl = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, tktest::cylinder(2, 3));
  ASSERT_NE(arc, 0);
  ASSERT_NE(cyl, 0);
  float length = -1, area = -1;
  EXPECT_EQ(SGM_GET_CURVE_LENGTH(&arc, &length), 0);
  EXPECT_NEAR(length, 1.5 * tktest::kPi, 1e-4);
  EXPECT_EQ(SGM_GET_SURFACE_AREA(&cyl, &area), 0);
  EXPECT_NEAR(area, 12 * tktest::kPi, 2e-3);
  // At the start (4, 1, 0) and at the middle (1 + 3 cos 45, 1 + 3 sin 45, 0).
  float point[3] = {}, centre[3] = {}, radius = 0;
  const float t0 = 0.0f;
  EXPECT_EQ(SGM_U_GET_ARC_CENTER_RADIUS(&arc, &t0, point, centre, &radius), 0);
  EXPECT_NEAR(point[0], 4.0, 1e-5);
  EXPECT_NEAR(point[1], 1.0, 1e-5);
  EXPECT_NEAR(centre[0], 1.0, 1e-4);
  EXPECT_NEAR(centre[1], 1.0, 1e-4);
  EXPECT_NEAR(radius, 3.0, 1e-4);
  EXPECT_EQ(SGM_GET_ARC_CENTER_RADIUS(&arc, point, centre, &radius), 0);
  EXPECT_NEAR(point[0], 1 + 3 * std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(point[1], 1 + 3 * std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(radius, 3.0, 1e-4);
  // A stored untrimmed surface and an id that cannot be read.
  const int missing = 987654;
  EXPECT_EQ(SGM_TRM_SF_TRUE_BY_ID(&cyl), 0);
  EXPECT_EQ(SGM_TRM_SF_TRUE_BY_ID(&missing), 0);
  EXPECT_NE(SGM_GET_CURVE_LENGTH(&missing, &length), 0);
}

TEST_F(SgmToolkitRef, TrimmedBlobsAndTheirParents) {
  const std::vector<int32_t> face = ixtest::floorFace();
  const std::vector<int32_t> plain = tktest::cylinder(1, 2);
  EXPECT_EQ(SGM_BLOB_IS_TRIMMED(face.data()), 1);
  EXPECT_EQ(SGM_BLOB_IS_TRIMMED(plain.data()), 0);
  int offset = -1;
  EXPECT_EQ(SGM_BLOB_GET_PARENT_OFFSET(face.data(), &offset), 0);
  EXPECT_GT(offset, 0);
  EXPECT_EQ(SGM_BLOB_GET_PARENT_OFFSET(plain.data(), &offset), SGM_STS_NOT_TRIMMED);
}

}  // namespace toolkitref_test
