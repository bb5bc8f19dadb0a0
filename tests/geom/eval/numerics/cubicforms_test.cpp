// Cubic, bicubic and tricubic forms: conversions against closed forms and
// each other, patches against the same Bezier surface in the modelling
// library, edges, faces, iso-pieces and the chaining of segments.
#include "geom/eval/numerics/cubicforms.h"

#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/math/hermite.h"

namespace {

TEST(CubicForms, CurveConversionsReproduceCubics) {
  // f(t) = t^3 sampled at 0, 1/3, 2/3, 1.
  const float s[4] = {0.0f, 1.0f / 27, 8.0f / 27, 1.0f};
  float h[4], p[4];
  const int one = 1;
  FOUR_POINTS_TO_HERMITE(s, h, &one);
  CUBIC_FROM_FOUR_POINTS(s, p, &one);
  const float wantH[4] = {0, 1, 0, 3}, wantP[4] = {1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(h[i], wantH[i], 1e-5);
    EXPECT_NEAR(p[i], wantP[i], 1e-5);
  }
  // Hermite -> Bezier -> Hermite, and Hermite -> power against the basis.
  const float rec[8] = {1.5f, -2.0f, 0.7f, 3.0f, 0.0f, 4.0f, -1.0f, 2.0f};
  const int two = 2;
  float bez[8], back[8], pow[8];
  HERMITE_TO_BEZIER(rec, bez, &two);
  BEZIER_TO_HERMITE(bez, back, &two);
  HERMITE_TO_CUBIC_POWER(rec, pow, &two);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(back[i], rec[i], 1e-5);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    float v[2];
    HERMITE_CUBIC_EVAL(rec, &t, &two, v);
    for (int k = 0; k < 2; ++k) {
      const float* q = pow + 4 * k;
      EXPECT_NEAR(((q[0] * t + q[1]) * t + q[2]) * t + q[3], v[k], 1e-5);
      const float* b = bez + 4 * k;
      const float bern = (1 - t) * (1 - t) * (1 - t) * b[0] + 3 * t * (1 - t) * (1 - t) * b[1] +
                         3 * t * t * (1 - t) * b[2] + t * t * t * b[3];
      EXPECT_NEAR(bern, v[k], 1e-5);
    }
  }
}

TEST(CubicForms, QuadraticThroughThreeSamplesAndScaling) {
  // t^2 in every coordinate: (0, 0.25, 1) at s = 0.5.
  const float samples[9] = {0, 0.25f, 1, 0, 0.25f, 1, 0, 0.25f, 1};
  float power[12];
  int st = -1;
  const float half = 0.5f;
  QUADRATIC_FROM_THREE_POINTS(samples, &half, power, &st);
  ASSERT_EQ(st, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(power[4 * k], 0, 1e-5);
    EXPECT_NEAR(power[4 * k + 1], 1, 1e-5);
    EXPECT_NEAR(power[4 * k + 2], 0, 1e-5);
    EXPECT_NEAR(power[4 * k + 3], 0, 1e-5);
  }
  // Outside [0, 1], at either end, or so near one that the inversion meets
  // a pivot below 1e-6.
  for (float bad : {-0.1f, 1.2f, 0.0f, 1.0f, 1e-7f, 1.0f - 6e-8f}) {
    float keep[12];
    for (float& x : keep) x = 7.0f;
    QUADRATIC_FROM_THREE_POINTS(samples, &bad, keep, &st);
    EXPECT_NE(st, 0) << bad;
    EXPECT_EQ(keep[0], 7.0f) << "nothing written";
  }
  // Scaling by 1 collapses to the mid-point with zero tangents.
  float seg[12] = {0, 2, 1, 1, 0, 0, 3, -3, 1, 1, 0, 0};
  const float one = 1.0f;
  float mid[3];
  const float t = 0.5f;
  const int three = 3;
  HERMITE_CUBIC_EVAL(seg, &t, &three, mid);
  PWC_SEGMENT_SCALE_ABOUT_MID(seg, &one);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(seg[4 * c], mid[c], 1e-6);
    EXPECT_NEAR(seg[4 * c + 1], mid[c], 1e-6);
    EXPECT_EQ(seg[4 * c + 2], 0.0f);
    EXPECT_EQ(seg[4 * c + 3], 0.0f);
  }
}

// A straight segment from a to b.
std::vector<float> line(const float* a, const float* b) {
  std::vector<float> s(12);
  for (int c = 0; c < 3; ++c) s[4 * c] = a[c], s[4 * c + 1] = b[c], s[4 * c + 2] = s[4 * c + 3] = b[c] - a[c];
  return s;
}

TEST(CubicForms, SegmentsReorderIntoOneChain) {
  const float P[5][3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}};
  // Segments 2-3, 1-2 (reversed as 2-1), 3-4, 0-1: the first lies inside the chain.
  std::vector<float> segs;
  for (const auto& s : {line(P[2], P[3]), line(P[2], P[1]), line(P[3], P[4]), line(P[0], P[1])})
    segs.insert(segs.end(), s.begin(), s.end());
  int ids[4] = {10, 11, 12, 13};
  const int n = 4;
  const float tol = 1e-4f;
  int failed = -1, closed = -1;
  PWC_CURVE_REORDER(segs.data(), &n, ids, &tol, &failed, &closed);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(closed, 0);
  // Each segment starts where the one before ends.
  for (int k = 1; k < n; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(segs[12 * k + 4 * c], segs[12 * (k - 1) + 4 * c + 1], 1e-6) << k;
  // It runs from one end of the chain to the other, ids moved along.
  const float first = segs[0], last = segs[12 * 3 + 1];
  EXPECT_TRUE((first == 4 && last == 0) || (first == 0 && last == 4));
  std::vector<int> sorted(ids, ids + 4);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{10, 11, 12, 13}));
  // Already a chain: nothing moves.
  std::vector<float> chain;
  for (int k = 0; k < 4; ++k) {
    auto s = line(P[k], P[k + 1]);
    chain.insert(chain.end(), s.begin(), s.end());
  }
  const std::vector<float> before = chain;
  int ids2[4] = {1, 2, 3, 4};
  PWC_CURVE_REORDER(chain.data(), &n, ids2, &tol, &failed, &closed);
  EXPECT_EQ(chain, before);
  EXPECT_EQ(failed, 0);
  // A gap: failed.
  chain[12 * 2] += 0.5f;
  chain[12 * 2 + 4] += 0.5f;
  PWC_CURVE_REORDER(chain.data(), &n, ids2, &tol, &failed, &closed);
  EXPECT_EQ(failed, 1);
}

// A Hermite patch per coordinate from a Bezier net built in the library.
struct PatchCase {
  float bez[48];
  float herm[48];
  Handle(Geom_BezierSurface) lib;
  PatchCase() {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const float x = i + jitter(rng), y = j + jitter(rng), z = std::sin(float(i + j)) + jitter(rng);
        bez[i + 4 * j] = x, bez[16 + i + 4 * j] = y, bez[32 + i + 4 * j] = z;
        poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
      }
    lib = new Geom_BezierSurface(poles);
    const int three = 3;
    BEZIER_PATCH_TO_HERMITE(bez, herm, &three);
  }
};

TEST(CubicForms, PatchFormsAgainstLibrary) {
  PatchCase c;
  const int three = 3;
  float power[48], back[48];
  HERMITE_PATCH_TO_POWER(c.herm, power, &three);
  HERMITE_PATCH_TO_BEZIER(c.herm, back, &three);
  for (int i = 0; i < 48; ++i) EXPECT_NEAR(back[i], c.bez[i], 2e-5) << i;
  for (float u : {0.0f, 0.25f, 0.6f, 1.0f})
    for (float v : {0.0f, 0.4f, 1.0f}) {
      float val[3];
      const float* after = BICUBIC_HERMITE_EVAL(c.herm, &u, &v, &three, val);
      EXPECT_EQ(after, c.herm + 48);
      const gp_Pnt P = c.lib->Value(u, v);
      EXPECT_NEAR(val[0], P.X(), 1e-5);
      EXPECT_NEAR(val[1], P.Y(), 1e-5);
      EXPECT_NEAR(val[2], P.Z(), 1e-5);
      for (int k = 0; k < 3; ++k) {
        float s = 0.0f;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) s += power[16 * k + i + 4 * j] * std::pow(u, 3 - i) * std::pow(v, 3 - j);
        EXPECT_NEAR(s, val[k], 1e-4);
      }
    }
  // A patch with only P00 = 1: A(4,4) = 1, A(1,1) = 4, A(1,2) = -6.
  float unit[16] = {1}, a[16];
  const int one = 1;
  HERMITE_PATCH_TO_POWER(unit, a, &one);
  EXPECT_FLOAT_EQ(a[15], 1.0f);
  EXPECT_FLOAT_EQ(a[0], 4.0f);
  EXPECT_FLOAT_EQ(a[4], -6.0f);
  // Edges and iso-curves: u = 0 is edge 1, v = 0 edge 4; the library's iso-curves.
  float e1[12], e4[12], iu[12], iv[12];
  const int edge1 = 1, edge4 = 4;
  const float zero = 0.0f;
  BICUBIC_PATCH_EDGE(c.herm, &edge1, &three, e1);
  BICUBIC_PATCH_EDGE(c.herm, &edge4, &three, e4);
  BICUBIC_ISO_CURVE_U(c.herm, &zero, iu, &three);
  BICUBIC_ISO_CURVE_V(c.herm, &zero, iv, &three);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(iu[i], e1[i], 1e-4);
    EXPECT_NEAR(iv[i], e4[i], 1e-4);
  }
  const float u0 = 0.35f;
  BICUBIC_ISO_CURVE_U(c.herm, &u0, iu, &three);
  for (float t : {0.2f, 0.9f}) {
    float val[3];
    HERMITE_CUBIC_EVAL(iu, &t, &three, val);
    const gp_Pnt P = c.lib->Value(u0, t);
    EXPECT_NEAR(val[0], P.X(), 1e-4);
    EXPECT_NEAR(val[2], P.Z(), 1e-4);
  }
  // Scaling by 0 leaves the patches unchanged.
  float copy[48];
  std::copy(c.herm, c.herm + 48, copy);
  const float s0 = 0.0f;
  BICUBIC_PATCH_SCALE_ABOUT_MID(copy, &s0);
  for (int i = 0; i < 48; ++i) EXPECT_FLOAT_EQ(copy[i], c.herm[i]);
}

TEST(CubicForms, SolidEdgesFacesAndIsoPatches) {
  // A tricubic solid x = u^3 + v w, y = v^2 - u, z = w + u v w, built from
  // its samples on the 4 x 4 x 4 grid: each w slice as a patch, then along w.
  auto f = [](int c, float u, float v, float w) {
    return c == 0 ? u * u * u + v * w : (c == 1 ? v * v - u : w + u * v * w);
  };
  const float t[4] = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
  float solid[3 * 64];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r)
      for (int s = 0; s < 4; ++s) {
        // Hermite data along w at this (r, s) from the slice patches.
        float samples[4], h[4];
        for (int q = 0; q < 4; ++q) {
          float grid[16], patch[16];
          for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) grid[i + 4 * j] = f(c, t[i], t[j], t[q]);
          const int one = 1;
          BICUBIC_POINTS_TO_HERMITE(grid, patch, &one);
          samples[q] = patch[r + 4 * s];
        }
        const int one = 1;
        FOUR_POINTS_TO_HERMITE(samples, h, &one);
        for (int q = 0; q < 4; ++q) solid[64 * c + r + 4 * s + 16 * q] = h[q];
      }
  const int three = 3;
  for (float u : {0.0f, 0.3f, 1.0f})
    for (float v : {0.2f, 1.0f})
      for (float w : {0.0f, 0.7f}) {
        float val[3];
        TRICUBIC_HERMITE_EVAL(solid, &u, &v, &w, &three, val);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(val[c], f(c, u, v, w), 1e-5);
      }
  // Edge 9 runs in w at u = v = 0; edge 2 in u at v = 1, w = 0.
  const int e9 = 9, e2 = 2;
  float r9[12], r2[12];
  TRICUBIC_SOLID_EDGE(solid, &e9, &three, r9);
  TRICUBIC_SOLID_EDGE(solid, &e2, &three, r2);
  for (float x : {0.25f, 0.8f}) {
    float a[3], b[3];
    HERMITE_CUBIC_EVAL(r9, &x, &three, a);
    HERMITE_CUBIC_EVAL(r2, &x, &three, b);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(a[c], f(c, 0, 0, x), 1e-5);
      EXPECT_NEAR(b[c], f(c, x, 1, 0), 1e-5);
    }
  }
  // Face 5 (w = 0) is the first block; the iso-patch at w = 0 matches it.
  const int f5 = 5, f2 = 2;
  float face[48], iso[48], face2[48];
  TRICUBIC_SOLID_FACE(solid, &f5, &three, face);
  const float zero = 0.0f;
  TRICUBIC_ISO_PATCH_W(solid, &zero, iso, &three);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(face[16 * c + i], solid[64 * c + i]);
      EXPECT_NEAR(iso[16 * c + i], face[16 * c + i], 2e-4);
    }
  // Face 2 (u = 1) runs in (v, w).
  TRICUBIC_SOLID_FACE(solid, &f2, &three, face2);
  const float a = 0.4f, b = 0.6f;
  float val[3];
  BICUBIC_HERMITE_EVAL(face2, &a, &b, &three, val);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(val[c], f(c, 1, a, b), 1e-5);
  // Iso-patch at v = 0.5 runs in (u, w).
  const float half = 0.5f;
  TRICUBIC_ISO_PATCH_V(solid, &half, iso, &three);
  BICUBIC_HERMITE_EVAL(iso, &a, &b, &three, val);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(val[c], f(c, a, 0.5f, b), 1e-4);
  // Power to samples.
  const float pw[4] = {1, 0, 0, 0};
  float smp[4];
  const int one = 1;
  CUBIC_POWER_TO_FOUR_POINTS(pw, smp, &one);
  EXPECT_NEAR(smp[1], 1.0f / 27, 1e-6);
  EXPECT_NEAR(smp[2], 8.0f / 27, 1e-6);
}

}  // namespace
