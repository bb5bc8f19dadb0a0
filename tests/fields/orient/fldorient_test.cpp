// Orientation triads along stored curves from the curve's property region,
// and points mapped onto a curve's parameter for parametric fields.
#include "fields/orient/fldorient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "fields/eval/fldexpr.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

// Geometry blobs are arrays of 32-bit integers, so a real goes in as its bit pattern. A plain cast
// would store the integer 1 for 1.0f, which reads back as a tiny number.
int32_t fldOrientWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Stores the geometry and property data that the orientation routines read back from the database.
// The order is line, assign, word: assign creates the region that word then adds a definition to.
class FldOrientTest : public fldtest::FldSession {
 protected:
  void SetUp() override {
    FldSession::SetUp();
    dbInstallGeometryMethods();
    SgmDbClearHardGeometry();
    catalogtest::insertOptionCatalogue();
    // The codes 17, 25, 20, 2 and 34 are those that assign passes when it creates a region; change
    // both places together.
    catalogtest::insertCoded<ElementType, std::int32_t>(17);
    catalogtest::insertCoded<GeometricOption, std::int16_t>(25);
    catalogtest::insertCoded<CondenseOption, std::int16_t>(20);
    catalogtest::insertCoded<LaminateOption, std::int16_t>(2);
    catalogtest::insertCoded<DofSet, std::int16_t>(34);
  }
  // A stored line from a to b; its id.
  static int line(const float a[3], const float b[3]) {
    // The 21 leading words are followed by six coordinates, 27 words in all. The total in word 1
    // is therefore written only after the points are appended.
    std::vector<int32_t> blob(21, 0);
    blob[0] = SGM_CURVE_FORM_LINE;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = fldOrientWord(0.0f);
    blob[19] = fldOrientWord(1.0f);
    for (int k = 0; k < 3; ++k) blob.push_back(fldOrientWord(a[k]));
    for (int k = 0; k < 3; ++k) blob.push_back(fldOrientWord(b[k]));
    blob[1] = static_cast<int32_t>(blob.size());
    RecordKey key{0, 0};
    // The size is unsigned, so 27 - 28 would wrap to a huge length without the test. The body has
    // to grow with the blob, because the copy below writes blob.size() words into the stored
    // block.
    const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
    const int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, SGM_CURVE_FORM_LINE, body, &key);
    int32_t* stored = nullptr;
    // A failure is reported as id 0, since the ASSERT macros of GoogleTest need a function
    // returning void. Callers that go on to use the id can check for 0.
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored) != 0) return 0;
    std::copy(blob.begin(), blob.end(), stored);
    return id;
  }
  // Region `region` holding curve `curve`.
  static void assign(int region, int curve) {
    // A failed ASSERT here leaves only this helper; the calling test runs on. The region number in
    // the name keeps names distinct when a test makes several regions.
    ASSERT_EQ(DbCreatePhysPropRegion(region, ("beam" + std::to_string(region)).c_str(), 17, 25, 20, 1, 2, 34), 0);
    ASSERT_EQ(DbAssociateGeoToRegion(curve, FA_KIND_CURVE, 0, region), 0);
  }
  // The reals travel as a bare pointer without their count, so callers pass three even when the
  // kind of definition takes its data from a node, a frame or a field.
  static void word(int region, int w, int type, int intValue, std::vector<float> reals, int node = 0, int cid = 0,
                   int field = 0) {
    char text[32] = {};
    ASSERT_EQ(DbCreatePhysPropValue(region, w, 0, type, intValue, reals.data(), text, node, cid, field), 0);
  }
};

// The triad holds x, y and z one after the other. For x = (0, 0, 3) and v = (1, 0, 1), x becomes
// (0, 0, 1), removing the part of v along it leaves y = (1, 0, 0), and z = x cross y = (0, 1, 0).
// When v has no part normal to x, or x has no length, the result is false.
TEST(FldTriad, FromAxisAndVector) {
  struct Case {
    float x[3], v[3];
    bool ok;
    float triad[9];
  };
  const Case cases[] = {
      {{2, 0, 0}, {0, 5, 0}, true, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      // v need not be perpendicular: y is its part normal to x.
      {{0, 0, 3}, {1, 0, 1}, true, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {{1, 0, 0}, {-4, 0, 0}, false, {}},  // parallel
      {{0, 0, 0}, {0, 1, 0}, false, {}},   // no axis
  };
  for (const Case& c : cases) {
    float t[9];
    ASSERT_EQ(FldTriadFromAxis(c.x, c.v, t), c.ok);
    if (!c.ok) continue;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(t[k], c.triad[k], 1e-6f) << k;
  }
}

// Each definition kind is tried on a line of its own along global x. Taking the node (5, 3, 4) as
// an example, the part of its direction normal to the line is (0, 3, 4) from every sampled point,
// hence y = (0, 0.6, 0.8) throughout.
TEST_F(FldOrientTest, TriadsAlongACurveByDefinitionKind) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const float nodeXyz[3] = {5, 3, 4};
  const int frames[1] = {0};
  int nodeId = 77, duplicate = 0;
  ASSERT_EQ(DbFCreateNodes(1, frames, frames, nodeXyz, 0, &nodeId, &duplicate), 0);
  struct Case {
    int word, type, intValue;
    std::vector<float> reals;
    int node;
    int status, count;
    float y[3];
  };
  const Case cases[] = {
      {6, 2, 0, {0, 2, 0}, 0, 0, 4, {0, 1, 0}},
      // Through a node: y is the direction to the node, normal to the curve.
      {6, 8, 0, {0, 0, 0}, 77, 0, 4, {0, 0.6f, 0.8f}},
      {4101, 2, 0, {0, 0, -1}, 0, 0, 4, {0, 0, -1}},
      // The global x axis runs along the curve: no triad.
      {4101, 9, 0, {0, 0, 0}, 0, FLD_STS_CURVE_ORIENTATION, 4, {}},
      // A kind that defines no orientation.
      {6, 5, 0, {0, 0, 0}, 0, 0, 0, {}},
  };
  int region = 0;
  for (const Case& c : cases) {
    const int curve = line(a, b);
    ASSERT_NE(curve, 0);
    // A fresh region for each case keeps the definition of one case from reaching the next curve.
    ++region;
    assign(region, curve);
    word(region, c.word, c.type, c.intValue, c.reals, c.node);
    const int divisions = 2;
    int count = -1;
    // Two divisions give four points, the two ends and two between them. The caller provides the
    // room: 3 floats per point and 9 per triad.
    float points[12], triads[36];
    ASSERT_EQ(FLD_CURVE_ORIENTATION(&curve, &divisions, &count, points, triads), c.status) << region;
    // The count is checked before failing cases are skipped, because it is set for them too: the
    // parallel case reports 4 points along with its error, while the kind without an orientation
    // reports 0 points and status 0.
    ASSERT_EQ(count, c.count) << region;
    if (c.status != 0) continue;
    for (int i = 0; i < count; ++i) {
      // The points are evenly spaced with the ends included: 0, 3.333, 6.667 and 10.
      EXPECT_NEAR(points[3 * i], 10.0f * i / 3.0f, 1e-4f);
      EXPECT_NEAR(triads[9 * i], 1.0f, 1e-6f);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(triads[9 * i + 3 + k], c.y[k], 1e-5f) << region << " " << i;
    }
  }
}

// A curve in no region and a curve whose region has no orientation word give the same status. An
// unknown curve and a negative number of divisions share another one.
TEST_F(FldOrientTest, CurvesWithoutADefinitionOrARegion) {
  const float a[3] = {0, 0, 0}, b[3] = {0, 4, 0};
  const int bare = line(a, b);
  const int empty = line(a, b);
  assign(1, empty);
  const int divisions = 0;
  int count = -1;
  float points[6], triads[18];
  EXPECT_EQ(FLD_CURVE_ORIENTATION(&bare, &divisions, &count, points, triads), FLD_STS_NO_ORIENTATION);
  EXPECT_EQ(FLD_CURVE_ORIENTATION(&empty, &divisions, &count, points, triads), FLD_STS_NO_ORIENTATION);
  // The end points are sampled all the same.
  EXPECT_EQ(count, 2);
  // Index 4 is the y coordinate of the second point, the end of the line at (0, 4, 0).
  EXPECT_NEAR(points[4], 4.0f, 1e-5f);
  const int missing = 4711;
  EXPECT_EQ(FLD_CURVE_ORIENTATION(&missing, &divisions, &count, points, triads), FLD_STS_CURVE_ORIENTATION);
  const int negative = -1;
  EXPECT_EQ(FLD_CURVE_ORIENTATION(&empty, &negative, &count, points, triads), FLD_STS_CURVE_ORIENTATION);
}

TEST_F(FldOrientTest, OrientationFromAVectorField) {
  FLD_REQUIRE_INTERPRETER();
  Def d;
  d.object = DB_FIELD_SPATIAL;
  d.type = 1;
  const int field = function("up", d, "0", "0", "1");
  const float a[3] = {0, 0, 0}, b[3] = {0, 6, 0};
  const int curve = line(a, b);
  assign(1, curve);
  // The three reals are zero and could give no direction, so a valid triad shows that the vector
  // came from the field, whose components are the constants 0, 0 and 1.
  word(1, 6, -2, 0, {0, 0, 0}, 0, 0, field);
  const int divisions = 1;
  int count = 0;
  float points[9], triads[27];
  ASSERT_EQ(FLD_CURVE_ORIENTATION(&curve, &divisions, &count, points, triads), 0);
  ASSERT_EQ(count, 3);
  // The line runs along global y, so x = (0, 1, 0) and y = (0, 0, 1); their nonzero components sit
  // at offsets 1 and 5 of each triad.
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(triads[9 * i + 1], 1.0f, 1e-6f);
    EXPECT_NEAR(triads[9 * i + 5], 1.0f, 1e-6f);  // y along the field's z
  }
}

TEST_F(FldOrientTest, PointsToCurveParameters) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const int curve = line(a, b);
  const int type = FA_KIND_CURVE, check = 3, two = 2;
  // The points are overwritten in place. The first lies 2.5 along a line of length 10 and becomes
  // 0.25; the second is 1 away from the line and is marked, yet the call as a whole still returns
  // 0.
  std::vector<float> pts = {2.5f, 0, 0, 5, 1, 0};
  ASSERT_EQ(FLD_POINTS_TO_PARAMETRIC(&curve, &type, &check, &two, pts.data()), 0);
  EXPECT_NEAR(pts[0], 0.25f, 1e-5f);
  EXPECT_EQ(pts[3], FLD_PARAM_UNMAPPED);  // off the curve
  // Solids, surfaces and curves that cannot be read: every point is marked.
  for (int kind : {3, 4}) {
    // No entity has the id 4711, so the call fails, but the points are marked all the same. The
    // mark goes into the first component of each point; the second keeps its input value.
    std::vector<float> p = {1, 2, 3, 4, 5, 6};
    const int missingOfKind = 4711;
    const int st = FLD_POINTS_TO_PARAMETRIC(&missingOfKind, &kind, &check, &two, p.data());
    if (kind == 4) {
      EXPECT_EQ(st, DB_STS_SOLID_NOT_FOUND);
    }
    EXPECT_NE(st, 0);
    EXPECT_EQ(p[0], FLD_PARAM_UNMAPPED);
    EXPECT_EQ(p[3], FLD_PARAM_UNMAPPED);
    EXPECT_EQ(p[1], 2.0f);
  }
  const int missing = 4711;
  std::vector<float> p = {1, 2, 3};
  const int one = 1;
  EXPECT_NE(FLD_POINTS_TO_PARAMETRIC(&missing, &type, &check, &one, p.data()), 0);
  EXPECT_EQ(p[0], FLD_PARAM_UNMAPPED);
}

TEST_F(FldOrientTest, PointsOnASurfaceBecomeParameters) {
  // A plane over [0, 4] x [0, 2].
  std::vector<int32_t> blob(27, 0);
  blob[0] = 1013;
  blob[5] = 28;
  blob[6] = blob[11] = blob[16] = fldOrientWord(1.0f);
  // Words 19 and 21 carry the extents 4 and 2 by which positions on the plane are scaled to
  // parameters between 0 and 1.
  blob[19] = fldOrientWord(4.0f), blob[21] = fldOrientWord(2.0f), blob[26] = fldOrientWord(-1.0f);
  blob[1] = 27;
  RecordKey key{0, 0};
  // The body is left empty; the 27 words of the blob are copied over the stored block afterwards.
  const int32_t surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1013, {}, &key);
  ASSERT_NE(surface, 0);
  int32_t* stored = nullptr;
  ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored), 0);
  std::copy(blob.begin(), blob.end(), stored);
  const int type = FA_KIND_SURFACE, check = 3, two = 2;
  // Both points share x and y, which scale to 1 / 4 = 0.25 and 1.5 / 2 = 0.75. The second lies 2
  // above the plane and so gets the mark instead.
  std::vector<float> pts = {1, 1.5f, 0, 1, 1.5f, 2};
  ASSERT_EQ(FLD_POINTS_TO_PARAMETRIC(&surface, &type, &check, &two, pts.data()), 0);
  EXPECT_NEAR(pts[0], 0.25f, 1e-5f);
  EXPECT_NEAR(pts[1], 0.75f, 1e-5f);
  // A mapped surface point has only two parameters, and its third component is replaced by -1.
  EXPECT_EQ(pts[2], -1.0f);
  EXPECT_EQ(pts[3], FLD_PARAM_UNMAPPED);  // off the surface
}

TEST_F(FldOrientTest, ParametricFieldOnACurveTakesGlobalPoints) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  const int curve = line(a, b);
  Def d;
  d.cidType = 1;
  d.entityType = FA_KIND_CURVE;
  d.entityId = curve;
  d.option = 3;
  d.ivar[0] = FLD_VAR_C1;
  // f = 4 c1 along the line.
  const int id = table("along", d, {0, 1}, {}, {}, {0, 4});
  std::vector<float> out;
  // The evaluator receives global points and turns them into curve parameters first: x = 2.5
  // becomes c1 = 0.25 and gives 4 * 0.25 = 1, and x = 7.5 gives 3.
  ASSERT_EQ(eval(id, 3, 1, {2.5f, 0, 0, 7.5f, 0, 0, 5, 2, 0}, &out), 0);
  EXPECT_NEAR(out[0], 1.0f, 1e-5f);
  EXPECT_NEAR(out[1], 3.0f, 1e-5f);
  EXPECT_EQ(out[2], 0.0f);  // off the curve with option 3: skipped
  // A field over a surface cannot map its points.
  d.entityType = 3;
  // The definition is reused with only the entity type changed, so the id is still that of the
  // curve. Option 3 does not help here: the call returns an error instead of skipping the point.
  const int surface = table("onface", d, {0, 1}, {}, {}, {0, 4});
  EXPECT_EQ(eval(surface, 3, 1, {2.5f, 0, 0}, &out), FLD_STS_NO_PARAMETRIC_MAP);
}

}  // namespace
