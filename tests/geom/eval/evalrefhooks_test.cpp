// References followed by the evaluators through the lookup table: an empty
// table leaves a reference unresolved (status 1, nothing written), a filled
// one evaluates the blob it names.
#include "geom/eval/evalrefhooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"

namespace {

int32_t refWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A curve blob of the form with the form data after the 21-word header.
std::vector<int32_t> refCurve(int32_t form, std::vector<int32_t> data) {
  std::vector<int32_t> w(21, 0);
  w[0] = form;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = refWord(0.0f), w[19] = refWord(1.0f);
  w.insert(w.end(), data.begin(), data.end());
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

const std::vector<int32_t>& refLine() {
  static const std::vector<int32_t> line =
      refCurve(SGM_CURVE_FORM_LINE, {refWord(1), refWord(2), refWord(3), refWord(3), refWord(2), refWord(1)});
  return line;
}

int refBaseCurve(const int32_t* blob, const int32_t** base) {
  *base = blob[0] == GEOM_EVAL_CURVE_FORM_REFERENCE ? refLine().data() : blob;
  return 0;
}

class GeomEvalRefs : public ::testing::Test {
 protected:
  void TearDown() override { GeomEvalSetRefHooks(GeomEvalRefHooks{}); }
};

TEST_F(GeomEvalRefs, EmptyTableLeavesReferencesUnresolved) {
  GeomEvalSetRefHooks(GeomEvalRefHooks{});
  const std::vector<int32_t> ref = refCurve(GEOM_EVAL_CURVE_FORM_REFERENCE, {0, 7});
  double r[12] = {-5, -5, -5};
  int st = 0;
  CrvevlDbl(ref.data(), 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(r[0], -5.0);
  const int32_t* s = nullptr;
  EXPECT_EQ(GeomEvalSurfaceById(3, &s), GEOM_EVAL_STS_UNRESOLVED);
  // A blob that is no reference is its own base.
  const int32_t* base = nullptr;
  EXPECT_EQ(GeomEvalBaseCurve(refLine().data(), &base), 0);
  EXPECT_EQ(base, refLine().data());
  std::vector<int32_t> surf(28, 0);
  surf[0] = GEOM_EVAL_SURFACE_FORM_REFERENCE;
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  SrfevlDbl(surf.data(), 0.5, 0.5, 1, w, &st);
  EXPECT_EQ(st, 1);
}

TEST_F(GeomEvalRefs, FilledTableEvaluatesTheNamedCurve) {
  GeomEvalRefHooks hooks;
  hooks.baseCurve = refBaseCurve;
  GeomEvalSetRefHooks(hooks);
  const std::vector<int32_t> ref = refCurve(GEOM_EVAL_CURVE_FORM_REFERENCE, {0, 7});
  double r[12] = {};
  int st = 1;
  CrvevlDbl(ref.data(), 0.25, 1, r, &st);
  ASSERT_EQ(st, 0);
  // (1, 2, 3) + 0.25 ((3, 2, 1) - (1, 2, 3)) and the chord as derivative.
  const double want[6] = {1.5, 2.0, 2.5, 2.0, 0.0, -2.0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[i], want[i]) << i;
}

}  // namespace
