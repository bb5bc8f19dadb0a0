// Curve samples carried into a surface's parameter square: start guesses,
// tangents against the closed form of a plane and a cylinder, seam repairs
// and the degenerate-edge rules worked by hand on scripted projections.
#include "geom/build/uvproject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"

namespace h53_uvproject_test {

const double kPi = 3.14159265358979323846;

std::vector<int32_t> surfaceHeader(int form, int closedU, int closedV, int noClamp) {
  std::vector<int32_t> b(40, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, form, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[GEOM_SURFACE_CLOSED_U] = closedU;
  b[GEOM_SURFACE_CLOSED_V] = closedV;
  b[GEOM_SURFACE_NO_CLAMP] = noClamp;
  b[1] = 40;
  return b;
}

// What each projection was asked: the start guess and the no-clamp word.
struct Call {
  float u, v;
  int32_t noClamp;
};
std::vector<Call> gCalls;

// Plane z = 0 over [0, 4] x [0, 2]: u = x / 4, v = y / 2.
void planeNearest(const float* p, const int32_t* blob, MemWordIndex, float* u, float* v, float* r) {
  gCalls.push_back({*u, *v, blob[GEOM_SURFACE_NO_CLAMP]});
  *u = p[0] / 4.0f, *v = p[1] / 2.0f;
  const float res[12] = {p[0], p[1], 0, 0, 0, 8, 4, 0, 0, 0, 2, 0};
  std::copy(res, res + 12, r);
}

// Cylinder of radius 2 and height 3 about z: u = angle / 2 pi in [0, 1),
// v = z / 3.
void cylinderNearest(const float* p, const int32_t* blob, MemWordIndex, float* u, float* v, float* r) {
  gCalls.push_back({*u, *v, blob[GEOM_SURFACE_NO_CLAMP]});
  double a = std::atan2(p[1], p[0]);
  if (a < 0) a += 2 * kPi;
  *u = static_cast<float>(a / (2 * kPi)), *v = p[2] / 3.0f;
  const double c = std::cos(a), s = std::sin(a);
  const double su[3] = {-2 * 2 * kPi * s, 2 * 2 * kPi * c, 0}, sv[3] = {0, 0, 3};
  const double n[3] = {su[1] * sv[2], -su[0] * sv[2], 0};
  const double res[12] = {2 * c, 2 * s, p[2], n[0], n[1], n[2], su[0], su[1], su[2], sv[0], sv[1], sv[2]};
  for (int k = 0; k < 12; ++k) r[k] = static_cast<float>(res[k]);
}

// Projections scripted by hand: the k-th call answers gScript[k].
std::vector<std::pair<float, float>> gScript;
void scriptedNearest(const float*, const int32_t* blob, MemWordIndex, float* u, float* v, float* r) {
  gCalls.push_back({*u, *v, blob[GEOM_SURFACE_NO_CLAMP]});
  const auto uv = gScript.at(gCalls.size() - 1);
  *u = uv.first, *v = uv.second;
  const float res[12] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
  std::copy(res, res + 12, r);
}

struct Hook {
  explicit Hook(void (*f)(const float*, const int32_t*, MemWordIndex, float*, float*, float*)) {
    GeomBuildHooks h;
    h.surfaceNearestPoint = f;
    GeomBuildSetHooks(h);
    gCalls.clear();
  }
  ~Hook() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

TEST(UvSamplesProject, PlaneStartsFromThePreviousSampleAndGivesEveryTangent) {
  Hook hook(planeNearest);
  std::vector<int32_t> plane = surfaceHeader(1013, 0, 0, 0);
  // The line from (0.4, 0.2) to (3.6, 1.8) with derivative (3.2, 1.6, 0.5):
  // the part out of the plane drops, and in the square (0.8, 0.8).
  const int n = 5;
  std::vector<float> pts, ders;
  for (int i = 0; i < n; ++i) {
    const float t = i / 4.0f;
    pts.insert(pts.end(), {0.4f + 3.2f * t, 0.2f + 1.6f * t, 0.0f});
    ders.insert(ders.end(), {3.2f, 1.6f, 0.5f});
  }
  std::vector<int> flags(n, -1);
  ASSERT_EQ(UvSamplesProject(plane.data(), 0, UvEdgeRecord{}, n, pts.data(), ders.data(), flags.data()), 0);
  ASSERT_EQ(gCalls.size(), 5u);
  EXPECT_EQ(gCalls[0].u, -1.0f);
  EXPECT_EQ(gCalls[0].v, -1.0f);
  for (int i = 0; i < n; ++i) {
    const float t = i / 4.0f;
    EXPECT_NEAR(pts[3 * i], 0.1f + 0.8f * t, 1e-6);
    EXPECT_NEAR(pts[3 * i + 1], 0.1f + 0.8f * t, 1e-6);
    EXPECT_EQ(pts[3 * i + 2], 0.0f);
    if (i > 0) {
      EXPECT_FLOAT_EQ(gCalls[i].u, pts[3 * (i - 1)]);
      EXPECT_FLOAT_EQ(gCalls[i].v, pts[3 * (i - 1) + 1]);
    }
    EXPECT_EQ(flags[i], 1);
    // The unit chord (3.2, 1.6) / |.| in the square: divided by (4, 2).
    const double l = std::hypot(3.2, 1.6);
    EXPECT_NEAR(ders[3 * i], 3.2 / l / 4.0, 1e-6);
    EXPECT_NEAR(ders[3 * i + 1], 1.6 / l / 2.0, 1e-6);
  }
}

TEST(UvSamplesProject, WithoutASearchNothingChanges) {
  GeomBuildSetHooks(GeomBuildHooks{});
  std::vector<int32_t> plane = surfaceHeader(1013, 0, 0, 0);
  float pts[3] = {1, 2, 3}, ders[3] = {1, 0, 0};
  int flag = -1;
  EXPECT_EQ(UvSamplesProject(plane.data(), 0, UvEdgeRecord{}, 1, pts, ders, &flag), 1);
  EXPECT_EQ(pts[0], 1.0f);
  EXPECT_EQ(flag, -1);
}

TEST(UvSamplesProject, CylinderTangentsAndGuessesNearTheSeam) {
  Hook hook(cylinderNearest);
  std::vector<int32_t> cyl = surfaceHeader(1014, 1, 0, 0);
  // A helix z = 0.6 + 0.3 a over angles 0.3 .. 5.9 rad.
  const int n = 8;
  std::vector<float> pts, ders;
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) {
    const double a = 0.3 + 5.6 * i / (n - 1);
    angles.push_back(a);
    pts.insert(pts.end(), {static_cast<float>(2 * std::cos(a)), static_cast<float>(2 * std::sin(a)),
                           static_cast<float>(0.6 + 0.3 * a)});
    ders.insert(ders.end(), {static_cast<float>(-2 * std::sin(a)), static_cast<float>(2 * std::cos(a)), 0.3f});
  }
  std::vector<int> flags(n, -1);
  ASSERT_EQ(UvSamplesProject(cyl.data(), 0, UvEdgeRecord{}, n, pts.data(), ders.data(), flags.data()), 0);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(pts[3 * i], angles[i] / (2 * kPi), 1e-6);
    EXPECT_NEAR(pts[3 * i + 1], (0.6 + 0.3 * angles[i]) / 3.0, 1e-6);
    ASSERT_EQ(flags[i], 1);
    // du/dv in the square is (1 / 2 pi) : (0.3 / 3), as the curve's a-rate.
    const double du = ders[3 * i], dv = ders[3 * i + 1];
    EXPECT_NEAR(dv / du, (0.3 / 3.0) / (1 / (2 * kPi)), 1e-4);
    EXPECT_GT(du, 0);
  }
  // u of sample 1 is 0.048 (< 0.1): the search for sample 2 starts without
  // a guess; samples 2 .. 6 lie between 0.1 and 0.9 and are handed on.
  EXPECT_EQ(gCalls[1].u, -1.0f);
  for (int i = 2; i < n; ++i) {
    const float prev = pts[3 * (i - 1)];
    if (prev > 0.1f && prev < 0.9f)
      EXPECT_FLOAT_EQ(gCalls[i].u, prev) << i;
    else
      EXPECT_EQ(gCalls[i].u, -1.0f) << i;
  }
}

TEST(UvSamplesProject, AJumpAcrossTheSeamMovesTheSampleOnTheSeam) {
  Hook hook(scriptedNearest);
  std::vector<int32_t> cyl = surfaceHeader(1014, 1, 0, 0);
  // u(4) = 0.99995 then u(5) = 0.3: the earlier sample goes to 0.
  gScript = {{0.6f, 0.5f}, {0.8f, 0.5f}, {0.95f, 0.5f}, {0.99995f, 0.5f}, {0.3f, 0.5f}};
  std::vector<float> pts(15, 0.0f), ders(15, 1.0f);
  std::vector<int> flags(5);
  ASSERT_EQ(UvSamplesProject(cyl.data(), 0, UvEdgeRecord{}, 5, pts.data(), ders.data(), flags.data()), 0);
  EXPECT_EQ(pts[9], 0.0f);
  EXPECT_EQ(pts[12], 0.3f);
  // The last sample settles onto the square's side: 0.99997 -> 1.
  gCalls.clear();
  gScript = {{0.5f, 0.5f}, {0.9f, 0.5f}, {0.99997f, 0.5f}};
  std::vector<float> p3(9, 0.0f), d3(9, 1.0f);
  std::vector<int> f3(3);
  ASSERT_EQ(UvSamplesProject(cyl.data(), 0, UvEdgeRecord{}, 3, p3.data(), d3.data(), f3.data()), 0);
  EXPECT_EQ(p3[6], 1.0f);
}

// Degenerate-edge cases: scripted (u, v) per projection, the expected
// stored parameters worked by hand.
struct EdgeCase {
  const char* name;
  UvEdgeRecord edges;
  int noClamp;
  std::vector<std::pair<float, float>> script;
  std::vector<std::pair<float, float>> expected;
  std::vector<int32_t> noClampSeen;  // word 24 during each projection
};

TEST(UvSamplesProject, DegenerateEdgeRules) {
  const std::vector<EdgeCase> cases = {
      // Into an apex at u = 0 with u falling: the snapped sample repeats v.
      {"apex at 0, u falling",
       {1, 1, 0},
       0,
       {{0.5f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.6f}, {0.001f, 0.9f}},
       {{0.5f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.6f}, {0.0f, 0.6f}},
       {0, 0, 0, 0}},
      // Into an apex at u = 1 with u rising: v extrapolated from the two
      // samples before, 0.6 + 0.1 / 0.2 x 0.2 = 0.7.
      {"apex at 1, u rising",
       {1, 0, 1},
       0,
       {{0.4f, 0.4f}, {0.6f, 0.5f}, {0.8f, 0.6f}, {0.9995f, 0.1f}},
       {{0.4f, 0.4f}, {0.6f, 0.5f}, {0.8f, 0.6f}, {1.0f, 0.7f}},
       {0, 0, 0, 0}},
      // Extrapolation clamped to [0, 1]: 0.9 + 0.5 / 0.2 x 0.2 -> 1.
      {"apex at 1, clamped",
       {1, 0, 1},
       0,
       {{0.4f, 0.2f}, {0.6f, 0.4f}, {0.8f, 0.9f}, {0.9995f, 0.1f}},
       {{0.4f, 0.2f}, {0.6f, 0.4f}, {0.8f, 0.9f}, {1.0f, 1.0f}},
       {0, 0, 0, 0}},
      // Starting at the apex: v of sample 1 from samples 2 and 3 at the
      // end: da = 0.2, db = 0.1, step 0.2 -> 0.3 - 0.1 = 0.2.
      {"starts at the apex",
       {1, 1, 0},
       0,
       {{0.0015f, 0.9f}, {0.2f, 0.3f}, {0.4f, 0.4f}, {0.6f, 0.5f}},
       {{0.0f, 0.2f}, {0.2f, 0.3f}, {0.4f, 0.4f}, {0.6f, 0.5f}},
       {0, 0, 0, 0}},
      // Edges of constant v (e = 2): a is v. v falls into the edge v = 0.
      {"edge of constant v",
       {2, 1, 0},
       0,
       {{0.2f, 0.5f}, {0.4f, 0.3f}, {0.6f, 0.1f}, {0.9f, 0.0005f}},
       {{0.2f, 0.5f}, {0.4f, 0.3f}, {0.6f, 0.1f}, {0.6f, 0.0f}},
       {0, 0, 0, 0}},
      // Both edges degenerate and the no-clamp flag set: the first search
      // (guess -1) and those whose guess lies within 0.25 of an edge run
      // with the flag off. A result beyond an edge is snapped onto it.
      {"both edges, no clamp",
       {1, 1, 1},
       1,
       {{0.3f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.5f}, {1.05f, 0.5f}},
       {{0.3f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.5f}, {1.0f, 0.5f}},
       {0, 1, 1, 0}},
  };
  for (const EdgeCase& c : cases) {
    Hook hook(scriptedNearest);
    gScript = c.script;
    std::vector<int32_t> s = surfaceHeader(1015, 0, 0, c.noClamp);
    const int n = static_cast<int>(c.script.size());
    std::vector<float> pts(3 * n, 7.0f), ders(3 * n, 1.0f);
    std::vector<int> flags(n, -1);
    ASSERT_EQ(UvSamplesProject(s.data(), 0, c.edges, n, pts.data(), ders.data(), flags.data()), 0) << c.name;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(pts[3 * i], c.expected[i].first, 1e-6) << c.name << " sample " << i;
      EXPECT_NEAR(pts[3 * i + 1], c.expected[i].second, 1e-6) << c.name << " sample " << i;
      // Next to a degenerate edge no tangent is taken.
      EXPECT_EQ(flags[i], 0) << c.name;
      EXPECT_EQ(gCalls[i].noClamp, c.noClampSeen[i]) << c.name << " sample " << i;
    }
    EXPECT_EQ(s[GEOM_SURFACE_NO_CLAMP], c.noClamp) << c.name;
  }
}

TEST(UvSamplesProject, TessellatedSurfacesTakeNoTangent) {
  Hook hook(planeNearest);
  std::vector<int32_t> s = surfaceHeader(1036, 0, 0, 0);
  float pts[6] = {1, 1, 0, 2, 1, 0}, ders[6] = {1, 0, 0, 1, 0, 0};
  int flags[2] = {-1, -1};
  ASSERT_EQ(UvSamplesProject(s.data(), 0, UvEdgeRecord{}, 2, pts, ders, flags), 0);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 0);
}

}  // namespace h53_uvproject_test
