// A trimmed face split by a closed curve inside it: a face of one loop and
// a face with a hole on each side of the curve. The two pieces' areas sum
// to the face's exactly (by their loops on the plane), the inside matches
// pi r^2, every loop closes, outer loops run counter-clockwise and holes
// clockwise, and each old hole lands in the piece that holds it.
#include "sgm/intersect/trimsplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/uvchain.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/sgmsurface.h"

namespace {

class TrimmedSplit : public ixtest::NearestHookTest {};

struct TspFace {
  int form = 0;
  std::vector<double> areas;  // signed loop areas in the base's unit parameters
  std::vector<double> gaps;
  std::vector<double> firstU;  // u of each loop's first point
};

TspFace tspFace(const int32_t* at) {
  TspFace f;
  f.form = at[0];
  if (f.form != 1002) return f;
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(at);
  f.areas = loops.areas;
  f.gaps = loops.gaps;
  for (int first : loops.first) f.firstU.push_back(loops.segs[12 * static_cast<size_t>(first)]);
  return f;
}

double tspArea(const TspFace& f) { return 16 * std::accumulate(f.areas.begin(), f.areas.end(), 0.0); }

void tspExpectLoops(const TspFace& f, const char* what) {
  ASSERT_EQ(f.form, 1002) << what;
  for (size_t k = 0; k < f.areas.size(); ++k) {
    EXPECT_LT(f.gaps[k], 1e-4) << what << " loop " << k;
    if (k == 0)
      EXPECT_GT(f.areas[k], 0.0) << what;
    else
      EXPECT_LT(f.areas[k], 0.0) << what << " hole " << k;
  }
}

std::vector<int32_t> tspCircle(double cx, double cy, double r) {
  const double place[12] = {1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(0.0), geomtest::word(2 * M_PI)},
                             0.0, 1.0, 0, place);
}

struct TspRun {
  int status = -1;
  TspFace a, b;
};

TspRun tspSplit(std::vector<int32_t> face, const std::vector<int32_t>& curve) {
  TspRun r;
  std::vector<int32_t> out(SplitTrimmedSurfaceOutWords(face.data()), 0);
  SPLIT_TRIMMED_SURFACE_BY_CURVE(face.data(), curve.data(), out.data(), &r.status);
  if (r.status != 0) return r;
  r.a = tspFace(out.data());
  r.b = tspFace(out.data() + out[1]);
  return r;
}

}  // namespace

TEST_F(TrimmedSplit, OneLoopFaceByACircle) {
  const std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}});
  const double whole = tspArea(tspFace(face.data()));
  ASSERT_NEAR(whole, 3.2 * 3.2, 1e-5);
  for (double r : {0.5, 0.8, 1.4}) {
    const TspRun s = tspSplit(face, tspCircle(2.0, 2.1, r));
    ASSERT_EQ(s.status, 0) << r;
    tspExpectLoops(s.a, "holed");
    tspExpectLoops(s.b, "inside");
    EXPECT_EQ(s.a.areas.size(), 2u);
    EXPECT_EQ(s.b.areas.size(), 1u);
    EXPECT_NEAR(tspArea(s.a) + tspArea(s.b), whole, 1e-6 * whole) << r;
    EXPECT_NEAR(tspArea(s.b), M_PI * r * r, 2 * M_PI * r * 0.01) << r;
  }
}

TEST_F(TrimmedSplit, HolesGoToThePieceThatHoldsThem) {
  // Kept [0.2, 3.8]^2 less a hole at the centre (inside the circle) and
  // one near a corner (outside it).
  const std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4),
                      {{0.05f, 0.95f, 0.05f, 0.95f}, {0.45f, 0.55f, 0.45f, 0.55f}, {0.8f, 0.9f, 0.8f, 0.9f}});
  const double whole = tspArea(tspFace(face.data()));
  ASSERT_NEAR(whole, 16 * (0.81 - 0.01 - 0.01), 1e-5);
  const TspRun s = tspSplit(face, tspCircle(2.0, 2.0, 1.0));
  ASSERT_EQ(s.status, 0);
  tspExpectLoops(s.a, "outside piece");
  tspExpectLoops(s.b, "inside piece");
  // The outside piece: its old outer loop, the circle and the corner hole.
  ASSERT_EQ(s.a.areas.size(), 3u);
  EXPECT_NEAR(s.a.areas[0], 0.81, 1e-6);
  EXPECT_NEAR(s.a.areas[2], -0.01, 1e-6);
  EXPECT_NEAR(s.a.firstU[2], 0.8, 1e-6);
  // The inside piece: the disc with the centre hole.
  ASSERT_EQ(s.b.areas.size(), 2u);
  EXPECT_NEAR(s.b.areas[1], -0.01, 1e-6);
  EXPECT_NEAR(tspArea(s.a) + tspArea(s.b), whole, 1e-6 * whole);
  EXPECT_NEAR(tspArea(s.b), M_PI - 0.16, 2 * M_PI * 0.01);
}

TEST_F(TrimmedSplit, RefusedInput) {
  std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  std::vector<int32_t> out(SplitTrimmedSurfaceOutWords(plane.data()), 0);
  int status = -1;
  SPLIT_TRIMMED_SURFACE_BY_CURVE(plane.data(), tspCircle(2, 2, 1).data(), out.data(), &status);
  EXPECT_EQ(status, 1);
  // A circle leaving the face.
  const std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}});
  EXPECT_EQ(tspSplit(face, tspCircle(2, 2, 1.9)).status, 1);
}
