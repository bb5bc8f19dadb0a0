// The pinned-parameter inversion of solids through the geometry services'
// nearest point on the iso-parameter surface, against closed forms: a block
// and a solid revolved through three quarters of a turn, whose iso-surface
// of the inner radius holds a distant local minimum at its edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/surfaceforms.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"

namespace sgmsolidpinned_test {
namespace {

using sgmocct::word;

std::vector<int32_t> solidBlob(int32_t form, const std::vector<int32_t>& data) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i : {19, 21, 23}) b[i] = word(1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Revolved about the z axis from 0 to 3 pi / 2: the profile x = 1 + u,
// z = v in the plane y = 0 (a bilinear B-spline).
std::vector<int32_t> threeQuarterRing() {
  std::vector<int32_t> d;
  for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, static_cast<float>(1.5 * M_PI)}) d.push_back(word(f));
  std::vector<int32_t> profile = {2, 2, 2, 2, 0};
  for (float f : {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f}) profile.push_back(word(f));
  for (float f : {1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 0.0f, 1.0f}) profile.push_back(word(f));
  const std::vector<int32_t> surface = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, profile);
  d.insert(d.end(), surface.begin(), surface.end());
  return solidBlob(SGM_SOLID_FORM_REVOLVED, d);
}

class SolidPinnedSearch : public testing::Test {
 protected:
  void SetUp() override {
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &h, u, v, r);
    };
    GeomBuildSetHooks(hooks);
  }
  void TearDown() override { GeomBuildSetHooks(GeomBuildHooks()); }
};

TEST_F(SolidPinnedSearch, AFarStartOnARingFindsThePointPastTheLocalMinimumAtItsEdge) {
  const std::vector<int32_t> ring = threeQuarterRing();
  const double sweep = static_cast<float>(1.5 * M_PI);
  // On the inner face u = 0 (radius 1): the point at angle 0.1, height 0.4;
  // the start at angle 0.95 of the sweep, whence the distance falls towards
  // the far edge w = 1 (1.48 away).
  const float point[3] = {static_cast<float>(std::cos(0.1)), static_cast<float>(std::sin(0.1)), 0.4f};
  const float start[3] = {0.7f, 0.5f, 0.95f}, zero = 0.0f;
  const int u = 1;
  float work[12] = {}, r[3] = {};
  SOLID_PINNED_UVW_SEARCH(ring.data(), &u, &zero, point, start, work, r);
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_NEAR(r[1], 0.4, 1e-5);
  EXPECT_NEAR(r[2], 0.1 / sweep, 1e-5);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(work[c], point[c], 1e-5) << c;
  // The local steps stop at that edge.
  float local[3] = {};
  SolidPinnedIsoSteps(ring.data(), &u, &zero, point, start, local);
  EXPECT_NEAR(local[2], 1.0f, 1e-6);
  // Pinned in w (the half plane at 0.75 of the sweep, over (u, v)): a point
  // 0.2 off that plane above radius 1.6, height 0.3, has its foot at
  // u = 0.6, v = 0.3.
  const float w75 = 0.75f;
  const int w = 3;
  const double th = 0.75 * sweep, c = std::cos(th), s = std::sin(th);
  const float off[3] = {static_cast<float>(1.6 * c - 0.2 * s), static_cast<float>(1.6 * s + 0.2 * c), 0.3f};
  const float mid[3] = {0.9f, 0.9f, 0.1f};
  SOLID_PINNED_UVW_SEARCH(ring.data(), &w, &w75, off, mid, work, r);
  EXPECT_NEAR(r[0], 0.6, 1e-5);
  EXPECT_NEAR(r[1], 0.3, 1e-5);
  EXPECT_EQ(r[2], 0.75f);
}

TEST_F(SolidPinnedSearch, ABlockGivesItsClosedFormAndABadSelectorTheFullInversion) {
  // The block 2 x 3 x 4: with w pinned at 0.5 the iso-surface is the plane
  // z = 2, and the point (1, 0.6, 7) projects to u = 0.5, v = 0.2.
  const std::vector<int32_t> block = solidBlob(SGM_SOLID_FORM_BLOCK, {word(2.0f), word(3.0f), word(4.0f)});
  const float point[3] = {1.0f, 0.6f, 7.0f}, start[3] = {0.9f, 0.9f, 0.1f}, half = 0.5f;
  float work[12] = {}, r[3] = {};
  const int w = 3;
  SOLID_PINNED_UVW_SEARCH(block.data(), &w, &half, point, start, work, r);
  EXPECT_NEAR(r[0], 0.5f, 1e-6);
  EXPECT_NEAR(r[1], 0.2f, 1e-6);
  EXPECT_EQ(r[2], 0.5f);
  EXPECT_NEAR(work[2], 2.0f, 1e-6);
  // Pinned in v beyond the block's side: the free u clamps at 1.
  const float outside[3] = {5.0f, 1.5f, 0.0f};
  const int v = 2;
  SOLID_PINNED_UVW_SEARCH(block.data(), &v, &half, outside, start, work, r);
  EXPECT_NEAR(r[0], 1.0f, 1e-6);
  EXPECT_EQ(r[1], 0.5f);
  EXPECT_NEAR(r[2], 0.0f, 1e-6);
  // No parameter pinned: all three from the full inversion, (0.25, 0.5,
  // 0.75) for the point (0.5, 1.5, 3).
  const float inside[3] = {0.5f, 1.5f, 3.0f};
  const int none = 4;
  SOLID_PINNED_UVW_SEARCH(block.data(), &none, &half, inside, start, work, r);
  EXPECT_NEAR(r[0], 0.25f, 1e-5);
  EXPECT_NEAR(r[1], 0.5f, 1e-5);
  EXPECT_NEAR(r[2], 0.75f, 1e-5);
}

}  // namespace
}  // namespace sgmsolidpinned_test
