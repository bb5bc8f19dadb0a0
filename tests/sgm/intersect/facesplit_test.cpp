// Faces split by curves: the plane z = 0 over [0, 4]^2 kept on
// [0.4, 3.6]^2 (four boundary members) cut by a line from side to side, by
// a line across a corner, and by a circle inside it. The pieces' areas sum
// to the face's and match the hand-worked shapes; refused inputs leave the
// face as it was.
#include "sgm/intersect/facesplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/uvchain.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/sgmsurface.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace {

class FaceSplit : public ixtest::NearestHookTest {};

std::vector<int32_t> fsFace() {
  return ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}}, true);
}

// Area of a piece on the plane: by its loops (16 units per unit parameter
// area) when trimmed, else the surface's own; outer loops must run
// counter-clockwise, holes clockwise, and every loop close.
double fsPieceArea(const int32_t* at, const char* what) {
  if (at[0] != 1002) return SgmBlobSurfaceArea(at);
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(at);
  double sum = 0;
  for (size_t k = 0; k < loops.areas.size(); ++k) {
    if (k == 0)
      EXPECT_GT(loops.areas[k], 0.0) << what;
    else
      EXPECT_LT(loops.areas[k], 0.0) << what;
    EXPECT_LT(loops.gaps[k], 1e-4) << what << " loop " << k;
    sum += loops.areas[k];
  }
  return 16 * sum;
}

struct FsOut {
  int status = -1;
  double a = 0, b = 0;
  int formA = 0, formB = 0;
};

FsOut fsSplit(std::vector<int32_t> face, std::vector<int32_t> curve, const char* what) {
  FsOut o;
  const std::vector<int32_t> before = face;
  const float tol = 0.005f;
  std::vector<int32_t> out(SplitFaceOutWords(face.data(), curve.data(), &tol), 0);
  SPLIT_FACE_BY_CURVE(face.data(), curve.data(), &tol, out.data(), &o.status);
  EXPECT_EQ(face, before) << what;
  if (o.status != 0) return o;
  o.formA = out[0];
  o.a = fsPieceArea(out.data(), what);
  o.formB = out[out[1]];
  o.b = fsPieceArea(out.data() + out[1], what);
  return o;
}

std::vector<int32_t> fsCircle(double cx, double cy, double r) {
  const double place[12] = {1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(0.0), geomtest::word(2 * M_PI)},
                             0.0, 1.0, 0, place);
}

}  // namespace

TEST_F(FaceSplit, CutsOfASquareFace) {
  const double whole = 3.2 * 3.2;
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    double small;  // the smaller piece's area
    double tol;
  };
  const Case cases[] = {
      {"left to right", ixtest::line(0.2, 1.6, 0, 3.8, 1.6, 0), 3.2 * 1.2, 2e-3},
      // Meets x = 0.4 at y = 2.6 + 1.2 / 7 and y = 3.6 at x = 0.2 + 1.4 5 / 6.
      {"left to top across a corner", ixtest::line(0.2, 2.6, 0, 1.6, 3.8, 0),
       0.5 * (0.2 + 1.4 * 5 / 6 - 0.4) * (3.6 - 2.6 - 1.2 / 7), 2e-3},
      {"circle inside", fsCircle(2.0, 2.0, 0.9), M_PI * 0.81, 2 * M_PI * 0.9 * 0.01},
      // A composite of two lines through (2, 2.4), meeting x = 0.4 and x =
      // 3.6 at y = 1.6 + 0.2 4 / 9: the piece above it is 3.2 x 3.2 less
      // 1.6 (1.2 + 0.8 / 9 + 2).
      {"left to right by a composite of two lines",
       tktest::composite({tktest::line(0.2, 1.6, 0, 2.0, 2.4, 0), tktest::line(2.0, 2.4, 0, 3.8, 1.6, 0)}),
       3.2 * 3.2 - 1.6 * (1.2 + 0.8 / 9 + 2.0), 2e-3},
  };
  for (const Case& c : cases) {
    const FsOut o = fsSplit(fsFace(), c.curve, c.what);
    ASSERT_EQ(o.status, 0) << c.what;
    EXPECT_NEAR(o.a + o.b, whole, 1e-4 * whole) << c.what;
    EXPECT_NEAR(std::min(o.a, o.b), c.small, c.tol) << c.what;
  }
}

TEST_F(FaceSplit, RefusedInput) {
  EXPECT_EQ(
      fsSplit(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), ixtest::line(0, 2, 0, 4, 2, 0), "plane").status, 1);
  EXPECT_EQ(fsSplit(fsFace(), ixtest::line(0.4, 0.4, 0, 3.6, 0.4, 0), "along the bottom").status, 1);
  EXPECT_EQ(fsSplit(fsFace(), ixtest::line(0.2, 2, 0, 2, 2, 0), "ends inside").status, 1);
  // The by-value entry refuses the same way.
  std::vector<int32_t> face = fsFace(), line = ixtest::line(0.4, 0.4, 0, 3.6, 0.4, 0);
  const float lineTol = 0.005f;
  std::vector<int32_t> out(SplitFaceOutWords(face.data(), line.data(), &lineTol), 0);
  int status = -1;
  SplitFaceByCurveShim(face.data(), line.data(), 0.005f, out.data(), &status);
  EXPECT_EQ(status, 1);
}

// A zigzag polyline of 1,300 to 1,400 sides from the left side to the
// right over a face with a hole below it: its image needs more segments
// than the least room, and the two pieces are the polygons below (less the
// hole) and above it (areas by the trapezoid sum).
TEST_F(FaceSplit, AZigzagOfMoreSidesThanTheLeastRoom) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    std::mt19937 g(seed);
    const int n = std::uniform_int_distribution<int>(1301, 1401)(g);
    std::uniform_real_distribution<double> swing(0.05, 0.15);
    std::vector<double> xs, ys;
    std::vector<int32_t> data = {3, n};
    for (int i = 0; i < n; ++i) data.push_back(geomtest::word(static_cast<double>(i) / (n - 1)));
    for (int i = 0; i < n; ++i) {
      // The ends lie on the kept square's left and right sides.
      const double x = static_cast<float>(0.4 + 3.2 * i / (n - 1));
      const double y = static_cast<float>(i == 0 || i == n - 1 ? 2.0 : 2.0 + (i % 2 ? 1 : -1) * swing(g));
      xs.push_back(x), ys.push_back(y);
      geomtest::append(data, {x, y, 0.0});
    }
    const std::vector<int32_t> zigzag = geomtest::curveBlob(SGM_CURVE_FORM_POLYLINE, data);
    double below = 0.0;
    for (int i = 0; i + 1 < n; ++i) below += 0.5 * (xs[i + 1] - xs[i]) * (ys[i] + ys[i + 1] - 0.8);
    // A hole of 0.4 x 0.4 under the zigzag makes both pieces trimmed faces.
    const std::vector<int32_t> face = ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4),
                                                      {{0.1f, 0.9f, 0.1f, 0.9f}, {0.15f, 0.25f, 0.15f, 0.25f}}, true);
    const FsOut o = fsSplit(face, zigzag, "zigzag");
    ASSERT_EQ(o.status, 0) << "seed " << seed;
    EXPECT_EQ(o.formA, 1002);
    EXPECT_EQ(o.formB, 1002);
    EXPECT_NEAR(o.a + o.b, 3.2 * 3.2 - 0.16, 1e-4) << "seed " << seed;
    EXPECT_NEAR(std::min(o.a, o.b), below - 0.16, 1e-4) << "seed " << seed;
  }
}
