// The geometry tolerance with its fallback and the single-precision fronts
// over curves and solids: which vectors are written for an order, bundles
// of member curves, and nothing written on failure.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosolid.h"

namespace evalfronts_test {
namespace {

int32_t frontWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

class GeomEvalFronts : public ::testing::Test {
 protected:
  void TearDown() override { GeomEvalSetRefHooks(GeomEvalRefHooks{}); }
};

int readEighth(float* tolerance) {
  *tolerance = 0.125f;
  return 0;
}

int readMissing(float*) { return 13000088; }

TEST_F(GeomEvalFronts, ToleranceFallsBackWhenItCannotBeRead) {
  float tol = -1.0f;
  // No layer reads the model.
  EXPECT_EQ(SgmGetGeoTol(0, &tol), GEOM_EVAL_STS_UNRESOLVED);
  EXPECT_EQ(tol, -1.0f);
  EXPECT_EQ(SgmGeoTolOrFallback(), 0.005f);
  // The bit pattern of the fallback as a single-precision real.
  const float fallback = SGM_GEO_TOL_FALLBACK;
  int32_t bits;
  std::memcpy(&bits, &fallback, 4);
  EXPECT_EQ(bits, 0x3BA3D70A);

  GeomEvalRefHooks hooks;
  hooks.geoTolerance = readMissing;
  GeomEvalSetRefHooks(hooks);
  const int report = 0;
  EXPECT_EQ(APP_DB_GET_GEO_TOL(&report, &tol), 13000088);
  EXPECT_EQ(tol, -1.0f);
  EXPECT_EQ(SgmGeoTolOrFallback(), 0.005f);

  hooks.geoTolerance = readEighth;
  GeomEvalSetRefHooks(hooks);
  EXPECT_EQ(APP_DB_GET_GEO_TOL(&report, &tol), 0);
  EXPECT_EQ(tol, 0.125f);
  EXPECT_EQ(SgmGeoTolOrFallback(), 0.125f);
}

// A bundle (form 117) of `members` straight member curves over one span:
// member k runs from (k, 0, 0) to (k, 1, 0).
std::vector<int32_t> bundleBlob(int members) {
  std::vector<int32_t> w(21, 0);
  w[0] = SGM_CURVE_FORM_BUNDLE;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = frontWord(0.0f), w[19] = frontWord(1.0f);
  const std::vector<int32_t> head = {1, members, frontWord(0.0f), frontWord(1.0f)};
  w.insert(w.end(), head.begin(), head.end());
  for (int k = 0; k < members; ++k) {
    const float x = static_cast<float>(k);
    // x: P0, P1, T0, T1; then y; then z.
    const float seg[12] = {x, x, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
    for (float f : seg) w.push_back(frontWord(f));
  }
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

TEST_F(GeomEvalFronts, CurveFrontCopiesEveryMemberBlockAskedFor) {
  const std::vector<int32_t> bundle = bundleBlob(3);
  struct Case {
    int order, blocks;
  } cases[] = {{2, 1}, {12, 2}, {22, 3}, {92, 3}};
  for (const Case& c : cases) {
    std::vector<float> r(12 * 4, -7.0f);
    int st = -1;
    SgmCurveEvaluate(bundle.data(), 0.25f, c.order, r.data(), &st);
    ASSERT_EQ(st, 0) << c.order;
    for (int k = 0; k < 4; ++k) {
      const float* b = r.data() + 12 * k;
      if (k < c.blocks) {
        const float want[9] = {static_cast<float>(k), 0.25f, 0, 0, 1, 0, 0, 0, 0};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(b[i], want[i]) << c.order << " block " << k << " value " << i;
      } else {
        EXPECT_EQ(b[0], -7.0f) << c.order << " block " << k;
      }
      // The third derivative was not asked for.
      for (int i = 9; i < 12; ++i) EXPECT_EQ(b[i], -7.0f) << c.order << " block " << k;
    }
  }
}

const std::vector<int32_t>* frontBundleTarget = nullptr;
int frontBaseCurve(const int32_t* blob, const int32_t** base) {
  *base = blob[0] == GEOM_EVAL_CURVE_FORM_REFERENCE ? frontBundleTarget->data() : blob;
  return 0;
}

TEST_F(GeomEvalFronts, CurveFrontHoldsABundleReachedThroughAReference) {
  const std::vector<int32_t> bundle = bundleBlob(5);
  frontBundleTarget = &bundle;
  GeomEvalRefHooks hooks;
  hooks.baseCurve = frontBaseCurve;
  GeomEvalSetRefHooks(hooks);
  std::vector<int32_t> ref(21, 0);
  ref[0] = GEOM_EVAL_CURVE_FORM_REFERENCE;
  ref[5] = SGM_CURVE_HEADER_LENGTH;
  ref[18] = frontWord(0.0f), ref[19] = frontWord(1.0f);
  ref.push_back(9);
  ref.push_back(9);
  ref[1] = static_cast<int32_t>(ref.size());
  // The dispatcher writes four member blocks; the front copies the one its
  // own blob (no bundle) stands for.
  std::vector<float> r(24, -7.0f);
  int st = -1;
  SgmCurveEvaluate(ref.data(), 0.5f, 31, r.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(r[1], 0.5f);
  EXPECT_EQ(r[4], 1.0f);
  EXPECT_EQ(r[12], -7.0f);
}

TEST_F(GeomEvalFronts, ByReferenceCurveEntryForwards) {
  const std::vector<int32_t> bundle = bundleBlob(2);
  double r[12] = {};
  const double t = 0.75;
  const int order = 1;
  int st = -1;
  EXPECT_EQ(CRVEVL_DBL(bundle.data(), &t, &order, r, &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r[1], 0.75);
  EXPECT_EQ(r[4], 1.0);
  std::vector<int32_t> bad = bundle;
  bad[0] = 99;
  EXPECT_EQ(CRVEVL_DBL(bad.data(), &t, &order, r, &st), 0);
  EXPECT_EQ(st, 1);
}

TEST_F(GeomEvalFronts, CurveFrontWritesNothingOnFailure) {
  for (int form : {100, 122, 115}) {
    std::vector<int32_t> blob = bundleBlob(1);
    blob[0] = form;
    float r[12];
    for (float& x : r) x = -7.0f;
    int st = 0;
    SgmCurveEvaluate(blob.data(), 0.5f, 1, r, &st);
    EXPECT_EQ(st, 1) << form;
    for (float x : r) EXPECT_EQ(x, -7.0f) << form;
  }
}

// The scaled block (form 2003) with extents 2, 3, 4.
std::vector<int32_t> blockBlob(int32_t form = SGM_SOLID_FORM_BLOCK) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  const float ranges[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) b[18 + i] = frontWord(ranges[i]);
  for (float f : {2.0f, 3.0f, 4.0f}) b.push_back(frontWord(f));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST_F(GeomEvalFronts, SolidFrontWritesTheVectorsOfTheOrder) {
  const std::vector<int32_t> block = blockBlob();
  struct Case {
    int order, vectors;
  } cases[] = {{-1, 0}, {0, 1}, {1, 4}, {2, 7}, {3, 10}, {4, 11}, {7, 11}};
  for (const Case& c : cases) {
    float r[33];
    for (float& x : r) x = -7.0f;
    int st = -1;
    SgmSolidEvaluate(block.data(), 0.25f, 0.5f, 0.75f, c.order, r, &st);
    ASSERT_EQ(st, 0) << c.order;
    for (int i = 0; i < 33; ++i) {
      if (i >= 3 * c.vectors) {
        EXPECT_EQ(r[i], -7.0f) << c.order << " value " << i;
        continue;
      }
      // Point (0.5, 1.5, 3); derivatives along the axes; the rest zero.
      const float want[12] = {0.5f, 1.5f, 3.0f, 2, 0, 0, 0, 3, 0, 0, 0, 4};
      EXPECT_EQ(r[i], i < 12 ? want[i] : 0.0f) << c.order << " value " << i;
    }
  }
  // The by-reference entry forwards and returns 0.
  float r[3] = {};
  const float u = 1.0f, v = 1.0f, w = 1.0f;
  const int order = 0;
  int st = -1;
  EXPECT_EQ(SGM_SOLID_EVALUATE(block.data(), &u, &v, &w, &order, r, &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(r[2], 4.0f);
}

TEST_F(GeomEvalFronts, SolidFrontWritesNothingOnFailure) {
  for (int form : {2000, 2010, 2019, 2021}) {
    const std::vector<int32_t> blob = blockBlob(form);
    float r[33];
    for (float& x : r) x = -7.0f;
    int st = 0;
    SgmSolidEvaluate(blob.data(), 0.5f, 0.5f, 0.5f, 4, r, &st);
    EXPECT_EQ(st, 1) << form;
    for (float x : r) EXPECT_EQ(x, -7.0f) << form;
  }
}

// A curve held by the solid modeller: the table's entry gets the data, t,
// the blob, the order and the mapped parameter; its result goes through
// the chain rule and the placement, and a failure is status 1 at once.
double modellerSeen[2];
int modellerCurve(const int32_t* data, double t, const int32_t*, int order, double mapped, double* result) {
  modellerSeen[0] = t, modellerSeen[1] = mapped;
  if (data[0] != 5) return 38000123;
  // The line (T, 2T, 0) with its derivative.
  const double r[12] = {mapped, 2 * mapped, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(result, r, sizeof(double) * 3 * (order % 10 + 1));
  return 0;
}

TEST_F(GeomEvalFronts, ModellerCurvesGoThroughTheTable) {
  std::vector<int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_MODELLER;
  blob[3] = 1;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  // Rotation (x, y, z) -> (-y, x, z), translation (1, 0, 0); range 2 to 4
  // run backwards.
  const float place[12] = {0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) blob[6 + i] = frontWord(place[i]);
  blob[4] = 1;
  blob[18] = frontWord(2.0f), blob[19] = frontWord(4.0f);
  blob.push_back(5);
  blob[1] = static_cast<int32_t>(blob.size());
  double r[12] = {};
  int st = -1;
  CrvevlDbl(blob.data(), 0.25, 1, r, &st);
  EXPECT_EQ(st, 1);  // no layer holds modeller curves

  GeomEvalRefHooks hooks;
  hooks.modellerCurve = modellerCurve;
  GeomEvalSetRefHooks(hooks);
  CrvevlDbl(blob.data(), 0.25, 1, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(modellerSeen[0], 0.25);
  EXPECT_EQ(modellerSeen[1], 3.5);
  // Point (3.5, 7, 0) turned and moved; derivative (1, 2, 0) times -2, turned.
  const double want[6] = {-6.0, 3.5, 0.0, 4.0, -2.0, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[i], want[i]) << i;
  blob[21] = 6;
  for (double& x : r) x = -7.0;
  CrvevlDbl(blob.data(), 0.25, 1, r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r[0], -7.0);
}

}  // namespace
}  // namespace evalfronts_test
