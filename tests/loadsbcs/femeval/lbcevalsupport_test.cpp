// Support routines of the load/BC evaluation: weights, imposed values, value
// orientation and frames, entity nodes and natural coordinates on a curve.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "loadsbcs/femeval/LbcEvalSupport.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosolid.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/memory/mempool.h"
#include "utilities/strings/utltime.h"

namespace {

// Checks the numerical helpers of the load evaluation against values small enough to work by hand.
// The first tests pass plain arrays and need no database. The later ones run in a session that
// holds grid nodes, and store a line or a block by copying a hand-built word record over a newly
// made geometry entry. LBC_GET_GEO_BLOB then loads that record into pool memory,
// LBC_NODE_UVW_ON_GEO turns node positions into parameters on it, and the test frees the pool.
void supportNear(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-6f) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "at " << i;
}

// The u weights vary fastest in the result. At u = 0.25, v = 0.5 with two functions each way, u
// gives (0.75, 0.25) and v gives (0.5, 0.5), so each row of the product is (0.375, 0.125).
TEST(MathTensorWeights, BasesWorkedByHand) {
  struct Case {
    float u, v;
    int nu, nv;
    std::vector<float> want;
  } cases[] = {
      {0.0f, 0.0f, 2, 2, {1, 0, 0, 0}},
      {0.25f, 0.5f, 2, 2, {0.375f, 0.125f, 0.375f, 0.125f}},
      // u: (1 - t^2, t^2, t - t^2) at 0.5 = (0.75, 0.25, 0.25); v linear at 1.
      {0.5f, 1.0f, 3, 2, {0, 0, 0, 0.75f, 0.25f, 0.25f}},
      // Cubic Hermite at 0.5: (0.5, 0.5, 0.125, -0.125); v at 0 gives the first row.
      {0.5f, 0.0f, 4, 2, {0.5f, 0.5f, 0.125f, -0.125f, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Prefilled with a value no case expects, so that a weight the routine leaves unwritten fails
    // the comparison.
    std::vector<float> w(c.want.size(), -9.0f);
    MATH_TENSOR_WEIGHTS(&c.u, &c.v, &c.nu, &c.nv, w.data());
    supportNear(w, c.want);
  }
}

TEST(MathImposeValue, TwoSystemsOfTwoUnknowns) {
  // A = [2 1; 1 3] column after column; B columns (5, 10) and (1, 2); x(2) = 4 and 0.5.
  float a[4] = {2, 1, 1, 3};
  float b[4] = {5, 10, 1, 2};
  // k counts from 1: the second unknown is the one imposed, with one value for each of the m
  // right-hand sides.
  const int k = 2, n = 2, m = 2;
  const float values[2] = {4, 0.5f};
  MATH_IMPOSE_VALUE(a, b, &k, &n, &m, values);
  // Row and column 2 become those of the identity, which keeps the matrix symmetric. The column
  // can be cleared because its share has moved to the right-hand sides.
  EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{2, 0, 0, 1}));
  // Row 1: 2 x1 = 5 - 1 x 4, and 1 - 1 x 0.5.
  EXPECT_EQ(std::vector<float>(b, b + 4), (std::vector<float>{1, 4, 0.5f, 0.5f}));
}

// Values come in threes, with points running faster than variables: values[3] is variable 1 at
// point 2, and values[6] is variable 2 at point 1. The directions are opposed at point 1 and
// perpendicular at point 2, so only point 1 changes sign.
TEST(LbcOrientValues, AgainstTheReferenceFirstComponentsTurn) {
  float null = 0;
  UtlSetNullReal(&null);
  const float test[6] = {0, 0, 1, 0, 0, 1};
  const float reference[6] = {0, 0, -1, 0, 1, 0};
  // Two variables at two points.
  float values[12] = {3, 1, 1, 4, 1, 1, null, 2, 2, 5, 2, 2};
  const int vars = 2, points = 2;
  LBC_ORIENT_VALUES(&vars, &points, test, reference, values);
  EXPECT_EQ(values[0], -3.0f);
  EXPECT_EQ(values[1], 1.0f);
  EXPECT_EQ(values[3], 4.0f) << "perpendicular directions keep the value";
  // Point 1 is the one that turns, yet a null there must stay null and not become a negated
  // number.
  EXPECT_TRUE(UtlIsNullReal(values[6]));
  EXPECT_EQ(values[9], 5.0f);
}

TEST(LbcValuesToFrames, SourceTransposedThenTarget) {
  float null = 0;
  UtlSetNullReal(&null);
  // Source frame: columns e1 = y, e2 = -x, e3 = z; target: the identity.
  const float source[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const float target[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float values[3] = {2, null, 7};
  const int vars = 1, points = 1;
  LBC_VALUES_TO_FRAMES(&vars, &points, target, source, values);
  // S^T (2, 0, 7) = (0, -2, 7).
  EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{0, -2, 7}));
}

std::int32_t supportWord(float f) {
  std::int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

class LbcEvalSupportDb : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    dbInstallGeometryMethods();
    SgmDbClearHardGeometry();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
  }
  // A stored line from a to b; its id.
  static int line(std::vector<float> a, std::vector<float> b) {
    std::vector<std::int32_t> blob(21, 0);
    blob[0] = SGM_CURVE_FORM_LINE;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = supportWord(0.0f);
    blob[19] = supportWord(1.0f);
    for (float f : a) blob.push_back(supportWord(f));
    for (float f : b) blob.push_back(supportWord(f));
    // Set only after the coordinates are appended, so that the length counts them: 21 + 6 = 27
    // words.
    blob[1] = static_cast<std::int32_t>(blob.size());
    RecordKey key{0, 0};
    // The size is unsigned, so 27 - 28 would wrap to a huge length without this test.
    const std::vector<std::int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
    const std::int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, SGM_CURVE_FORM_LINE, body, &key);
    std::int32_t* stored = nullptr;
    // An id of 0 reports failure to the caller, which has to check it before use.
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored) != 0) return 0;
    std::copy(blob.begin(), blob.end(), stored);
    return id;
  }
};

TEST_F(LbcEvalSupportDb, EntityNodesGivenOrOfTheElement) {
  const int tops[1] = {4}, nodes[4] = {1, 2, 5, 4};
  int elem[1] = {0}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, nullptr, nullptr, nodes, 0, elem, &conflict), 0);
  const int given[2] = {7, 8};
  int count = 0, ids[64] = {};
  const int kindGiven = 2, kindElement = 1, none = 0, two = 2;
  ASSERT_EQ(LBC_ELEM_ENTITY_NODES(&kindGiven, &elem[0], &none, &none, &two, given, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{7, 8}));
  // The given list is passed again to show that this kind ignores it and returns the element's own
  // nodes in their stored order.
  ASSERT_EQ(LBC_ELEM_ENTITY_NODES(&kindElement, &elem[0], &none, &none, &two, given, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{1, 2, 5, 4}));
  const int missing = 999;
  EXPECT_NE(LBC_ELEM_ENTITY_NODES(&kindElement, &missing, &none, &none, &two, given, &count, ids), 0);
}

TEST_F(LbcEvalSupportDb, NaturalCoordinatesOfNodesOnALine) {
  // Nodes 1, 2, 3 lie at x = 0, 2, 4 on the line from (0, 0, 0) to (4, 0, 0).
  const int curve = line({0, 0, 0}, {4, 0, 0});
  ASSERT_NE(curve, 0);
  const int kind = 2;
  MemWordIndex pool = 0, prop = 0;
  ASSERT_EQ(LBC_GET_GEO_BLOB(&kind, &curve, &pool, &prop), 0);
  ASSERT_NE(pool, 0);
  const int n = 3, nodes[3] = {1, 2, 3};
  float uvw[9];
  // The pool index is not a pointer; MemElementAddress turns it into the address of the record.
  // The result holds three parameters per node, so node 2 at x = 2 has u = 2 / 4 = 0.5 in uvw[3].
  ASSERT_EQ(LBC_NODE_UVW_ON_GEO(&kind, &pool, MemElementAddress(pool), &n, nodes, uvw), 0);
  supportNear(std::vector<float>(uvw, uvw + 9), {0, 0, 0, 0.5f, 0, 0, 1, 0, 0}, 1e-4f);
  MEM_FREE_REAL(&pool);
  // Other kinds: zeros; a solid cannot be read; a missing curve fails.
  const int other = 7, solid = 4, missing = 4242;
  ASSERT_EQ(LBC_NODE_UVW_ON_GEO(&other, &pool, nullptr, &n, nodes, uvw), 0);
  // This entry held 0.5 from the call on the line, so a 0 shows that the routine wrote it.
  EXPECT_EQ(uvw[3], 0.0f);
  EXPECT_EQ(LBC_GET_GEO_BLOB(&solid, &curve, &pool, &prop), -1);
  EXPECT_EQ(LBC_GET_GEO_BLOB(&kind, &missing, &pool, &prop), -1);
  // After a failed load the index is 0, so there is nothing to free.
  EXPECT_EQ(pool, 0);
}

TEST_F(LbcEvalSupportDb, NaturalCoordinatesOfNodesInASolid) {
  // A block of 4 x 4 x 2 at the origin: nodes at (x, y, 0) lie at (x / 4, y / 4, 0).
  std::vector<std::int32_t> blob(SGM_SOLID_HEADER_LENGTH - 1, 0);
  blob[0] = SGM_SOLID_FORM_BLOCK;
  blob[5] = SGM_SOLID_HEADER_LENGTH;
  const float ranges[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) blob[18 + static_cast<std::size_t>(i)] = supportWord(ranges[i]);
  // The sizes follow directly after the SGM_SOLID_HEADER_LENGTH - 1 leading words, so the header
  // length is also the position of the first size, counted from 1.
  for (float size : {4.0f, 4.0f, 2.0f}) blob.push_back(supportWord(size));
  blob[1] = static_cast<std::int32_t>(blob.size());
  RecordKey key{0, 0};
  const std::int32_t solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, blob[0], {}, &key);
  ASSERT_NE(solid, 0);
  std::int32_t* stored = nullptr;
  ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SOLID_GEOM_KEY), &stored), 0);
  std::copy(blob.begin(), blob.end(), stored);
  const int kind = 4;
  MemWordIndex pool = 0, prop = 0;
  ASSERT_EQ(LBC_GET_GEO_BLOB(&kind, &solid, &pool, &prop), 0);
  const int n = 3, nodes[3] = {1, 5, 9};
  float uvw[9];
  ASSERT_EQ(LBC_NODE_UVW_ON_GEO(&kind, &pool, MemElementAddress(pool), &n, nodes, uvw), 0);
  // Node 5 lies at (2, 2, 0), which gives (2 / 4, 2 / 4, 0 / 2) = (0.5, 0.5, 0).
  supportNear(std::vector<float>(uvw, uvw + 9), {0, 0, 0, 0.5f, 0.5f, 0, 1, 1, 0}, 1e-4f);
  MEM_FREE_REAL(&pool);
}

}  // namespace
