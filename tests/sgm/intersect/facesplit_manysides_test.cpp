// A face split by a zigzag of more than 1,300 sides with no hole beside
// it: the two pieces are surfaces mapped onto the plane through a side of
// that many segments, and their areas are measured: each the area its
// boundary encloses (a trapezoid sum along its four edges), the two
// together the face's.
#include "sgm/intersect/facesplit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/geomtestblobs.h"

namespace {

class FaceSplitManySides : public ixtest::NearestHookTest {};

// The area the surface's boundary encloses in the plane z = 0: the
// trapezoid sum over points evaluated along its four edges in turn.
double fbBoundaryArea(const int32_t* surface) {
  constexpr int kPerEdge = 20000;
  double sum = 0.0, px = 0.0, py = 0.0;
  bool first = true;
  for (int e = 0; e < 4; ++e)
    for (int k = 0; k <= kPerEdge; ++k) {
      const double x = static_cast<double>(k) / kPerEdge;
      const double u = e == 0 ? x : e == 1 ? 1.0 : e == 2 ? 1.0 - x : 0.0;
      const double v = e == 0 ? 0.0 : e == 1 ? x : e == 2 ? 1.0 : 1.0 - x;
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(surface, u, v, 0, r, &st);
      EXPECT_NE(st, 1);
      if (!first) sum += 0.5 * (r[0] - px) * (r[1] + py);
      first = false, px = r[0], py = r[1];
    }
  return -sum;
}

}  // namespace

TEST_F(FaceSplitManySides, PiecesOfAZigzagSplitAreMeasured) {
  std::mt19937 g(7);
  const int n = std::uniform_int_distribution<int>(1301, 1401)(g);
  std::uniform_real_distribution<double> swing(0.05, 0.15);
  std::vector<int32_t> data = {3, n};
  for (int i = 0; i < n; ++i) data.push_back(geomtest::word(static_cast<double>(i) / (n - 1)));
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<float>(0.4 + 3.2 * i / (n - 1));
    const double y = static_cast<float>(i == 0 || i == n - 1 ? 2.0 : 2.0 + (i % 2 ? 1 : -1) * swing(g));
    geomtest::append(data, {x, y, 0.0});
  }
  std::vector<int32_t> zigzag = geomtest::curveBlob(SGM_CURVE_FORM_POLYLINE, data);
  std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
  const float tol = 0.005f;
  std::vector<int32_t> out(SplitFaceOutWords(face.data(), zigzag.data(), &tol), 0);
  int status = -1;
  SPLIT_FACE_BY_CURVE(face.data(), zigzag.data(), &tol, out.data(), &status);
  ASSERT_EQ(status, 0);
  double sum = 0.0;
  for (const int32_t* piece : {out.data(), out.data() + out[1]}) {
    ASSERT_EQ(piece[0], SGM_SURFACE_FORM_MAPPED);
    const double area = SgmBlobSurfaceArea(piece);
    EXPECT_NEAR(area, fbBoundaryArea(piece), 1e-4);
    sum += area;
  }
  EXPECT_NEAR(sum, 3.2 * 3.2, 1e-4);
}
