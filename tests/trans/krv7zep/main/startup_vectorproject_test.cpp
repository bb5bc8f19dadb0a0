// After the translator's start-up, projection along a vector tells a point
// in a hole of a trimmed surface from one in its kept region through the
// geometry services' classification of the trimming loops.
#include <gtest/gtest.h>

#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/trimsurface.h"
#include "geom/build/vectorproject.h"
#include "geom/math/blobheader.h"
#include "trans/krv7zep/main/startup.h"

namespace {

// The plane (x, y, 0) over [0, 1] x [0, 1] with the hole [0.4, 0.6]^2.
std::vector<int32_t> trimmedPlaneWithHole() {
  std::vector<int32_t> base(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, base.data());
  base[1] = 28;
  std::vector<float> s;
  auto line = [&s](float u0, float v0, float u1, float v1) {
    s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0});
  };
  line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1), line(0, 1, 0, 0);
  line(0.4f, 0.4f, 0.4f, 0.6f), line(0.4f, 0.6f, 0.6f, 0.6f), line(0.6f, 0.6f, 0.6f, 0.4f),
      line(0.6f, 0.4f, 0.4f, 0.4f);
  const int n = 2, m[2] = {4, 4}, edges[2] = {1, 1}, E[2] = {4, 4};
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m, edges, E, &size);
  std::vector<int32_t> blob(size, 0);
  const float lo = 0.0f, hi = 1.0f;
  const int origin = GEOM_ORIGIN_OWN, flag = 0;
  int flags[2];
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m, edges, E, s.data(), &lo, &hi, &lo, &hi, &origin, &flag, nullptr, flags,
                            blob.data());
  return blob;
}

TEST(ZepStartUpVectorProject, PointsInAHoleAreOutsideTheTrimming) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  std::vector<int32_t> blob = trimmedPlaneWithHole();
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
