// Curves projected into the parameter square of a cylinder and a sphere,
// against the modelling library's point projection onto the same surfaces:
// every curve point's library parameters lie on the fitted chain, across
// the seam too, and the chain's pieces meet there.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <gp_Ax3.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmcurveproject.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_curveproject_occt_test {

using namespace tktest;

constexpr double kLat = 1.2;  // the sphere's latitude range is [-1.2, 1.2]

class SgmCurveProjectOcct : public ::testing::Test {
 protected:
  void SetUp() override {
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &h, u, v, r);
    };
    GeomBuildSetHooks(hooks);
  }
  void TearDown() override { GeomBuildSetHooks(GeomBuildHooks{}); }
};

std::vector<int32_t> sphere(double r) {
  std::vector<int32_t> b = geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(r)}, 2 * kPi, kLat);
  b[20] = word(-kLat);
  b[GEOM_SURFACE_CLOSED_U] = 1;
  return b;
}

// (u, v) of the chain at dense points: 64 per segment, each segment's
// points apart from the next segment's.
std::vector<std::array<double, 2>> chainPoints(const std::vector<float>& seg, int count) {
  std::vector<std::array<double, 2>> out;
  for (int k = 0; k < count; ++k) {
    const float* M = &seg[12 * k];
    for (int i = 0; i <= 64; ++i) {
      const double t = i / 64.0, t2 = t * t, t3 = t2 * t;
      const double h[4] = {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
      double u = 0, v = 0;
      for (int j = 0; j < 4; ++j) u += M[j] * h[j], v += M[4 + j] * h[j];
      out.push_back({u, v});
    }
    out.push_back({1e30, 1e30});  // no chord to the next segment
  }
  return out;
}

// Distance in the parameter square from (u, v) to the polygon of the chain
// points, u also taken one turn either way when closed.
double nearestOnChain(const std::vector<std::array<double, 2>>& chain, double u, double v, bool closedU) {
  double best = 1e30;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const auto& a = chain[i];
    const auto& b = chain[i + 1];
    if (a[0] > 1e29 || b[0] > 1e29) continue;
    for (double shift : {0.0, 1.0, -1.0}) {
      if (shift != 0.0 && !closedU) continue;
      const double px = u + shift - a[0], py = v - a[1], dx = b[0] - a[0], dy = b[1] - a[1];
      const double l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(px - t * dx, py - t * dy));
    }
  }
  return best;
}

struct Projected {
  std::vector<float> segments;
  int count = 0;
};
Projected project(std::vector<int32_t> curve, std::vector<int32_t>& surface) {
  Projected p;
  p.segments.assign(12 * 420, 0.0f);
  std::vector<float> work(10000);
  const int cu = surface[GEOM_SURFACE_CLOSED_U], cv = surface[GEOM_SURFACE_CLOSED_V], pole = 0;
  const int flags[2] = {0, 0};
  CURVE_PROJECT_ONTO_SURFACE(curve.data(), surface.data(), &cu, &cv, &pole, flags, work.data(), &p.count,
                             p.segments.data());
  return p;
}

TEST_F(SgmCurveProjectOcct, CurvesOnACylinderAgreeWithTheLibrarysProjection) {
  const double R = 2, H = 3;
  std::vector<int32_t> cyl = cylinder(R, H);
  Handle(Geom_CylindricalSurface) occ = new Geom_CylindricalSurface(gp_Ax3(gp::Origin(), gp::DZ()), R);
  const double bent[4][3] = {{2.01, 0.2, 0.5}, {1.5, 1.5, 1.0}, {0.3, 2.1, 2.0}, {-1.0, 1.8, 2.5}};
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    bool crossesSeam;
  };
  std::vector<Case> cases = {
      {"helix half turn from the seam", helix(R, H, 0.5), true},
      {"circle at height 1.5 from angle 0.5", arc(R, 0.5, 0.5 + 2 * kPi, 0, 0, 1.5), true},
      {"cubic just off the surface", bezier(bent), false},
      {"arc across the seam", arc(R, -1.0, 1.0, 0, 0, 2.2), true},
  };
  for (Case& c : cases) {
    const Projected p = project(c.curve, cyl);
    ASSERT_GT(p.count, 0) << c.what;
    const auto chain = chainPoints(p.segments, p.count);
    double worst = 0;
    for (int i = 0; i <= 50; ++i) {
      double r[12];
      int st = 0;
      CrvevlDbl(c.curve.data(), i / 50.0, 0, r, &st);
      GeomAPI_ProjectPointOnSurf proj(gp_Pnt(r[0], r[1], r[2]), occ);
      ASSERT_GT(proj.NbPoints(), 0) << c.what;
      double U = 0, V = 0;
      proj.LowerDistanceParameters(U, V);
      U = std::fmod(U, 2 * kPi);
      if (U < 0) U += 2 * kPi;
      worst = std::max(worst, nearestOnChain(chain, U / (2 * kPi), V / H, true));
    }
    EXPECT_LT(worst, 5e-4) << c.what;
    // The chain stays in the square; a seam crossing puts pieces end to end
    // across the seam.
    bool onSeam = false;
    for (const auto& q : chain) {
      if (q[0] > 1e29) continue;
      EXPECT_GE(q[0], -1e-4) << c.what;
      EXPECT_LE(q[0], 1 + 1e-4) << c.what;
      onSeam = onSeam || q[0] < 1e-4 || q[0] > 1 - 1e-4;
    }
    EXPECT_EQ(onSeam, c.crossesSeam) << c.what;
  }
}

TEST_F(SgmCurveProjectOcct, CurvesOnASphereAgreeWithTheLibrarysProjection) {
  const double r = 1.5;
  std::vector<int32_t> sph = sphere(r);
  Handle(Geom_SphericalSurface) occ = new Geom_SphericalSurface(gp_Ax3(gp::Origin(), gp::DZ()), r);
  // A circle of latitude 0.5, and a great circle tilted by 40 degrees about x.
  const double c40 = std::cos(40 * kPi / 180), s40 = std::sin(40 * kPi / 180);
  const double tilt[12] = {1, 0, 0, 0, 0, c40, -s40, 0, 0, s40, c40, 0};
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
  };
  std::vector<Case> cases = {
      {"circle of latitude", arc(r * std::cos(0.5), 0.3, 0.3 + 2 * kPi, 0, 0, r * std::sin(0.5))},
      {"tilted great circle",
       curveBlob(SGM_CURVE_FORM_ARC, {word(0), word(0), word(0), word(r), word(0.2), word(0.2 + 2 * kPi)}, 0, 1, 0,
                 tilt)},
      {"arc of a tilted great circle",
       curveBlob(SGM_CURVE_FORM_ARC, {word(0), word(0), word(0), word(r), word(0.4), word(2.0)}, 0, 1, 0, tilt)},
  };
  for (Case& c : cases) {
    const Projected p = project(c.curve, sph);
    ASSERT_GT(p.count, 0) << c.what;
    const auto chain = chainPoints(p.segments, p.count);
    double worst = 0;
    for (int i = 0; i <= 60; ++i) {
      double q[12];
      int st = 0;
      CrvevlDbl(c.curve.data(), i / 60.0, 0, q, &st);
      GeomAPI_ProjectPointOnSurf proj(gp_Pnt(q[0], q[1], q[2]), occ);
      ASSERT_GT(proj.NbPoints(), 0) << c.what;
      double U = 0, V = 0;
      proj.LowerDistanceParameters(U, V);
      U = std::fmod(U, 2 * kPi);
      if (U < 0) U += 2 * kPi;
      worst = std::max(worst, nearestOnChain(chain, U / (2 * kPi), (V + kLat) / (2 * kLat), true));
    }
    EXPECT_LT(worst, 5e-4) << c.what;
  }
}

TEST_F(SgmCurveProjectOcct, GivenEndsArePinnedAndFarEndsRefused) {
  std::vector<int32_t> cyl = cylinder(2, 3);
  std::vector<int32_t> c = helix(2, 3, 0.25);
  // The ends in the opposite order: the chain starts at the one nearer the
  // curve's first sample.
  const float ends[6] = {0, 2, 3, 2, 0, 0};
  std::vector<float> seg(12 * 420), work(10000);
  const int cu = 1, cv = 0, pole = 0, flags[2] = {0, 0};
  const float tol = 0.005f;
  int samples = 0, count = 0;
  CURVE_PROJECT_ONTO_SURFACE_B(c.data(), cyl.data(), &cu, &cv, &pole, flags, ends, work.data(), &tol, &samples, &count,
                               seg.data());
  ASSERT_GT(count, 0);
  EXPECT_GT(samples, 2);
  EXPECT_NEAR(seg[0], 0.0, 1e-4);
  EXPECT_NEAR(seg[4], 0.0, 1e-4);
  const float* last = &seg[12 * (count - 1)];
  EXPECT_NEAR(last[1], 0.25, 1e-4);
  EXPECT_NEAR(last[5], 1.0, 1e-4);
  // Equal steps asked for.
  samples = 30;
  CURVE_PROJECT_ONTO_SURFACE_B(c.data(), cyl.data(), &cu, &cv, &pole, flags, ends, work.data(), &tol, &samples, &count,
                               seg.data());
  EXPECT_GT(count, 0);
  // Ends farther than the tolerance: nothing.
  const float far[6] = {5, 5, 5, 6, 6, 6};
  samples = 0;
  CURVE_PROJECT_ONTO_SURFACE_B(c.data(), cyl.data(), &cu, &cv, &pole, flags, far, work.data(), &tol, &samples, &count,
                               seg.data());
  EXPECT_EQ(count, 0);
}

}  // namespace h57_curveproject_occt_test
