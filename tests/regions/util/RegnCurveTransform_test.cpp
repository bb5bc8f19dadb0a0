/*
 * Checks that SgmDbGetCurveTransform copies the twelve placement reals of a stored curve and
 * leaves the caller's array alone when it fails. The fixture stores a curve and then writes a
 * length and the placement straight into its blob.
 */
#include "regions/util/RegnCurveTransform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "db/geometry/geomlabel.h"
#include "sgm/sgmdbread.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

class RegnCurveTransformTest : public geomtest::GeomSession {
 protected:
  // A stored curve of the given form whose placement holds the twelve values.
  int32_t curveWithPlacement(int32_t form, const float* placement) {
    RecordKey key{0, 0};
    const int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, form, {0, 0, 0}, &key);
    int32_t* blob = nullptr;
    // Returns 0 on failure, so a caller must check the id before using it.
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &blob) != 0) return 0;
    // Word 1 is the length word. The placement fills words 6 to 17, which a length of 31 covers.
    blob[1] = 31;
    std::memcpy(blob + 6, placement, 12 * sizeof(float));
    return id;
  }
};

TEST_F(RegnCurveTransformTest, CopiesThePlacementOfAnyForm) {
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const float scaled[12] = {2, 0, 0, 5, 0, 2, 0, -1, 0, 0, 2, 0.5f};
  struct Case {
    int32_t form;
    const float* placement;
  };
  for (const Case& c : {Case{101, identity}, Case{111, scaled}, Case{0, scaled}}) {
    const int32_t id = curveWithPlacement(c.form, c.placement);
    ASSERT_NE(id, 0);
    float out[13];
    out[12] = 77.0f;
    ASSERT_EQ(SgmDbGetCurveTransform(id, out), 0) << c.form;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], c.placement[i]) << c.form << " element " << i + 1;
    EXPECT_EQ(out[12], 77.0f) << "only twelve reals are written";
  }
}

TEST_F(RegnCurveTransformTest, FailedReadsLeaveThePlacement) {
  float out[12];
  for (float& v : out) v = -3.0f;
  EXPECT_EQ(SgmDbGetCurveTransform(4711, out), DB_STS_CURVE_NOT_FOUND);
  // A stored geometry whose length word cannot hold a placement.
  const int32_t shortId = geomtest::makeCurve(0, 101);
  ASSERT_NE(shortId, 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetCurveBlob(shortId, &stored), 0);
  // The stored blob is changed in place, past its const pointer. A length of 10 ends before word
  // 17, the last of the placement.
  const_cast<int32_t*>(stored)[1] = 10;
  EXPECT_EQ(SgmDbGetCurveTransform(shortId, out), SGM_STS_NO_BLOB);
  for (float v : out) EXPECT_EQ(v, -3.0f);
}

}  // namespace
