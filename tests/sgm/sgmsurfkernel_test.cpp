// The ten entries of the surface minimum-distance kernel: points off a
// freeform sheet along its normal come back to their parameters; on a
// torus patch, points whose foot on the whole torus lies off the patch get
// the patch's nearest point found by dense sampling.
#include "sgm/sgmsurfkernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/memory/mempool.h"

namespace sgmsurfkernel_test {
namespace {

using Run = std::function<void(const double*, const int32_t*, MemWordIndex*, double*, double*, double*)>;

struct Entry {
  const char* name;
  Run run;
  int values;
  bool grid;
};

std::vector<Entry> entries() {
  const double size = 0.01;
  return {
      {"E1", [](auto p, auto b, auto g, auto u, auto v, auto r) { MDPTSF_KERNEL_E1(p, b, g, u, v, r); }, 3, true},
      {"E2", [](auto p, auto b, auto, auto u, auto v, auto r) { MDPTSF_KERNEL_E2(p, b, u, v, r); }, 3, false},
      {"E3", [](auto p, auto b, auto g, auto u, auto v, auto r) { MDPTSF_KERNEL_E3(p, b, g, u, v, r); }, 12, true},
      {"E4", [](auto p, auto b, auto, auto u, auto v, auto r) { MDPTSF_KERNEL_E4(p, b, u, v, r); }, 12, false},
      {"E5", [size](auto p, auto b, auto g, auto u, auto v, auto r) { MDPTSF_KERNEL_E5(p, b, g, u, v, &size, r); }, 3,
       true},
      {"E6", [](auto p, auto b, auto g, auto u, auto v, auto r) { MDPTSF_KERNEL_E6(p, b, g, u, v, r); }, 3, true},
      {"E7", [size](auto p, auto b, auto, auto u, auto v, auto r) { MDPTSF_KERNEL_E7(p, b, u, v, &size, r); }, 3,
       false},
      {"E8", [](auto p, auto b, auto, auto u, auto v, auto r) { MDPTSF_KERNEL_E8(p, b, u, v, r); }, 3, false},
      {"E9", [](auto p, auto b, auto g, auto u, auto v, auto r) { MDPTSF_KERNEL_E9(p, b, g, u, v, r); }, 12, true},
      {"E10", [](auto p, auto b, auto, auto u, auto v, auto r) { MDPTSF_KERNEL_E10(p, b, u, v, r); }, 12, false},
  };
}

// Runs an entry from (u, v); the sample grid is built for the entries
// that take one.
void run(const Entry& e, const std::vector<int32_t>& blob, const double* p, double* u, double* v, double* r) {
  MemWordIndex grid = 0;
  if (e.grid) {
    int status = -7;
    SgmGenSrfPrp(blob.data(), &grid, &status);
    ASSERT_EQ(status, 0);
  }
  e.run(p, blob.data(), &grid, u, v, r);
  if (grid != 0) MEM_FREE_REAL(&grid);
}

TEST(SurfaceKernel, EveryEntryFindsTheFootOnAFreeformSheet) {
  const sgmocct::SplineSurface s =
      sgmocct::splineSurface(4, 3, {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1}, {0, 0, 0, 0.4, 1, 1, 1}, 6, 4, false);
  const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, s.data);
  const double params[][2] = {{0.2, 0.3}, {0.71, 0.64}, {0.45, 0.12}, {0.9, 0.85}};
  for (const Entry& e : entries())
    for (const auto& q : params)
      for (double h : {0.05, -0.08}) {
        double w[SGM_SURFACE_RESULT_DOUBLES];
        int st = 0;
        SrfevlDbl(blob.data(), q[0], q[1], 1, w, &st);
        ASSERT_NE(st, 1);
        const double n = std::sqrt(w[3] * w[3] + w[4] * w[4] + w[5] * w[5]);
        const double p[3] = {w[0] + h * w[3] / n, w[1] + h * w[4] / n, w[2] + h * w[5] / n};
        // From no start, and from a start a little away.
        for (double start : {-1.0, 0.1}) {
          double u = start < 0 ? -1 : std::clamp(q[0] + start, 0.0, 1.0), v = start < 0 ? -1 : q[1], r[12];
          std::fill(r, r + 12, -99.0);
          run(e, blob, p, &u, &v, r);
          // The scaled set accepts parameters within up to 1e-4.
          const bool scaled = e.name[1] <= '4' && e.name[2] == 0;
          const double tol = scaled ? 5e-5 : 1e-5;
          EXPECT_NEAR(u, q[0], tol) << e.name << " " << q[0] << "," << q[1] << " h " << h;
          EXPECT_NEAR(v, q[1], tol) << e.name << " " << q[0] << "," << q[1] << " h " << h;
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c], w[c], tol) << e.name;
          if (e.values == 3) {
            EXPECT_EQ(r[3], -99.0) << e.name;
          } else {
            // The normal through the foot points at the target.
            const double ln = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
            double along = 0;
            for (int c = 0; c < 3; ++c) along += (p[c] - r[c]) * r[3 + c] / ln;
            EXPECT_NEAR(std::fabs(along), std::fabs(h), tol) << e.name;
          }
        }
      }
}

TEST(SurfaceKernel, SeamSideFollowsThePointAcrossTheSeam) {
  // A full cylinder of radius 2, closed in u.
  std::vector<int32_t> cyl = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 1, 1, {sgmtest::word(2.0f)});
  cyl[19] = sgmtest::word(static_cast<float>(2 * M_PI));
  cyl[22] = 1;
  auto pointAt = [&](double u, double v, double out) {
    double r[SGM_SURFACE_RESULT_DOUBLES] = {};
    int st = 0;
    SrfevlDbl(cyl.data(), u, v, 1, r, &st);
    EXPECT_NE(st, 1);
    const double n = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    return std::vector<double>{r[0] + out * r[3] / n, r[1] + out * r[4] / n, r[2] + out * r[5] / n};
  };
  struct Case {
    double pointU, start, want;
  };
  const int u = 1;
  const double v = 0.5;
  // A start near 0 whose point lies just before the seam goes to 1, and the
  // other way round; a point on the start's own side leaves it alone.
  for (const Case& c : {Case{0.97, 0.02, 1.0}, Case{0.03, 0.98, 0.0}, Case{0.03, 0.02, 0.02}, Case{0.97, 0.98, 0.98}}) {
    const std::vector<double> p = pointAt(c.pointU, v, 0.3);
    double s = c.start;
    MDPTSF_SEAM_SIDE(p.data(), cyl.data(), &u, &v, &s);
    EXPECT_EQ(s, c.want) << c.pointU << " from " << c.start;
  }
}

TEST(SurfaceKernel, TorusPatchPointsBeyondItsEdgesAgainstDenseSampling) {
  const double q = static_cast<float>(M_PI / 2);
  const std::vector<int32_t> torus = sgmtest::surfaceBlob(
      SGM_SURFACE_FORM_TORUS, 1, 1,
      {sgmtest::word(3), sgmtest::word(1), sgmtest::word(0), sgmtest::word(q), sgmtest::word(0), sgmtest::word(q)});
  // Dense samples of the patch.
  const int n = 400;
  std::vector<double> pts;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      double w[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(torus.data(), static_cast<double>(i) / n, static_cast<double>(j) / n, 0, w, &st);
      pts.insert(pts.end(), {w[0], w[1], w[2]});
    }
  const auto sampled = [&pts](const double* p) {
    double best = HUGE_VAL;
    for (size_t k = 0; k < pts.size(); k += 3)
      best = std::min(best, std::hypot(pts[k] - p[0], pts[k + 1] - p[1], pts[k + 2] - p[2]));
    return best;
  };
  // Inside the patch's angles, beyond its first quarter, below it and
  // across its tube.
  const double points[][3] = {{2.5, 2.5, 0.5},  {-1.0, 3.5, 0.3}, {3.5, -0.8, 0.6}, {2.0, 2.0, -0.7},
                              {3.0, 0.3, -1.2}, {0.2, 2.2, 0.1},  {4.5, 1.0, 0.2}};
  for (const Entry& e : entries())
    for (const auto& p : points) {
      double u = -1, v = -1, r[12];
      run(e, torus, p, &u, &v, r);
      const double got = std::hypot(r[0] - p[0], r[1] - p[1], r[2] - p[2]);
      const double ref = sampled(p);
      // The sampled distance is at most a grid step's worth above the true one.
      EXPECT_LE(got, ref + 1e-9) << e.name << " " << p[0] << "," << p[1] << "," << p[2];
      EXPECT_GE(got, ref - 2e-3) << e.name << " " << p[0] << "," << p[1] << "," << p[2];
      EXPECT_GE(u, 0.0);
      EXPECT_LE(u, 1.0);
    }
}

}  // namespace
}  // namespace sgmsurfkernel_test
