// Areas of surface blobs against closed forms, from the blob itself and from
// the stored surface it names.
#include "sgm/toolkit/sgmtkmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_tkmeasure_test {

using namespace tktest;

// A hemisphere of radius r (form 1032): longitude 0 to 2 pi, latitude 0 to
// pi / 2.
std::vector<int32_t> hemisphere(double r) {
  return geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(r)}, 2 * kPi, kPi / 2);
}

TEST(SgmToolkitMeasure, AreasOfBlobsAgainstClosedFormsAreKept) {
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double area;
  };
  std::vector<Case> cases = {
      {"cylinder of radius 2 and height 3", cylinder(2, 3), 12 * kPi},
      {"hemisphere of radius 1.5", hemisphere(1.5), 2 * kPi * 2.25},
  };
  for (Case& c : cases) {
    float a = 0;
    EXPECT_EQ(SgmGetSurfaceAreaOfBlob(c.blob.data(), &a), 0);
    EXPECT_NEAR(a, c.area, 1e-5 * c.area) << c.what;
    EXPECT_EQ(GeomBlobReal(c.blob.data(), 26), a) << c.what;
  }
  std::vector<int32_t> bad = cylinder(2, 3);
  bad[0] = 1999;
  float a = 0;
  EXPECT_EQ(SgmGetSurfaceAreaOfBlob(bad.data(), &a), 0);
  EXPECT_EQ(a, -1.0f);
  EXPECT_EQ(GeomBlobReal(bad.data(), 26), -1.0f);
}

class SgmToolkitMeasureStored : public geomtest::GeomSession {};

TEST_F(SgmToolkitMeasureStored, CachedAreaAsksTheSurfaceTheBlobNames) {
  const int32_t stored = sgmcurvetest::storeGeomBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, hemisphere(1.0));
  ASSERT_NE(stored, 0);
  // A reference to the stored hemisphere answers the hemisphere's area.
  std::vector<int32_t> reference(31, 0);
  reference[0] = 1031, reference[1] = 31, reference[5] = 28, reference[26] = word(-1.0), reference[28] = stored;
  float a = 0;
  ASSERT_EQ(SgmGetSurfaceAreaCached(reference.data(), &a), 0);
  EXPECT_NEAR(a, 2 * kPi, 1e-5);
  // So does a solid-modeller face that stands for it (bit 8 of its third
  // data word: the entity word is the stored surface's id).
  std::vector<int32_t> face(31, 0);
  face[0] = 1010, face[1] = 31, face[5] = 28, face[26] = word(-1.0), face[27] = 4242, face[28] = stored, face[29] = 8;
  ASSERT_EQ(SgmGetSurfaceAreaCached(face.data(), &a), 0);
  EXPECT_NEAR(a, 2 * kPi, 1e-5);
  // Any other blob answers its own area, whatever id its data words happen
  // to equal: a cylinder whose radius word holds the stored id is a
  // cylinder of (nearly) zero radius, and one followed by the id is itself.
  std::vector<int32_t> naming = cylinder(2, 3);
  naming[naming[5] - 1] = stored;
  ASSERT_EQ(SgmGetSurfaceAreaCached(naming.data(), &a), 0);
  EXPECT_GE(a, 0.0f);
  EXPECT_LT(a, 1e-6f);
  std::vector<int32_t> followed = cylinder(2, 3);
  followed.push_back(stored);
  followed[1] = static_cast<int32_t>(followed.size());
  ASSERT_EQ(SgmGetSurfaceAreaCached(followed.data(), &a), 0);
  EXPECT_NEAR(a, 12 * kPi, 1e-4);
  // A blob whose first data word (here the radius) names no surface
  // answers its own area.
  std::vector<int32_t> loose = cylinder(2, 3);
  ASSERT_EQ(SgmGetSurfaceAreaCached(loose.data(), &a), 0);
  EXPECT_NEAR(a, 12 * kPi, 1e-4);
  // A known area is answered as it stands.
  loose[26] = word(5.0);
  ASSERT_EQ(SgmGetSurfaceAreaCached(loose.data(), &a), 0);
  EXPECT_EQ(a, 5.0f);
}

}  // namespace h57_tkmeasure_test
