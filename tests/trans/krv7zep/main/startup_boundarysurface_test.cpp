// After the translator's start-up, the builder of trimmed surfaces from
// curves projects model-space curves through the toolkit's projection and
// scans the surface's sides through the toolkit's scan.
#include <gtest/gtest.h>

#include <vector>

#include "geom/build/boundarysurface.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/sgmsurface.h"
#include "tests/geom/build/buildfixtures.h"
#include "trans/krv7zep/main/startup.h"

namespace {

TEST(ZepStartUpBoundarySurface, ModelCurvesAreProjectedByTheToolkit) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  using buildfixtures::lineBlob;
  const std::vector<int32_t> plane = buildfixtures::planeBlob(4.0f, 2.0f);
  // The rectangle [1, 3] x [0.5, 1.5] a little above the plane z = 0.
  std::vector<int> starts;
  std::vector<int32_t> curves =
      buildfixtures::concat({lineBlob(1, 0.5f, 0.1f, 3, 0.5f, 0.1f), lineBlob(3, 0.5f, 0.1f, 3, 1.5f, 0.1f),
                             lineBlob(3, 1.5f, 0.1f, 1, 1.5f, 0.1f), lineBlob(1, 1.5f, 0.1f, 1, 0.5f, 0.1f)},
                            &starts);
  std::vector<int> records;
  for (int s : starts) records.insert(records.end(), {s + 1, 0});
  const int n = 0;
  int c[1] = {4}, four = -1, status = -1, capacity = 8000;
  std::vector<int32_t> blob(8000, 0);
  SGM_BUILD_TRIMMED_FROM_CURVES(plane.data(), &n, c, records.data(), curves.data(), &four, &capacity, blob.data(),
                                &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(four, 1);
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

}  // namespace
