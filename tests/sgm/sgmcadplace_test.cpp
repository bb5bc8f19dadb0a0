// Placement, parameter normalisation and scale of CAD-linked blobs against
// hand-worked values.
#include "sgm/sgmcadplace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/pref/dbpref.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

using namespace geomtest;

using sgmtest::word;

// A 28-word-header blob with the placement rows (3 x 4) and ranges.
std::vector<int32_t> placed(int32_t form, int flag, const float rows[12], const float ranges[6]) {
  std::vector<int32_t> b(30, 0);
  // Word 1 is the blob's length, word 3 switches the placement on and word 5 is the header length.
  // The rows fill words 6 to 17 and the ranges words 18 to 23, as low and high pairs.
  b[0] = form, b[1] = 30, b[3] = flag, b[5] = 28;
  for (int i = 0; i < 12; ++i) b[static_cast<size_t>(6 + i)] = word(rows[i]);
  for (int i = 0; i < 6; ++i) b[static_cast<size_t>(18 + i)] = word(ranges[i]);
  return b;
}

const float kUnitRanges[6] = {0, 1, 0, 1, 0, 1};
// A quarter turn about z, then a shift by (10, 20, 30).
const float kTurn[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};

class SgmCadPlaceTest : public GeomSession {};

TEST_F(SgmCadPlaceTest, ForwardAndInversePlacement) {
  std::vector<int32_t> none = placed(1010, 0, kTurn, kUnitRanges);
  double v[6] = {1, 2, 3, 4, 5, 6};
  // With the flag at 0 the rows of kTurn are ignored and the vectors come back as they were.
  EXPECT_EQ(SgmBlobTransformVectors(none.data(), 3, 2, v, 1), 0);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[5], 6.0);
  // Kind 5 is refused even though this blob has no placement to apply.
  EXPECT_EQ(SgmBlobTransformVectors(none.data(), 5, 2, v, 1), 1);

  std::vector<int32_t> turn = placed(1010, 1, kTurn, kUnitRanges);
  // Two triples in one array: the first is moved as a point, the second as a direction.
  double p[6] = {1, 2, 3, 1, 0, 0};
  ASSERT_EQ(SgmBlobTransformVectors(turn.data(), 3, 1, p, 1), 0);
  EXPECT_DOUBLE_EQ(p[0], 8.0);   // -2 + 10
  EXPECT_DOUBLE_EQ(p[1], 21.0);  // 1 + 20
  EXPECT_DOUBLE_EQ(p[2], 33.0);
  // A last argument of 0 leaves out the shift, so (1, 0, 0) is only turned, to (0, 1, 0).
  ASSERT_EQ(SgmBlobTransformVectors(turn.data(), 3, 1, p + 3, 0), 0);  // a direction
  EXPECT_DOUBLE_EQ(p[3], 0.0);
  EXPECT_DOUBLE_EQ(p[4], 1.0);
  EXPECT_DOUBLE_EQ(p[5], 0.0);

  const float tol = 1e-6f;
  // p now starts with (8, 21, 33): taking off the shift leaves (-2, 1, 3), and turning back gives
  // (1, 2, 3).
  ASSERT_EQ(SgmBlobInverseTransformVectors(turn.data(), 3, 1, p, tol, 1), 0);
  EXPECT_NEAR(p[0], 1.0, 1e-5);
  EXPECT_NEAR(p[1], 2.0, 1e-5);
  EXPECT_NEAR(p[2], 3.0, 1e-5);
  // The second row is twice the first and the third is zero, so no inverse exists.
  const float singular[12] = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int32_t> flat = placed(1010, 1, singular, kUnitRanges);
  EXPECT_NE(SgmBlobInverseTransformVectors(flat.data(), 3, 1, p, tol, 1), 0);
  const int kind = 2, n = 1, translate = 1;
  double q[3] = {0, 0, 0};
  // The upper-case entry points take every argument by address; the origin goes to the shift and
  // back.
  EXPECT_EQ(SGM_BLOB_TRANSFORM_VECTORS(turn.data(), &kind, &n, q, &translate), 0);
  EXPECT_DOUBLE_EQ(q[0], 10.0);
  EXPECT_EQ(SGM_BLOB_INVERSE_TRANSFORM_VECTORS(turn.data(), &kind, &n, q, &tol, &translate), 0);
  EXPECT_NEAR(q[0], 0.0, 1e-6);
}

TEST_F(SgmCadPlaceTest, EntitiesScalesAndParameters) {
  const float twice[12] = {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0};
  // Determinant -8: the scale must still come out as +2.
  const float mirrored[12] = {-2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  const float ranges[6] = {2, 4, -1, -1, 0, 10};
  const int curve = storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, placed(112, 1, twice, ranges));
  const int surface = storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, placed(1010, 1, mirrored, ranges));
  double scale = 0.0;
  EXPECT_EQ(SgmBlobTransformScaleCurve(curve, &scale), 0);
  EXPECT_NEAR(scale, 2.0, 1e-12);
  EXPECT_EQ(SgmBlobTransformScaleSurface(surface, &scale), 0);
  EXPECT_NEAR(scale, 2.0, 1e-12);
  // A failed lookup still sets the scale to 1, so the output never keeps the 2 of the call before.
  EXPECT_NE(SgmBlobTransformScaleSurface(surface + 10, &scale), 0);
  EXPECT_EQ(scale, 1.0);
  RecordKey key{0, 0};
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2002, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {surface, 1, 0});
  // The scale of 2 is that of the surface in the solid's surface list.
  EXPECT_EQ(SgmBlobTransformScaleSolid(solid, &scale), 0);
  EXPECT_NEAR(scale, 2.0, 1e-9);

  const double p[3] = {3, 5, 2.5};
  double q[3] = {-9, -9, -9};
  // A curve has one parameter: (3 - 2) / (4 - 2) = 0.5, and q[1] is left untouched.
  EXPECT_EQ(SgmDbNormalizeCadParams(2, curve, p, q), 0);
  EXPECT_DOUBLE_EQ(q[0], 0.5);
  EXPECT_EQ(q[1], -9);
  EXPECT_EQ(SgmDbNormalizeCadParams(3, surface, p, q), 0);
  EXPECT_DOUBLE_EQ(q[0], 0.5);
  // The second range runs from -1 to -1; the result is 0 rather than a division by zero.
  EXPECT_EQ(q[1], 0.0);  // degenerate range
  // For a kind other than curve or surface, here 7, the parameters are copied unchanged.
  EXPECT_EQ(SgmDbNormalizeCadParams(7, 0, p, q), 0);
  EXPECT_EQ(q[2], 2.5);

  double v[3] = {1, 1, 1};
  EXPECT_EQ(SgmDbTransformEntityVectors(curve, 2, 1, v, 1), 0);
  // Twice 1 plus the x shift of 1.
  EXPECT_DOUBLE_EQ(v[0], 3.0);
  const int point = makePoint(4, 5, 6);
  EXPECT_EQ(SgmDbTransformEntityVectors(point, 1, 1, v, 0), 0);
  // For a point the vector is not transformed but overwritten with the point's own coordinates.
  EXPECT_EQ(v[2], 6.0);
  EXPECT_EQ(SgmDbTransformEntityVectors(point, 9, 1, v, 0), -1);
}

TEST_F(SgmCadPlaceTest, ModelSizePreferenceRoundedToEightDigits) {
  float value = 0.0f;
  // Without a stored preference the call reports status 7.
  EXPECT_EQ(SgmGetPrefScaledValue(&value), 7);
  ASSERT_EQ(DbFAddPref(307, DB_PREF_REAL, 0, 0, 0.1234567891f, nullptr), 0);
  EXPECT_EQ(SgmGetPrefScaledValue(&value), 0);
  EXPECT_EQ(value, 0.12345679f);
}

}  // namespace
