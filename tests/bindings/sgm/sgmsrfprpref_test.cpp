// The surface-property value shims and by-reference entries on the unit
// plane (u, v) -> (u, v, 0), whose nearest point to (x, y, z) is (x, y, 0)
// at u = x, v = y; the prepared-surface cache built, found and cleared.
#include "bindings/sgm/sgmsrfprpref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sgm/sgmprepsurf.h"
#include "sgm/sgmsurface.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmsrfprpref_test {

TEST(SgmSrfPrpRef, NearestPointsOnThePlaneByEveryShim) {
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const float point[3] = {0.3f, 0.4f, 2.0f};
  float u = 0.5f, v = 0.5f, r[12] = {};
  SgmNearestPointOnSurface(point, plane.data(), &u, &v, r);
  EXPECT_NEAR(u, 0.3f, 1e-5f);
  EXPECT_NEAR(v, 0.4f, 1e-5f);
  EXPECT_NEAR(r[0], 0.3f, 1e-5f);
  EXPECT_NEAR(r[1], 0.4f, 1e-5f);
  EXPECT_NEAR(r[2], 0.0f, 1e-6f);

  MemWordIndex handle = 0;
  int status = -1;
  SgmGenSrfPrp(plane.data(), &handle, &status);
  ASSERT_EQ(status, 0);
  using Shim = void (*)(const float*, const int32_t*, MemWordIndex, float*, float*, float*);
  for (Shim shim : {Shim(SgmMdptsfx), Shim(SgmMdptsgx), Shim(SgmMdptsgqx)}) {
    u = v = 0.5f;
    float q[12] = {};
    shim(point, plane.data(), handle, &u, &v, q);
    EXPECT_NEAR(u, 0.3f, 1e-5f);
    EXPECT_NEAR(v, 0.4f, 1e-5f);
    EXPECT_NEAR(q[2], 0.0f, 1e-6f);
  }
  const double dp[3] = {0.7, 0.2, -1.0};
  double du = 0.5, dv = 0.5, dr[12] = {};
  MdptsfKernelE3(dp, plane.data(), handle, &du, &dv, dr);
  EXPECT_NEAR(du, 0.7, 1e-6);
  EXPECT_NEAR(dv, 0.2, 1e-6);
  // E5: the size tolerance by value, the seventh argument unread.
  du = dv = 0.5;
  MdptsfKernelE5(dp, plane.data(), 0, &du, &dv, 1e-3, nullptr, dr);
  EXPECT_NEAR(dr[0], 0.7, 1e-6);
  EXPECT_NEAR(dr[1], 0.2, 1e-6);
  SgmMemRelease(handle);
}

TEST(SgmSrfPrpRef, PreparedSurfaceCacheBuiltFoundAndCleared) {
  SgmRegisterSurfaceSearchHooks();
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SGM_SURFACE_CACHE_CLEAR(), 0);
  EXPECT_EQ(SGM_SURFACE_CACHE_LOOKUP(plane.data()), 0);
  ASSERT_EQ(SGM_SURFACE_CACHE_BUILD_DEFAULT(plane.data()), 0);
  const MemWordIndex index = SGM_SURFACE_CACHE_LOOKUP(plane.data());
  EXPECT_GT(index, 0);
  int first = -1, rest[2] = {-1, -1};
  PoolGetTriple(index, &first, rest);
  EXPECT_GE(first, 0);
  EXPECT_EQ(SGM_SURFACE_CACHE_CLEAR(), 0);
  EXPECT_EQ(SGM_SURFACE_CACHE_LOOKUP(plane.data()), 0);
  const int mode = 0;
  EXPECT_EQ(SGM_SURFACE_CACHE_BUILD(plane.data(), &mode), 0);
  EXPECT_GT(SGM_SURFACE_CACHE_LOOKUP(plane.data()), 0);
  EXPECT_EQ(SGM_SURFACE_CACHE_CLEAR(), 0);
}

}  // namespace sgmsrfprpref_test
