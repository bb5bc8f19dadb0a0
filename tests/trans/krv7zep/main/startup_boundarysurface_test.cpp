// After the translator's start-up, the builder of trimmed surfaces from
// curves projects model-space curves through the toolkit's projection and
// scans the surface's sides through the toolkit's scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/boundarysurface.h"
#include "geom/build/buildhooks.h"
#include "geom/build/planarsurface.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "tests/geom/build/buildfixtures.h"
#include "trans/krv7zep/main/startup.h"

namespace {

// Both tests empty the hook table and call zepStartUp, so that the builders work with the
// start-up's hooks alone, then build a trimmed surface from straight lines and evaluate points of
// it. The table is emptied again right after the build and before the first assertion, because a
// failed ASSERT returns at once and would leave the start-up's hooks to later tests. The
// evaluations therefore run without hooks.
TEST(ZepStartUpBoundarySurface, ModelCurvesAreProjectedByTheToolkit) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  using buildfixtures::lineBlob;
  const std::vector<int32_t> plane = buildfixtures::planeBlob(4.0f, 2.0f);
  // The rectangle [1, 3] x [0.5, 1.5] a little above the plane z = 0.
  std::vector<int> starts;
  // The lines run head to tail, counterclockwise, at z = 0.1, so they have to be projected onto
  // the plane before they can bound it.
  std::vector<int32_t> curves =
      buildfixtures::concat({lineBlob(1, 0.5f, 0.1f, 3, 0.5f, 0.1f), lineBlob(3, 0.5f, 0.1f, 3, 1.5f, 0.1f),
                             lineBlob(3, 1.5f, 0.1f, 1, 1.5f, 0.1f), lineBlob(1, 1.5f, 0.1f, 1, 0.5f, 0.1f)},
                            &starts);
  const buildfixtures::TrimmedLoop t = buildfixtures::trimmedFromOneLoop(plane, curves, starts, 0, 4, 8000);
  const std::vector<int32_t>& blob = t.blob;
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(t.four, 1);
  // One value serves as both parameters, which walks the rectangle's diagonal: 0.5 must give (1 +
  // 2 * 0.5, 0.5 + 0.5, 0) = (2, 1, 0).
  for (float u : {0.0f, 0.5f, 1.0f}) {
    float p[3] = {};
    int st = 0;
    SgmSurfaceEvaluate(blob.data(), u, u, 0, p, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(p[0], 1 + 2 * u, 2e-3);
    EXPECT_NEAR(p[1], 0.5 + u, 2e-3);
    EXPECT_NEAR(p[2], 0.0, 1e-6);
  }
}

TEST(ZepStartUpBoundarySurface, PlanarTrimmedSurfaceFromTheToolkitsPlaneFit) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  using buildfixtures::lineBlob;
  // The triangle (0, 0, 2), (3, 0, 2), (0, 4, 2): area 6.
  const int N = 3, stride = 40;
  std::vector<int32_t> curves(N * stride + 600, 0);
  // The second side runs from (0, 4) to (3, 0), against the loop that the other two form, so the
  // builder has to match ends and cannot rely on each curve's direction.
  const std::vector<int32_t> sides[3] = {lineBlob(0, 0, 2, 3, 0, 2), lineBlob(0, 4, 2, 3, 0, 2),
                                         lineBlob(0, 4, 2, 0, 0, 2)};
  // Curve i starts at word 40 * i. A line blob has to fit in its 40 words, or the next copy would
  // overwrite its tail.
  for (int i = 0; i < N; ++i) std::copy(sides[i].begin(), sides[i].end(), curves.begin() + i * stride);
  std::vector<int32_t> blob(20000, 0);
  const int result = SGM_BUILD_PLANAR_TRIMMED_SURFACE(&N, &stride, curves.data(), blob.data());
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(result, GEOM_PLANAR_OK);
  ASSERT_EQ(blob[0], 1002);
  // Points of the loop's records lie on the triangle's sides at z = 2.
  const int body = blob[5] - 1, m = blob[body + 6];
  // Offsets stored in the blob count from 1, hence the - 1 here and in body. This one is relative
  // to the body and leads to the untrimmed base surface.
  const int32_t* base = blob.data() + body + blob[body + 1] - 1;
  ASSERT_GT(m, 2);
  for (int i = 0; i < m; ++i) {
    float s[12], p[3];
    // The loop's records follow the body's first seven words, 12 reals each. Reals 0 and 4 are the
    // u and v of a segment's start.
    GeomBlobGetReals(blob.data(), body + 7 + 12 * i, s, 12);
    int st = 0;
    SgmSurfaceEvaluate(base, s[0], s[4], 0, p, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(p[2], 2.0, 1e-3);
    // Distance to the nearest of the lines y = 0, x = 0 and 4x + 3y = 12; dividing by 5, the
    // length of (4, 3), makes the last a true distance. (1.5, 2) gives 6 + 6 - 12 = 0.
    const double onSide = std::min({std::fabs(p[1]), std::fabs(p[0]), std::fabs(4 * p[0] + 3 * p[1] - 12) / 5});
    EXPECT_LT(onSide, 2e-3) << p[0] << ", " << p[1];
  }
}

}  // namespace
