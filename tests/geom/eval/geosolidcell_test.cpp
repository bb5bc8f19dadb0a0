// The single-precision Bezier cell and Hermite segment from end conditions
// against closed forms, and the pinned-parameter solid inversion against
// points worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geohermseq.h"
#include "geom/eval/geosolid.h"

namespace sgmsolidcell_test {
namespace {

// Bernstein net of the bent map (u + 0.2 v w, v + 0.2 u^2, w + 0.2 u v w):
// u -> i / 3, u^2 -> (0, 0, 1/3, 1).
std::vector<float> bentCell() {
  const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1}, b2[4] = {0, 0, 1.0 / 3, 1};
  std::vector<float> net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double xyz[3] = {b1[i] + 0.2 * b1[j] * b1[k], b1[j] + 0.2 * b2[i], b1[k] + 0.2 * b1[i] * b1[j] * b1[k]};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = static_cast<float>(xyz[c]);
      }
  return net;
}

// The bent map's vectors in the solid order: point; u, v, w; uv, uw, vw;
// uu, vv, ww.
void bentMap(double u, double v, double w, double* o) {
  const double r[30] = {u + 0.2 * v * w,
                        v + 0.2 * u * u,
                        w + 0.2 * u * v * w,
                        1,
                        0.4 * u,
                        0.2 * v * w,
                        0.2 * w,
                        1,
                        0.2 * u * w,
                        0.2 * v,
                        0,
                        1 + 0.2 * u * v,
                        0,
                        0,
                        0.2 * w,
                        0,
                        0,
                        0.2 * v,
                        0.2,
                        0,
                        0.2 * u,
                        0,
                        0.4,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0};
  std::memcpy(o, r, sizeof r);
}

TEST(GeomEvalSolidCell, BezierCellMatchesItsClosedForm) {
  const std::vector<float> cell = bentCell();
  for (float u : {0.1f, 0.45f, 0.9f})
    for (float v : {0.2f, 0.7f})
      for (float w : {0.0f, 0.35f, 1.0f}) {
        float got[30];
        int st = -1;
        const int order = 3;
        BEZIER_SOLID_EVAL(cell.data(), &u, &v, &w, &order, got, &st);
        ASSERT_EQ(st, 0);
        double want[30];
        bentMap(u, v, w, want);
        for (int i = 0; i < 30; ++i) EXPECT_NEAR(got[i], want[i], 2e-6) << u << " " << v << " " << w << " " << i;
      }
}

TEST(GeomEvalSolidCell, BezierCellClampsAndWritesTheVectorsOfTheOrder) {
  const std::vector<float> cell = bentCell();
  const float u = 1.5f, v = 0.5f, w = -0.25f, one = 1.0f, zero = 0.0f;
  float a[30], b[30];
  int st = -1;
  const int full = 3;
  BEZIER_SOLID_EVAL(cell.data(), &u, &v, &w, &full, a, &st);
  BEZIER_SOLID_EVAL(cell.data(), &one, &v, &zero, &full, b, &st);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(a[i], b[i]) << i;
  for (int order : {0, 1, 2, 3}) {
    float r[30];
    for (float& x : r) x = -9.0f;
    BEZIER_SOLID_EVAL(cell.data(), &v, &v, &v, &order, r, &st);
    const int written = order == 0 ? 3 : (order == 1 ? 12 : (order == 2 ? 21 : 30));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(r[i] == -9.0f, i >= written) << order << " " << i;
  }
}

TEST(GeomEvalSolidCell, HermiteSegmentTangentLengthsFollowTheChord) {
  struct Case {
    float d1[3], d2[3], b[3], start, end;
  } cases[] = {
      // Along the chord: 2 L / (1 + 1) = L.
      {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, 1, 1},
      // Square to the chord: 2 L; against it: 4 L. Lengths of the given
      // directions do not count.
      {{0, 5, 0}, {0, 0, 2}, {2, 0, 0}, 4, 4},
      {{-3, 0, 0}, {0, 1, 0}, {1, 0, 0}, 2, 4},
      // A = B: zero tangents.
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0, 0},
  };
  for (Case& c : cases) {
    const float a[3] = {0, 0, 0};
    float m[12];
    float d1[3], d2[3];
    std::memcpy(d1, c.d1, sizeof d1), std::memcpy(d2, c.d2, sizeof d2);
    HERMITE_SEGMENT_FROM_ENDS(a, d1, c.b, d2, m);
    const double l1 = std::sqrt(c.d1[0] * c.d1[0] + c.d1[1] * c.d1[1] + c.d1[2] * c.d1[2]);
    const double l2 = std::sqrt(c.d2[0] * c.d2[0] + c.d2[1] * c.d2[1] + c.d2[2] * c.d2[2]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(d1[k], c.d1[k] / l1);
      EXPECT_FLOAT_EQ(m[4 * k], 0.0f);
      EXPECT_FLOAT_EQ(m[4 * k + 1], c.b[k]);
      EXPECT_NEAR(m[4 * k + 2], c.start * c.d1[k] / l1, 1e-6) << k;
      EXPECT_NEAR(m[4 * k + 3], c.end * c.d2[k] / l2, 1e-6) << k;
    }
  }
}

int32_t cellWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> solidBlob(int32_t form, const std::vector<int32_t>& data) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  const float ranges[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) b[18 + i] = cellWord(ranges[i]);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST(GeomEvalSolidCell, PinnedIsoStepsFindTheNearestPointOfTheIsoSurface) {
  // The block 2 x 3 x 4: with w pinned at 0.5 the iso-surface is the plane
  // z = 2, and the point (1, 0.6, 7) projects to u = 0.5, v = 0.2.
  const std::vector<int32_t> block = solidBlob(SGM_SOLID_FORM_BLOCK, {cellWord(2.0f), cellWord(3.0f), cellWord(4.0f)});
  const float point[3] = {1.0f, 0.6f, 7.0f}, start[3] = {0.9f, 0.9f, 0.1f}, half = 0.5f;
  float r[3];
  const int w = 3;
  SolidPinnedIsoSteps(block.data(), &w, &half, point, start, r);
  EXPECT_NEAR(r[0], 0.5f, 1e-6);
  EXPECT_NEAR(r[1], 0.2f, 1e-6);
  EXPECT_EQ(r[2], 0.5f);
  // A point beyond the block's side clamps the free parameter.
  const float outside[3] = {5.0f, 1.5f, 0.0f};
  const int v = 2;
  SolidPinnedIsoSteps(block.data(), &v, &half, outside, start, r);
  EXPECT_NEAR(r[0], 1.0f, 1e-6);
  EXPECT_EQ(r[1], 0.5f);
  EXPECT_NEAR(r[2], 0.0f, 1e-6);
  // On the bent cell (form 2001) a point of the u = 0.3 iso-surface gives
  // back its parameters.
  std::vector<int32_t> net;
  for (float f : bentCell()) net.push_back(cellWord(f));
  const std::vector<int32_t> bent = solidBlob(SGM_SOLID_FORM_BEZIER_CELL, net);
  double p[30];
  bentMap(0.3, 0.65, 0.4, p);
  const float on[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  const float u03 = 0.3f, mid[3] = {0.5f, 0.5f, 0.5f};
  const int u = 1;
  SolidPinnedIsoSteps(bent.data(), &u, &u03, on, mid, r);
  EXPECT_EQ(r[0], 0.3f);
  EXPECT_NEAR(r[1], 0.65f, 1e-5);
  EXPECT_NEAR(r[2], 0.4f, 1e-5);
}

}  // namespace
}  // namespace sgmsolidcell_test
