// The kernel's by-value shims beside the kernel entries on the same plane:
// the same foot, parameters and result, and the foot worked by hand; the
// database getters' by-reference entries return 0 and leave the service's
// status in their argument.
#include "sgm/sgmsurfkernelshims.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfkernel.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmsurfkernelshims_test {
namespace {

using sgmtest::word;
using Words = std::vector<int32_t>;

// The plane z = 0.25 over [0, 2] x [0, 3] as an order-2 B-spline.
Words planeSheet() {
  Words d = {2, 2, 2, 2, 0};
  for (double x : {0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0}) d.push_back(word(x));
  for (double x : {0.0, 0.0, 0.25, 2.0, 0.0, 0.25, 0.0, 3.0, 0.25, 2.0, 3.0, 0.25}) d.push_back(word(x));
  return sgmtest::surfaceBlob(1001, 1, 1, d);
}

using Kernel = std::function<void(const double*, const int32_t*, double*, double*, double*)>;

TEST(SurfaceKernelShims, ShimsFindWhatTheirEntriesFind) {
  const double size = 1e-6;
  struct Case {
    std::string name;
    Kernel shim, entry;
  };
  const Case cases[] = {
      {"E2", MDPTSF_KERNEL_E2_SHIM, MDPTSF_KERNEL_E2},
      {"E4", MDPTSF_KERNEL_E4_SHIM, MDPTSF_KERNEL_E4},
      {"E7", [size](auto p, auto b, auto u, auto v, auto r) { MDPTSF_KERNEL_E7_SHIM(p, b, u, v, size, r); },
       [size](auto p, auto b, auto u, auto v, auto r) { MDPTSF_KERNEL_E7(p, b, u, v, &size, r); }},
      {"E8", MDPTSF_KERNEL_E8_SHIM, MDPTSF_KERNEL_E8},
  };
  const double points[][3] = {{0.5, 1.2, 2.0}, {1.7, 0.3, -1.0}, {1.0, 2.4, 0.25}};
  for (const Case& c : cases)
    for (const auto& p : points)
      for (double start : {-1.0, 0.5}) {
        // Fresh blobs: the kernel may cache the surface's area in them.
        const Words a = planeSheet(), b = planeSheet();
        double ua = start, va = start, ub = start, vb = start, ra[12] = {}, rb[12] = {};
        c.shim(p, a.data(), &ua, &va, ra);
        c.entry(p, b.data(), &ub, &vb, rb);
        EXPECT_EQ(ua, ub) << c.name;
        EXPECT_EQ(va, vb) << c.name;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(ra[i], rb[i]) << c.name << " [" << i << "]";
        // The foot straight below the point.
        EXPECT_NEAR(ra[0], p[0], 1e-5) << c.name;
        EXPECT_NEAR(ra[1], p[1], 1e-5) << c.name;
        EXPECT_NEAR(ra[2], 0.25, 1e-6) << c.name;
        EXPECT_NEAR(ua, p[0] / 2, 1e-5) << c.name;
        EXPECT_NEAR(va, p[1] / 3, 1e-5) << c.name;
      }
}

using DbGetEntries = geomtest::GeomSession;

TEST_F(DbGetEntries, ReturnZeroAndLeaveTheServiceStatus) {
  Words blob(30, 7);
  blob[0] = 106, blob[1] = 30, blob[5] = 22;
  const int id = geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
  ASSERT_NE(id, 0);
  Words buffer(30, -1);
  int status = -1;
  const int size = 30, shortSize = 29, missing = id + 1000;
  EXPECT_EQ(SGM_DB_GET_CURVE(&id, &size, buffer.data(), &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buffer, blob);
  Words shorter(29, -1);
  EXPECT_EQ(SGM_DB_GET_CURVE(&id, &shortSize, shorter.data(), &status), 0);
  EXPECT_EQ(status, SGM_STS_BUFFER_TOO_SMALL);
  EXPECT_EQ(shorter, Words(29, -1));
  int direct = -1;
  SgmDbGetCurve(missing, size, buffer.data(), &direct);
  EXPECT_NE(direct, 0);
  EXPECT_EQ(SGM_DB_GET_CURVE(&missing, &size, buffer.data(), &status), 0);
  EXPECT_EQ(status, direct);
  // The blob size of the curve (entity type 1) and of a missing surface.
  int words = -1, type = 1;
  int directSize = -1, directStatus = -1;
  SgmDbGetBlobSize(type, id, &directSize, &directStatus);
  EXPECT_EQ(SGM_DB_GET_BLOB_SIZE(&type, &id, &words, &status), 0);
  EXPECT_EQ(status, directStatus);
  EXPECT_EQ(words, directSize);
  EXPECT_EQ(SGM_DB_GET_SURFACE(&missing, &size, buffer.data(), &status), 0);
  SgmDbGetSurface(missing, size, buffer.data(), &direct);
  EXPECT_EQ(status, direct);
  EXPECT_NE(status, 0);
  EXPECT_EQ(SGM_DB_GET_SOLID(&missing, &size, buffer.data(), &status), 0);
  SgmDbGetSolid(missing, size, buffer.data(), &direct);
  EXPECT_EQ(status, direct);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace sgmsurfkernelshims_test
