// A surface split by a curve: a plane square cut by a straight line, by an
// arc whose ends lie on one side, and by a closed circle inside it. The
// pieces' areas sum to the whole (exactly by their loops, and by the
// integrated areas), match the closed forms, and each piece's loops are
// closed and oriented (outer counter-clockwise, holes clockwise).
#include "sgm/intersect/surfacesplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/trimloops.h"
#include "geom/math/uvchain.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"

namespace {

class SurfaceSplit : public ixtest::NearestHookTest {};

struct SsFace {
  std::vector<int32_t> blob;
  bool trimmed = false;
  std::vector<double> loopAreas;  // signed, in the base's unit parameters
  std::vector<double> loopGaps;   // largest gap between consecutive segments
};

SsFace ssFace(const int32_t* at) {
  SsFace f;
  f.blob.assign(at, at + at[1]);
  f.trimmed = at[0] == 1002;
  if (!f.trimmed) return f;
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(at);
  f.loopAreas = loops.areas;
  f.loopGaps = loops.gaps;
  return f;
}

// Area of a face on the plane over [0, 4]^2: by its loops when trimmed
// (the plane maps unit parameter area onto 16), else the surface's.
double ssExactArea(const SsFace& f) {
  if (!f.trimmed) return SgmBlobSurfaceArea(f.blob.data());
  return 16 * std::accumulate(f.loopAreas.begin(), f.loopAreas.end(), 0.0);
}

double ssIntegratedArea(const SsFace& f) {
  if (!f.trimmed) return SgmBlobSurfaceArea(f.blob.data());
  std::vector<float> work(SGM_TRIM_INTEG_WORK);
  float sums[1] = {0};
  const int one = 1;
  int status = -1;
  SRF_INTEG_SPANS(f.blob.data(), SRF_INTEGRAND_AREA, &one, work.data(), sums, &status);
  EXPECT_EQ(status, 0);
  return sums[0];
}

struct SsSplit {
  int status = -1;
  SsFace a, b;
};

SsSplit ssSplit(const std::vector<int32_t>& surface, const std::vector<int32_t>& curve) {
  SsSplit r;
  std::vector<int32_t> out(SplitSurfaceOutWords(surface.data()), 0);
  const float tol = 0.005f;
  SPLIT_SURFACE_BY_CURVE(surface.data(), curve.data(), &tol, out.data(), &r.status);
  if (r.status != 0) return r;
  r.a = ssFace(out.data());
  r.b = ssFace(out.data() + out[1]);
  return r;
}

std::vector<int32_t> ssArc(double cx, double cy, double r, double a0, double a1) {
  const double place[12] = {1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(a0), geomtest::word(a1)},
                             0.0, 1.0, 0, place);
}

void ssExpectLoops(const SsFace& f, const char* what) {
  for (size_t k = 0; k < f.loopAreas.size(); ++k) {
    EXPECT_LT(f.loopGaps[k], 1e-4) << what << " loop " << k;
    if (k == 0)
      EXPECT_GT(f.loopAreas[k], 0.0) << what << " outer loop";
    else
      EXPECT_LT(f.loopAreas[k], 0.0) << what << " hole " << k;
  }
}

}  // namespace

TEST_F(SurfaceSplit, ClosedCurveInsideSplitsAreaExactly) {
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  const double whole = SgmBlobSurfaceArea(plane.data());
  ASSERT_NEAR(whole, 16.0, 1e-5);
  struct Case {
    double cx, cy, r;
  };
  for (const Case& c : {Case{2, 2, 1}, Case{1.2, 2.9, 0.6}, Case{2.5, 1.5, 1.3}}) {
    const SsSplit s = ssSplit(plane, ssArc(c.cx, c.cy, c.r, 0, 2 * M_PI));
    ASSERT_EQ(s.status, 0) << c.r;
    ASSERT_TRUE(s.a.trimmed);
    ASSERT_EQ(s.a.loopAreas.size(), 2u);
    ASSERT_TRUE(s.b.trimmed);
    ASSERT_EQ(s.b.loopAreas.size(), 1u);
    ssExpectLoops(s.a, "holed");
    ssExpectLoops(s.b, "inside");
    const double holed = ssExactArea(s.a), inside = ssExactArea(s.b);
    EXPECT_NEAR(holed + inside, whole, 1e-6 * whole) << c.r;
    EXPECT_NEAR(inside, M_PI * c.r * c.r, 2 * M_PI * c.r * 0.01) << c.r;
    // Strip quadrature loses a little where the circle turns across the strips.
    EXPECT_NEAR(ssIntegratedArea(s.a) + ssIntegratedArea(s.b), whole, 2e-3 * whole) << c.r;
  }
}

TEST_F(SurfaceSplit, CurvesFromSideToSide) {
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    double first, second;  // areas of the clockwise and counter-clockwise faces
  };
  const Case cases[] = {
      {"side 1 to side 3", ixtest::line(0, 1.5, 0, 4, 1.5, 0), 6.0, 10.0},
      {"side 4 to side 2, slanted", ixtest::line(1, 0, 0, 3, 4, 0), 8.0, 8.0},
      // A half circle standing on side 4, run from x = 3 to x = 1.
      {"both ends on side 4", ssArc(2, 0, 1, 0, M_PI), 16 - M_PI / 2, M_PI / 2},
  };
  for (const Case& c : cases) {
    const SsSplit s = ssSplit(plane, c.curve);
    ASSERT_EQ(s.status, 0) << c.what;
    ssExpectLoops(s.a, c.what);
    ssExpectLoops(s.b, c.what);
    const double a = ssExactArea(s.a), b = ssExactArea(s.b);
    EXPECT_NEAR(a + b, 16.0, 1e-5 * 16) << c.what;
    EXPECT_NEAR(a, c.first, 0.02) << c.what;
    EXPECT_NEAR(b, c.second, 0.02) << c.what;
  }
}

TEST_F(SurfaceSplit, RefusedInput) {
  const std::vector<int32_t> plane = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  EXPECT_EQ(ssSplit(ixtest::floorFace(), ixtest::line(0, 1, 0, 4, 1, 0)).status, 1);
  // Ends inside the surface.
  EXPECT_EQ(ssSplit(plane, ixtest::line(0, 1, 0, 2, 1, 0)).status, 1);
}
