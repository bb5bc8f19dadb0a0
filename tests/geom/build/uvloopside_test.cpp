// The seam side of a loop on a surface closed in u, with the point's
// parameters from a nearest point that maps (x, y) of the plane to (u, v).
#include "geom/build/uvloopside.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/build/buildhooks.h"

namespace {

void sidePlaneNearest(const float* point, const int32_t*, MemWordIndex, float* u, float* v, float* result) {
  *u = point[0];
  *v = point[1];
  for (int k = 0; k < 12; ++k) result[k] = 0.0f;
}

struct SideHooks {
  SideHooks() {
    GeomBuildHooks h;
    h.surfaceNearestPoint = sidePlaneNearest;
    GeomBuildSetHooks(h);
  }
  ~SideHooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

std::vector<float> line(float u0, float v0, float u1, float v1) {
  return {u0,
          u1,
          u1 - u0,
          u1 - u0,
          v0,
          v1,
          v1 - v0,
          v1 - v0,
          std::min(u0, u1),
          std::max(u0, u1),
          std::min(v0, v1),
          std::max(v0, v1)};
}

TEST(UvLoopSide, MirrorsTheLoopOntoThePointsSide) {
  SideHooks hooks;
  const int32_t surface[4] = {};
  const MemWordIndex prepared = 0;
  const int G = 1, group = 1, pieces = 1, last = 1, sizes[1] = {2}, cu = 1, cv = 0;
  auto recs = line(0.0f, 0.2f, 0.1f, 0.5f);
  const auto second = line(0.1f, 0.5f, 0.0f, 0.8f);
  recs.insert(recs.end(), second.begin(), second.end());
  float box[4] = {0.0f, 0.1f, 0.2f, 0.8f};
  // Inside the box: nothing moves.
  const float inside[3] = {0.05f, 0.5f, 0};
  UV_LOOP_SIDE_BY_POINT(&G, surface, inside, &prepared, &cu, &cv, box, &group, &pieces, &last, sizes, recs.data());
  EXPECT_FLOAT_EQ(recs[1], 0.1f);
  // Near u = 1: the loop goes to the other side of the seam.
  const float across[3] = {0.95f, 0.25f, 0};
  UV_LOOP_SIDE_BY_POINT(&G, surface, across, &prepared, &cu, &cv, box, &group, &pieces, &last, sizes, recs.data());
  EXPECT_FLOAT_EQ(recs[0], 1.0f);
  EXPECT_FLOAT_EQ(recs[1], 0.9f);
  EXPECT_FLOAT_EQ(recs[12], 0.9f);
  EXPECT_FLOAT_EQ(recs[13], 1.0f);
  EXPECT_FLOAT_EQ(box[0], 0.9f);
  EXPECT_FLOAT_EQ(box[1], 1.0f);
  EXPECT_FLOAT_EQ(box[2], 0.2f);
  // Beyond the box on the side the loop already holds: it stays.
  const float beside[3] = {0.3f, 0.5f, 0};
  float box2[4] = {0.0f, 0.1f, 0.2f, 0.8f};
  auto stay = line(0.0f, 0.2f, 0.1f, 0.5f);
  const int one = 1;
  UV_LOOP_SIDE_BY_POINT(&G, surface, beside, &prepared, &cu, &cv, box2, &group, &one, &last, &one, stay.data());
  EXPECT_FLOAT_EQ(stay[0], 0.0f);
}

TEST(UvLoopSide, WithoutANearestPointNothingChanges) {
  GeomBuildSetHooks(GeomBuildHooks{});
  const int32_t surface[4] = {};
  const MemWordIndex prepared = 0;
  const int G = 1, group = 1, pieces = 1, last = 1, sizes[1] = {1}, cu = 1, cv = 0;
  auto recs = line(0.0f, 0.2f, 0.1f, 0.5f);
  float box[4] = {0.0f, 0.1f, 0.2f, 0.5f};
  const float across[3] = {0.95f, 0.25f, 0};
  UV_LOOP_SIDE_BY_POINT(&G, surface, across, &prepared, &cu, &cv, box, &group, &pieces, &last, sizes, recs.data());
  EXPECT_FLOAT_EQ(recs[0], 0.0f);
  EXPECT_FLOAT_EQ(box[1], 0.1f);
}

}  // namespace
