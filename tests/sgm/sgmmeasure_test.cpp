// Lengths of curves and volumes of solids against closed forms, from blobs
// and from stored geometry.
#include "sgm/sgmmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "geom/eval/sgmsolid.h"
#include "sgm/sgmsurface.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

const double kMeasurePi = std::acos(-1.0);

// A solid of the form over the unit cube, with the placement when given.
std::vector<int32_t> measureSolid(int32_t form, const std::vector<int32_t>& data, const float* placement = nullptr) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  const float unit[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) b[18 + i] = sgmtest::word(unit[i]);
  if (placement) {
    b[3] = 1;
    for (int i = 0; i < 12; ++i) b[6 + i] = sgmtest::word(placement[i]);
  }
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Translation sweep of the unit square along a line of height h, end scale k.
std::vector<int32_t> measureSweep(float h, float k) {
  const float a[3] = {0, 0, 0}, b[3] = {0, 0, h};
  const std::vector<int32_t> path = sgmtest::lineBlob(a, b);
  const std::vector<int32_t> square = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  std::vector<int32_t> data = {1, sgmtest::word(0), sgmtest::word(0), sgmtest::word(0), sgmtest::word(k)};
  data.insert(data.end(), square.begin(), square.end());
  data.insert(data.end(), path.begin(), path.end());
  return measureSolid(SGM_SOLID_FORM_SWEEP, data);
}

TEST(SgmMeasure, CurveLengths) {
  using sgmcurvetest::curveBlob;
  const float half = static_cast<float>(kMeasurePi / 2);
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double length;
  };
  std::vector<int32_t> cached = curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 3, 4, 0});
  cached[20] = sgmcurvetest::realWord(7.5f);
  const Case cases[] = {
      {"half circle of radius 2", curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, static_cast<float>(kMeasurePi)}),
       2 * kMeasurePi},
      {"quarter arc of radius 3", curveBlob(SGM_CURVE_FORM_ARC, {1, 2, 0, 3, half, 2 * half}), 1.5 * kMeasurePi},
      {"line", curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 3, 4, 0}), 5.0},
      {"known length", cached, 7.5},
  };
  for (const Case& c : cases) EXPECT_NEAR(SgmBlobCurveLength(c.blob.data()), c.length, 1e-5) << c.what;
}

TEST(SgmMeasure, SolidVolumes) {
  // The block scaled twice along x by its placement.
  const float stretch[12] = {2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double volume;
  };
  const std::vector<int32_t> block = {sgmtest::word(2), sgmtest::word(3), sgmtest::word(4)};
  const Case cases[] = {
      {"block 2 x 3 x 4", measureSolid(SGM_SOLID_FORM_BLOCK, block), 24.0},
      {"placed block", measureSolid(SGM_SOLID_FORM_BLOCK, block, stretch), 48.0},
      {"prism of height 5", measureSweep(5, 1), 5.0},
      // 5 times the integral of (1 + w)^2 over [0, 1].
      {"frustum of end scale 2", measureSweep(5, 2), 35.0 / 3.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(SgmBlobSolidVolume(c.blob.data()), c.volume, 1e-6 * c.volume) << c.what;
  std::vector<int32_t> bad = measureSolid(SGM_SOLID_FORM_BLOCK, block);
  bad[0] = 2999;
  EXPECT_EQ(SgmBlobSolidVolume(bad.data()), -1.0);
}

class SgmMeasureStored : public geomtest::GeomSession {};

TEST_F(SgmMeasureStored, MeasuresOfStoredGeometryById) {
  const int32_t arc = sgmcurvetest::storeGeomBlob(
      DB_REL_CURVE, DB_CURVE_GEOM_KEY,
      sgmcurvetest::curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, static_cast<float>(kMeasurePi)}));
  const int32_t solid = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, measureSweep(5, 2));
  ASSERT_NE(arc, 0);
  ASSERT_NE(solid, 0);
  float length = -1, volume = -1;
  ASSERT_EQ(SgmGetCurveLength(arc, &length), 0);
  EXPECT_NEAR(length, 2 * kMeasurePi, 1e-5);
  ASSERT_EQ(SgmGetSolidVolume(solid, &volume), 0);
  EXPECT_NEAR(volume, 35.0 / 3.0, 1e-5);
  // Missing geometry: the read's status and a zero measure.
  length = volume = -1;
  EXPECT_NE(SgmGetCurveLength(4711, &length), 0);
  EXPECT_EQ(length, 0.0f);
  EXPECT_NE(SgmGetSolidVolume(4711, &volume), 0);
  EXPECT_EQ(volume, 0.0f);
}

}  // namespace
