// After the translator's start-up, projection along a vector tells a point
// in a hole of a trimmed surface from one in its kept region through the
// geometry services' classification of the trimming loops.
#include <gtest/gtest.h>

#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/vectorproject.h"
#include "tests/geom/build/buildfixtures.h"
#include "trans/krv7zep/main/startup.h"

namespace {

TEST(ZepStartUpVectorProject, PointsInAHoleAreOutsideTheTrimming) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  // The unit plane with the hole [0.4, 0.6]^2.
  std::vector<int32_t> blob = buildfixtures::trimmedUnitPlane();
  const float d[3] = {0, 0, -1};
  struct Row {
    float x, y;
    int status;
  } rows[] = {{0.5f, 0.45f, 2}, {0.55f, 0.58f, 2}, {0.2f, 0.7f, 0}, {0.9f, 0.1f, 0}};
  for (const Row& r : rows) {
    float P[3] = {r.x, r.y, 2}, q[3] = {}, u = 0, v = 0;
    int status = -1;
    SURFACE_PROJECT_ALONG_VECTOR(P, d, blob.data(), &u, &v, q, &status);
    EXPECT_EQ(status, r.status) << r.x << ", " << r.y;
    EXPECT_NEAR(q[0], r.x, 1e-5);
    EXPECT_NEAR(q[1], r.y, 1e-5);
  }
}

}  // namespace
