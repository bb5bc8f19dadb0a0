// Curves on a surface (form 110): the seam wrap of parameter-plane curves on
// a surface closed in u, and the extrapolation flag of the carried surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::append;
using geomtest::curveBlob;
using geomtest::fl;
using geomtest::planePatch;
using geomtest::word;

// The plane x = 2u, y = 3v, marked closed in u.
std::vector<int32_t> closedPlane() {
  std::vector<int32_t> plane = planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  plane[22] = 1;
  return plane;
}

// A parameter-plane curve (kind 2) over one span: u constant, v from 0.2 to
// 0.8, on the carried surface.
std::vector<int32_t> uvCurve(double u, const std::vector<int32_t>& surface) {
  std::vector<int32_t> d = {2, 14, 1};
  append(d, {0, 1, u, u, 0, 0, 0.2, 0.8, 0.6, 0.6});
  d.insert(d.end(), surface.begin(), surface.end());
  return curveBlob(SGM_CURVE_FORM_ON_SURFACE, d);
}

// The data word of the carried surface's extrapolation flag: header word 24
// of a surface that starts at data word 13.
constexpr size_t kFlagWord = SGM_CURVE_HEADER_LENGTH - 1 + 13 + 24;

}  // namespace

// u beyond 1 by more than 0.0001 on a surface closed in u is wrapped by one
// period; within 0.0001 it is kept; below -0.0001 it is wrapped upwards.
TEST(CurveOnSurface, ParameterCurvesWrapAcrossTheSeamOfAClosedSurface) {
  struct Case {
    double u;
    double x;  // 2 u after the wrap
  };
  for (const Case& c :
       {Case{1.0002, 2 * (fl(1.0002) - 1)}, Case{1.00005, 2 * fl(1.00005)}, Case{-0.0002, 2 * (fl(-0.0002) + 1)},
        Case{-0.00005, 2 * fl(-0.00005)}, Case{0.4, 2 * fl(0.4)}}) {
    std::vector<int32_t> curve = uvCurve(c.u, closedPlane());
    double r[12] = {};
    int st = -1;
    CrvevlDbl(curve.data(), 0.5, 1, r, &st);
    ASSERT_EQ(st, 0) << c.u;
    EXPECT_NEAR(r[0], c.x, 1e-12) << c.u;
    EXPECT_NEAR(r[1], 1.5, 1e-7) << c.u;
    EXPECT_NEAR(r[4], 1.8, 1e-6) << c.u;  // 3 v' = 3 x 0.6
  }
  // On a surface open in u the parameter is not wrapped; the surface, not
  // marked as extrapolated, holds it at its edge.
  std::vector<int32_t> open = closedPlane();
  open[22] = 0;
  std::vector<int32_t> curve = uvCurve(1.0002, open);
  double r[12] = {};
  int st = -1;
  CrvevlDbl(curve.data(), 0.5, 0, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(r[0], 2.0, 1e-12);
}

// Evaluating outside 0 to 1 sets the carried surface's extrapolation flag,
// which later evaluations inside the range leave set.
TEST(CurveOnSurface, EvaluationOutsideTheRangeMarksTheCarriedSurface) {
  std::vector<int32_t> curve = uvCurve(0.4, closedPlane());
  double r[12] = {};
  int st = -1;
  CrvevlDbl(curve.data(), 0.5, 0, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(curve[kFlagWord], 0);
  CrvevlDbl(curve.data(), 1.5, 0, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(curve[kFlagWord], 1);
  // v(1.5) of the Hermite span: 0.2 + 0.6 x 1.5 (its tangents are the chord).
  EXPECT_NEAR(r[1], 3 * (fl(0.2) + fl(0.6) * 1.5), 1e-6);
  CrvevlDbl(curve.data(), 0.25, 0, r, &st);
  EXPECT_EQ(curve[kFlagWord], 1);
  // The iso-parameter kind marks its surface in the same way.
  std::vector<int32_t> iso = {1, 5, 1, word(0.25)};
  const std::vector<int32_t> plane = closedPlane();
  iso.insert(iso.end(), plane.begin(), plane.end());
  std::vector<int32_t> line = curveBlob(SGM_CURVE_FORM_ON_SURFACE, iso);
  CrvevlDbl(line.data(), -0.5, 2, r, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(line[SGM_CURVE_HEADER_LENGTH - 1 + 4 + 24], 1);
  EXPECT_NEAR(r[0], 0.5, 1e-12);
  EXPECT_NEAR(r[1], -1.5, 1e-12);
  EXPECT_NEAR(r[4], 3.0, 1e-12);  // C' = Sv
  EXPECT_NEAR(r[7], 0.0, 1e-12);  // C'' = Svv
}
