// Plane/surface intersection chains against closed forms: a circle of a
// sphere, two circles of a torus, two generators of a cylinder; statuses.
#include "sgm/intersect/planetrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ixfixtures.h"

namespace {

using ixtest::surface;

struct Chains {
  int status = -1, chains = 0, count = 0, tangential = -1;
  std::vector<int> counts;
  std::vector<float> records;
};

Chains planeTrace(const float plane[4], const std::vector<int32_t>& s, int mode = 2, int width = 6,
                  int maxChains = 50) {
  Chains c;
  const int maxPoints = 400;
  const float tol = 0.005f;
  c.counts.assign(60, 0);
  c.records.assign(2 * maxPoints * 9, 0.0f);
  PLANE_SURFACE_TRACE(plane, s.data(), &tol, &maxPoints, &maxChains, &mode, &width, &c.chains, c.counts.data(),
                      &c.count, c.records.data(), &c.tangential, &c.status);
  return c;
}

std::vector<int32_t> wholeSphere() {
  std::vector<int32_t> s = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  s[22] = 1;
  return s;
}

TEST(PlaneSurfaceTrace, ChainsAgainstClosedForms) {
  std::vector<int32_t> torus = surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  torus[22] = torus[23] = 1;
  std::vector<int32_t> cylinder = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {1.0});
  cylinder[22] = 1;
  const float z1[4] = {0, 0, 1, 1}, zHalf[4] = {0, 0, 1, 0.5f}, x0[4] = {1, 0, 0, 0};
  struct Case {
    const char* name;
    const float* plane;
    std::vector<int32_t> s;
    int chains;
    bool closedChains;
    std::function<double(const float*)> off;
  };
  const Case cases[] = {
      {"sphere", z1, wholeSphere(), 1, true,
       [](const float* p) {
         return std::max(std::fabs(std::hypot(p[0], p[1]) - std::sqrt(3.0)), std::fabs(p[2] - 1.0));
       }},
      {"torus", zHalf, torus, 2, true,
       [](const float* p) {
         const double rho = std::hypot(p[0], p[1]), r = std::sqrt(0.75);
         return std::max(std::min(std::fabs(rho - 3 - r), std::fabs(rho - 3 + r)), std::fabs(p[2] - 0.5));
       }},
      {"cylinder", x0, cylinder, 2, false,
       [](const float* p) { return std::max(std::fabs(static_cast<double>(p[0])), std::fabs(std::fabs(p[1]) - 1.0)); }},
  };
  for (const Case& c : cases) {
    const Chains t = planeTrace(c.plane, c.s);
    ASSERT_EQ(t.status, 0) << c.name;
    ASSERT_EQ(t.chains, c.chains) << c.name;
    EXPECT_EQ(t.tangential, 0) << c.name;
    int first = 0;
    for (int k = 0; k < t.chains; ++k) {
      const int n = t.counts[static_cast<size_t>(k)];
      ASSERT_GE(n, 3) << c.name;
      for (int i = 0; i < n; ++i) {
        const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
        EXPECT_LT(c.off(r), 1e-4) << c.name << " " << i;
        EXPECT_NEAR(std::hypot(r[3], r[4], r[5]), 1.0, 1e-5);
      }
      const float* a = &t.records[static_cast<size_t>(6 * first)];
      const float* b = &t.records[static_cast<size_t>(6 * (first + n - 1))];
      const double gap = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
      if (c.closedChains)
        EXPECT_LT(gap, 1e-4) << c.name;
      else
        EXPECT_NEAR(gap, 4.0, 1e-4) << c.name;  // a generator from end to end
      first += n;
    }
  }
}

TEST(PlaneSurfaceTrace, StatusesAndMisses) {
  const std::vector<int32_t> s = wholeSphere();
  const float z1[4] = {0, 0, 1, 1}, above[4] = {0, 0, 1, 9};
  EXPECT_EQ(planeTrace(z1, s, 2, 9).status, 1);
  EXPECT_EQ(planeTrace(z1, s, 5, 6).status, 1);
  const Chains none = planeTrace(above, s);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.chains, 0);
  // Parameter records lie on the circle's latitude.
  const Chains uv = planeTrace(z1, s, 1, 2);
  ASSERT_EQ(uv.status, 0);
  ASSERT_EQ(uv.chains, 1);
  for (int i = 0; i < uv.count; ++i) EXPECT_NEAR(uv.records[static_cast<size_t>(2 * i + 1)], 2.0 / 3.0, 1e-5);
}

}  // namespace
