// Line integrals across a trimmed plane, against areas and first moments
// worked by hand.
#include "geom/eval/numerics/lineinteg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/blobheader.h"

namespace {

std::vector<float> liUvLine(float u0, float v0, float u1, float v1) {
  return {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
}

// A form-1002 blob over the plane (4 u, 2 v, 0), its loops' box
// [0, 0.8] x [0, 1], with the given loops (closed chains of segments).
std::vector<int32_t> trimmedPlane(const std::vector<std::vector<float>>& loops) {
  std::vector<int32_t> b(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1002, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[27] = static_cast<int32_t>(loops.size());
  b.push_back(0);  // base position, set below
  for (float x : {0.0f, 0.8f, 0.0f, 1.0f}) {
    b.push_back(0);
    GeomBlobSetReal(b.data(), static_cast<int>(b.size()) - 1, x);
  }
  for (const auto& loop : loops) {
    b.push_back(static_cast<int32_t>(loop.size() / 12));
    for (float x : loop) {
      b.push_back(0);
      GeomBlobSetReal(b.data(), static_cast<int>(b.size()) - 1, x);
    }
  }
  if (b.size() % 2 != 0) b.push_back(0);
  const int baseAt = static_cast<int>(b.size());
  std::vector<int32_t> base(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, base.data());
  GeomBlobSetReal(base.data(), 19, 4.0f);
  GeomBlobSetReal(base.data(), 21, 2.0f);
  base[1] = 28;
  b.insert(b.end(), base.begin(), base.end());
  b[28] = baseAt - 28 + 2;
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

std::vector<float> square(float u0, float v0, float u1, float v1) {
  std::vector<float> out;
  for (const auto& s :
       {liUvLine(u0, v0, u1, v0), liUvLine(u1, v0, u1, v1), liUvLine(u1, v1, u0, v1), liUvLine(u0, v1, u0, v0)})
    out.insert(out.end(), s.begin(), s.end());
  return out;
}

int gCalls = 0;
// 1, the area density |dP/du x dP/dv| and x times it.
void areaIntegrand(const float* e, float* values) {
  ++gCalls;
  const float* du = e + 6;
  const float* dv = e + 9;
  const float cx = du[1] * dv[2] - du[2] * dv[1], cy = du[2] * dv[0] - du[0] * dv[2],
              cz = du[0] * dv[1] - du[1] * dv[0];
  const float dA = std::sqrt(cx * cx + cy * cy + cz * cz);
  values[0] = 1.0f;
  values[1] = dA;
  values[2] = e[0] * dA;
}

TEST(LineIntegrals, CrossingsOfSquareAndRing) {
  // A square with a hole: the line v = 0.5 crosses at u = 0.1, 0.3, 0.5, 0.7.
  const auto blob = trimmedPlane({square(0.1f, 0.2f, 0.7f, 0.8f), square(0.3f, 0.4f, 0.5f, 0.6f)});
  const int32_t* parent = blob.data() + 27;
  const int along = 2, max = 50;
  const float v = 0.5f, tol = 0.005f;
  float x[50];
  int n = 0, status = -1;
  TRIM_LINE_CROSSINGS(parent, &along, &v, &tol, &max, &n, x, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 4);
  const float want[4] = {0.1f, 0.3f, 0.5f, 0.7f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(x[i], want[i], 1e-6);
  // Through the corner line v = 0.2: the bottom edge lies on it; the side
  // edges count once each.
  const float edge = 0.2f;
  TRIM_LINE_CROSSINGS(parent, &along, &edge, &tol, &max, &n, x, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n % 2, 0);
  // More crossings than allowed.
  const int two = 2;
  TRIM_LINE_CROSSINGS(parent, &along, &v, &tol, &two, &n, x, &status);
  EXPECT_EQ(status, 2);
  // Fixed u = 0.2 runs along v: crossings at v = 0.2 and 0.8.
  const int acrossU = 1;
  const float u = 0.2f;
  TRIM_LINE_CROSSINGS(parent, &acrossU, &u, &tol, &max, &n, x, &status);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(x[0], 0.2f, 1e-6);
  EXPECT_NEAR(x[1], 0.8f, 1e-6);
}

TEST(LineIntegrals, AreaAndMomentAlongALine) {
  const auto blob = trimmedPlane({square(0.25f, 0.2f, 0.75f, 0.8f)});
  const int along = 2, none = 0, comps = 3;
  const float v = 0.5f;
  float sums[3];
  gCalls = 0;
  SRF_LINE_INTEG(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, sums);
  EXPECT_EQ(gCalls, 9);
  // Running range u in [0, 0.8] (L = 0.8); inside [0.25, 0.75].
  // 1: 0.5 / 0.8. Density: dP/du = 4 * 0.8, dP/dv = 2 * 1 -> 6.4, so
  // 6.4 * 0.625 = 4. x dA: x = 4 u, 6.4 * 4 * (0.75^2 - 0.25^2) / 2 / 0.8.
  EXPECT_NEAR(sums[0], 0.625f, 1e-5);
  EXPECT_NEAR(sums[1], 4.0f, 1e-4);
  EXPECT_NEAR(sums[2], 6.4f * 4.0f * 0.25f / 0.8f, 1e-4);
  // A break inside the stretch splits it into two pieces of nine points.
  const float mid[1] = {0.5f};
  const int one = 1;
  gCalls = 0;
  SRF_LINE_INTEG(blob.data(), &along, &v, &one, mid, areaIntegrand, &comps, sums);
  EXPECT_EQ(gCalls, 18);
  EXPECT_NEAR(sums[2], 6.4f * 4.0f * 0.25f / 0.8f, 1e-4);
  // A break exactly on the stretch's start makes an empty piece.
  const float atStart[2] = {0.25f / 0.8f, 2.0f};
  const int twoBreaks = 2;
  gCalls = 0;
  SRF_LINE_INTEG(blob.data(), &along, &v, &twoBreaks, atStart, areaIntegrand, &comps, sums);
  EXPECT_EQ(gCalls, 9);
  EXPECT_NEAR(sums[0], 0.625f, 1e-5);
  // A line that misses the loop integrates nothing.
  const float outside = 0.9f;
  SRF_LINE_INTEG(blob.data(), &along, &outside, &none, nullptr, areaIntegrand, &comps, sums);
  EXPECT_EQ(sums[0], 0.0f);
}

TEST(LineIntegrals, UntrimmedLinesAndOtherBlobs) {
  // A loop along the whole box: the line's stretch is the running range.
  const auto blob = trimmedPlane({square(0.0f, 0.0f, 0.8f, 1.0f)});
  const int along = 2, none = 0, comps = 3;
  const float v = 0.5f;
  float sums[3];
  SRF_LINE_INTEG(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, sums);
  EXPECT_NEAR(sums[0], 1.0f, 1e-5);
  // An open loop gives an odd count: the whole running range is taken.
  const auto open = trimmedPlane({liUvLine(0.3f, 0.2f, 0.3f, 0.8f)});
  SRF_LINE_INTEG(open.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, sums);
  EXPECT_NEAR(sums[0], 1.0f, 1e-5);
  // Not a trimmed surface: sums stay 0.
  std::vector<int32_t> plane(28, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, plane.data());
  plane[1] = 28;
  gCalls = 0;
  SRF_LINE_INTEG(plane.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, sums);
  EXPECT_EQ(gCalls, 0);
  EXPECT_EQ(sums[1], 0.0f);
}

int gFieldStatus = 0;
// A trimmed surface over a wall of one narrow knot span, its loops' box
// [0, 0.8] x [0, 1] (the running u is the wall's own u) and the loop
// [0.1, 0.7] x [0.1, 0.9]: degree 1 across, flat from x = 0 to 5 (u 0 to
// 0.5), up to z = 3 at x = 5 over u 0.5 to 0.5 + g, down to z = 0 at x = 10
// (u 1); y = 2 v.
std::vector<int32_t> trimmedWall(float g) {
  std::vector<int32_t> b = trimmedPlane({square(0.1f, 0.1f, 0.7f, 0.9f)});
  b.resize(static_cast<size_t>(b[28]) + 26);  // up to the base
  std::vector<int32_t> base(27, 0);           // the form data start at word 27
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1001, GEOM_ORIGIN_OWN, 0, nullptr, base.data());
  GeomBlobSetReal(base.data(), 19, 1.0f);
  GeomBlobSetReal(base.data(), 21, 1.0f);
  const auto real = [&](float x) {
    base.push_back(0);
    GeomBlobSetReal(base.data(), static_cast<int>(base.size()) - 1, x);
  };
  base.insert(base.end(), {4, 2, 2, 2, 0});
  for (float k : {0.0f, 0.0f, 0.5f, 0.5f + g, 1.0f, 1.0f}) real(k);
  for (float k : {0.0f, 0.0f, 1.0f, 1.0f}) real(k);
  const float xz[4][2] = {{0, 0}, {5, 0}, {5, 3}, {10, 0}};
  for (int j = 0; j < 2; ++j)
    for (const auto& p : xz) real(p[0]), real(2.0f * j), real(p[1]);
  base[1] = static_cast<int32_t>(base.size());
  b.insert(b.end(), base.begin(), base.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Along a line of constant v the area density integrates to 2 times the
// profile's length over u 0.1 to 0.7: 4 flat, 3 up the wall and about 0.4
// of the slope's sqrt 34. The wall's piece is narrower than 2e-6, and with 600
// breaks before it the pieces number more than 501: both were left out.
TEST(LineIntegrals, NarrowPiecesAndManyBreaksAreAllIntegrated) {
  const float g = 1.5e-6f;
  const auto blob = trimmedWall(g);
  const double want = 2.0 * (4.0 + 3.0 + (0.2 - g) / (0.5 - g) * std::sqrt(34.0));
  const int along = 2, comps = 3;
  const float v = 0.5f;
  std::vector<float> knots = {0.5f / 0.8f, (0.5f + g) / 0.8f};
  std::vector<float> many;
  for (int i = 0; i < 600; ++i) many.push_back(0.125f + 0.49f * static_cast<float>(i) / 600.0f);
  many.insert(many.end(), knots.begin(), knots.end());
  for (const std::vector<float>* breaks : {&knots, &many}) {
    SCOPED_TRACE(breaks->size());
    float sums[3] = {};
    const int count = static_cast<int>(breaks->size());
    SRF_LINE_INTEG(blob.data(), &along, &v, &count, breaks->data(), areaIntegrand, &comps, sums);
    EXPECT_NEAR(sums[0], 0.6f / 0.8f, 1e-5);
    EXPECT_NEAR(sums[1], want, 0.3);
  }
}

int unitField(int, const float*, float* value) {
  *value = 1.0f;
  return 0;
}

// A line across a trimmed plane with a row of holes 0.001 wide every 0.002
// from u = 0.1: more crossings than 500 (plain) and 50 (field weighted),
// the limits past which the whole line, holes and all, was integrated.
TEST(LineIntegrals, EveryCrossingOfARowOfHolesCounts) {
  for (int holes : {30, 300}) {
    SCOPED_TRACE(holes);
    std::vector<std::vector<float>> loops = {square(0.05f, 0.1f, 0.75f, 0.9f)};
    for (int i = 0; i < holes; ++i) {
      const float u0 = 0.1f + 0.002f * static_cast<float>(i);
      loops.push_back(square(u0, 0.4f, u0 + 0.001f, 0.6f));
    }
    const auto blob = trimmedPlane(loops);
    const int along = 2, none = 0, comps = 3;
    const float v = 0.5f;
    // Inside: 0.7 less the holes' 0.001 each, over L = 0.8.
    const double inside = (0.7 - 0.001 * holes) / 0.8;
    float sums[3] = {};
    SRF_LINE_INTEG(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, sums);
    EXPECT_NEAR(sums[0], inside, 1e-4);
    EXPECT_NEAR(sums[1], 6.4 * inside, 1e-3);
    // Weighted by a field of 1 everywhere: the same.
    SrfLineIntegSetFieldHooks(SrfLineFieldHooks{unitField});
    const int field = 3;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float weighted[3] = {};
    EXPECT_EQ(SRF_LINE_INTEG_FIELD(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, &field, identity,
                                   weighted),
              0);
    SrfLineIntegSetFieldHooks(SrfLineFieldHooks{});
    EXPECT_NEAR(weighted[0], inside, 1e-4);
    EXPECT_NEAR(weighted[1], 6.4 * inside, 1e-3);
  }
}

int xField(int fieldId, const float* point, float* value) {
  EXPECT_EQ(fieldId, 12);
  *value = point[0];
  return gFieldStatus;
}

TEST(LineIntegrals, FieldWeightedAtTransformedPoints) {
  const auto blob = trimmedPlane({square(0.25f, 0.2f, 0.75f, 0.8f)});
  const int along = 2, none = 0, comps = 3, field = 12;
  const float v = 0.5f;
  // Moves points by +1 in x.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  float sums[3] = {9, 9, 9};
  SrfLineIntegSetFieldHooks(SrfLineFieldHooks{});
  EXPECT_EQ(SRF_LINE_INTEG_FIELD(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, &field, m, sums), 1);
  SrfLineIntegSetFieldHooks(SrfLineFieldHooks{xField});
  gFieldStatus = 0;
  EXPECT_EQ(SRF_LINE_INTEG_FIELD(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, &field, m, sums), 0);
  // f = 4 u + 1 over u in [0.25, 0.75]: (2 (0.75^2 - 0.25^2) + 0.5) / 0.8.
  EXPECT_NEAR(sums[0], 1.875f, 1e-5);
  EXPECT_NEAR(sums[1], 6.4f * 1.875f, 1e-4);
  gFieldStatus = 7;
  EXPECT_EQ(SRF_LINE_INTEG_FIELD(blob.data(), &along, &v, &none, nullptr, areaIntegrand, &comps, &field, m, sums), 7);
  SrfLineIntegSetFieldHooks(SrfLineFieldHooks{});
}

}  // namespace
