// Rays shot at B-spline surfaces of every kind the stored form admits
// (narrow knot spans, C0 knot lines, poles, weights 0.05 to 20, trimmed
// parents), checked against the modelling library's curve/surface
// intersection of the same line: the hit is the nearest crossing in front
// of the origin, and it lies on the ray and on the surface.
#include "geom/build/vectorproject.h"
#include "tests/geom/build/buildfixtures.h"
#include "tests/geom/geomtestblobs.h"

#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace vectorproject_occt_test {

using geomtest::fl;
using geomtest::word;

struct Spline {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
};

// A clamped knot vector of n control points and order k on [0, 1]: distinct
// interior values, about a third of them a narrow gap (1.2e-6 to 1e-3, even
// in the logarithm) after their predecessor, each repeated up to k - 1
// times (a C0 joint at k - 1). Single-precision values.
std::vector<double> wideKnots(std::mt19937& g, int n, int k) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> gaps;
  std::vector<int> mult;
  std::vector<char> narrow;
  for (int left = n - k; left > 0;) {
    const int m = std::min(left, 1 + static_cast<int>(g() % static_cast<unsigned>(std::max(1, k - 1))));
    const bool thin = !gaps.empty() && unit(g) < 0.35;
    gaps.push_back(thin ? std::exp(std::log(1.2e-6) + unit(g) * (std::log(1e-3) - std::log(1.2e-6))) : 0.3 + unit(g));
    narrow.push_back(thin ? 1 : 0);
    mult.push_back(m);
    left -= m;
  }
  double wide = 0.3 + unit(g), fixed = 0.0;  // the last gap, up to 1
  for (size_t i = 0; i < gaps.size(); ++i) (narrow[i] ? fixed : wide) += gaps[i];
  const double stretch = (1.0 - fixed) / wide;
  std::vector<double> knots(static_cast<size_t>(k), 0.0);
  double x = 0.0;
  for (size_t i = 0; i < gaps.size(); ++i) {
    x += narrow[i] ? gaps[i] : gaps[i] * stretch;
    const double v = fl(x);
    if (!(v > knots.back() + 1e-6) || v >= 1.0) continue;
    knots.insert(knots.end(), static_cast<size_t>(mult[i]), v);
  }
  // Values lost to rounding give their room back as the last ones.
  while (static_cast<int>(knots.size()) < n) knots.push_back(fl(0.5 * (knots.back() + 1.0)));
  knots.insert(knots.end(), static_cast<size_t>(k), 1.0);
  return knots;
}

void splitKnots(const std::vector<double>& full, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  std::vector<double> kv;
  std::vector<int> m;
  for (double x : full) {
    if (!kv.empty() && x == kv.back())
      ++m.back();
    else
      kv.push_back(x), m.push_back(1);
  }
  knots.Resize(1, static_cast<int>(kv.size()), false);
  mults.Resize(1, static_cast<int>(kv.size()), false);
  for (size_t i = 0; i < kv.size(); ++i)
    knots.SetValue(static_cast<int>(i) + 1, kv[i]), mults.SetValue(static_cast<int>(i) + 1, m[i]);
}

// A wavy B-spline over about [0, 10] x [0, 8], heights up to 2.5, so that
// slanted rays cross it several times; rational with weights 0.05 to 20;
// its v = 0 edge collapsed to one point when `pole`.
Spline wavySurface(std::mt19937& g, int ku, int kv, int su, int sv, bool rational, bool pole) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), lw(std::log(0.05), std::log(20.0));
  const int a = su + ku - 1, b = sv + kv - 1;
  const std::vector<double> uk = wideKnots(g, a, ku), vk = wideKnots(g, b, kv);
  std::vector<int32_t> data = {a, b, ku, kv, rational ? 1 : 0};
  for (double x : uk) data.push_back(word(x));
  for (double x : vk) data.push_back(word(x));
  TColgp_Array2OfPnt net(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double wt = rational ? fl(std::exp(lw(g))) : 1.0;
      if (rational) data.push_back(word(wt));
      w.SetValue(i + 1, j + 1, wt);
    }
  const double apex[3] = {fl(5.0 + unit(g)), fl(-1.0), fl(0.5 * unit(g))};
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      double x = fl(i * (10.0 / (a - 1)) + 0.2 * unit(g)), y = fl(j * (8.0 / (b - 1)) + 0.2 * unit(g)),
             z = fl(2.5 * unit(g));
      if (pole && j == 0) x = apex[0], y = apex[1], z = apex[2];
      data.insert(data.end(), {word(x), word(y), word(z)});
      net.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
    }
  TColStd_Array1OfReal uks(1, 1), vks(1, 1);
  TColStd_Array1OfInteger ums(1, 1), vms(1, 1);
  splitKnots(uk, uks, ums);
  splitKnots(vk, vks, vms);
  Spline s;
  s.name = "orders " + std::to_string(ku) + "x" + std::to_string(kv) + " spans " + std::to_string(su) + "x" +
           std::to_string(sv) + (rational ? " rational" : "") + (pole ? " pole" : "");
  s.blob = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
  s.occ = rational ? new Geom_BSplineSurface(net, w, uks, vks, ums, vms, ku - 1, kv - 1)
                   : new Geom_BSplineSurface(net, uks, vks, ums, vms, ku - 1, kv - 1);
  return s;
}

// The ray distance of the library's nearest crossing in front of the
// origin, or a huge value when it finds none.
double occNearest(const Handle(Geom_Surface) & s, const double* o, const double* d) {
  GeomAPI_IntCS ix(new Geom_Line(gp_Pnt(o[0], o[1], o[2]), gp_Dir(d[0], d[1], d[2])), s);
  double best = HUGE_VAL;
  if (!ix.IsDone()) return best;
  for (int i = 1; i <= ix.NbPoints(); ++i) {
    double u, v, w;
    ix.Parameters(i, u, v, w);
    if (w > 1e-6) best = std::min(best, w);
  }
  return best;
}

// Shoots one ray (max 2) at the surface and checks the answer: a hit lies
// on the ray and on the surface at its (u, v), and lies no farther than the
// library's nearest crossing; with no hit, the library finds none either.
// Returns 1 when our hit is nearer than the library's (a crossing it
// missed, checked genuine), else 0.
int checkRay(const Spline& s, const std::vector<int32_t>& blob, const float* of, const float* df,
             const std::string& what) {
  SCOPED_TRACE(s.name + ", " + what);
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, blob.data(), &one, samples.data(), box.data());
  float origin[3] = {of[0], of[1], of[2]}, dir[3] = {df[0], df[1], df[2]}, hits[6] = {}, u = -1, v = -1;
  int count = 0;
  TRIM_SURFACE_GRID_EVAL(&one, blob.data(), &index, origin, dir, &two, samples.data(), box.data(), &count, hits, &u,
                         &v);
  const double len = std::sqrt(double{df[0]} * df[0] + double{df[1]} * df[1] + double{df[2]} * df[2]);
  const double o[3] = {of[0], of[1], of[2]}, d[3] = {df[0] / len, df[1] / len, df[2] / len};
  const double ref = occNearest(s.occ, o, d);
  if (count != 2) {
    EXPECT_EQ(ref, HUGE_VAL) << "missed the crossing at " << ref;
    return 0;
  }
  const double h[3] = {hits[3], hits[4], hits[5]}, D[3] = {h[0] - o[0], h[1] - o[1], h[2] - o[2]};
  const double t = D[0] * d[0] + D[1] * d[1] + D[2] * d[2];
  const double off[3] = {D[0] - t * d[0], D[1] - t * d[1], D[2] - t * d[2]};
  EXPECT_LT(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), 5e-5) << "hit off the ray";
  EXPECT_GT(t, 0.0);
  // On the surface within what the single-precision (u, v) resolve: a
  // step of either moves the point by as much inside a narrow span.
  const gp_Pnt p = s.occ->Value(u, v), hp(h[0], h[1], h[2]);
  double slack = 2e-5;
  for (int k = 0; k < 2; ++k) {
    const float lo[2] = {std::nextafter(u, -1.0f), std::nextafter(v, -1.0f)};
    const float hi[2] = {std::nextafter(u, 2.0f), std::nextafter(v, 2.0f)};
    const double a = k == 0 ? std::max(0.0f, lo[0]) : u, b = k == 0 ? v : std::max(0.0f, lo[1]);
    const double c = k == 0 ? std::min(1.0f, hi[0]) : u, e = k == 0 ? v : std::min(1.0f, hi[1]);
    slack += s.occ->Value(a, b).Distance(s.occ->Value(c, e));
  }
  EXPECT_LT(p.Distance(hp), slack) << "hit off the surface at " << u << ", " << v;
  EXPECT_LE(t, ref + 1e-4 * (1.0 + ref)) << "a nearer crossing was passed";
  return t < ref - 1e-4 * (1.0 + ref) ? 1 : 0;
}

// Rays of five kinds at a surface: aimed at a random point from above or
// below; nearly level through the waves; aimed beside a knot line (within
// 1e-7 to 1e-3 of it); at the pole edge; grazing a point along a tangent,
// 1e-4 off the surface either way.
void shootRays(std::mt19937& g, const Spline& s, const std::vector<int32_t>& blob, int rays, int* nearer) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
  TColStd_Array1OfReal uk(1, s.occ->NbUKnots());
  s.occ->UKnots(uk);
  for (int r = 0; r < rays; ++r) {
    const int kind = r % 5;
    double u = unit(g), v = unit(g);
    if (kind == 2) {
      const int i = 1 + static_cast<int>(g() % static_cast<unsigned>(uk.Length()));
      const int side = unit(g) < 0.5 ? -1 : 1;
      u = std::clamp(uk(i) + side * std::exp(std::log(1e-7) + unit(g) * std::log(1e4)), 1e-3, 1.0 - 1e-3);
    }
    if (kind == 3) v = 1e-4 * unit(g);
    gp_Pnt q;
    gp_Vec su, sv;
    s.occ->D1(u, v, q, su, sv);
    float of[3], df[3];
    if (kind == 1) {
      const double y = 8.0 * unit(g), z = 1.5 * sym(g);
      const double o[3] = {-2.0, y, z}, d[3] = {1.0, 0.2 * sym(g), 0.15 * sym(g)};
      for (int c = 0; c < 3; ++c) of[c] = static_cast<float>(o[c]), df[c] = static_cast<float>(d[c]);
    } else if (kind == 4) {
      gp_Vec n = su.Crossed(sv);
      gp_Vec tan = su.Magnitude() > 1e-9 ? su : sv;
      if (n.Magnitude() < 1e-12 || tan.Magnitude() < 1e-12) continue;
      n.Normalize(), tan.Normalize();
      const double side = (unit(g) < 0.5 ? -1.0 : 1.0) * 1e-4;
      for (int c = 0; c < 3; ++c) {
        of[c] = static_cast<float>(q.Coord(c + 1) - 3.0 * tan.Coord(c + 1) + side * n.Coord(c + 1));
        df[c] = static_cast<float>(tan.Coord(c + 1));
      }
    } else {
      const double from[3] = {sym(g), sym(g), unit(g) < 0.5 ? -1.0 : 1.0};
      const double l = 4.0 + 8.0 * unit(g);
      for (int c = 0; c < 3; ++c) {
        of[c] = static_cast<float>(q.Coord(c + 1) + l * from[c]);
        df[c] = static_cast<float>(q.Coord(c + 1) - of[c]);
      }
    }
    *nearer += checkRay(s, blob, of, df, "ray " + std::to_string(r) + " kind " + std::to_string(kind));
  }
}

TEST(SurfaceGridEvalSplines, TheNearestCrossingOnWideSplinesMatchesTheLibrary) {
  int nearer = 0, checked = 0;
  for (unsigned seed : {11u, 2024u, 31337u, 4242u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 3; ++k) {
      const int ku = 2 + static_cast<int>(g() % 5), kv = 2 + static_cast<int>(g() % 4);
      const int su = 3 + static_cast<int>(g() % 6), sv = 2 + static_cast<int>(g() % 5);
      const Spline s = wavySurface(g, ku, kv, su, sv, (seed + k) % 2 == 1, k == 2);
      SCOPED_TRACE("seed " + std::to_string(seed));
      shootRays(g, s, s.blob, 7, &nearer);
      checked += 7;
    }
  }
  // The library's crossings are few that we alone find (grazing ones).
  EXPECT_LT(nearer, checked / 10);
}

// A trimmed surface over a wavy B-spline: the hit is the parent's, and the
// first projection entry says whether it lies in the hole.
int squareHole(const int32_t*, double u, double v) { return (u > 0.3 && u < 0.7 && v > 0.3 && v < 0.7) ? -1 : 1; }

TEST(SurfaceGridEvalSplines, TrimmedSplinesAnswerTheirParentsCrossingAndItsSide) {
  GeomBuildHooks hooks;
  hooks.classifyUvOnSurface = squareHole;
  GeomBuildSetHooks(hooks);
  int nearer = 0;
  for (unsigned seed : {5u, 77u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 2; ++k) {
      const Spline s = wavySurface(g, 3 + k, 3, 4, 3, k == 1, false);
      std::vector<float> loops;
      buildfixtures::uvRectangle(loops, 0, 1, 0, 1, true);
      const int n = 1, m[1] = {4}, edges[1] = {1}, E[1] = {4};
      int size = 0;
      SGM_TRIMMED_SURFACE_SIZE(s.blob.data(), &n, m, edges, E, &size);
      std::vector<int32_t> trimmed(static_cast<size_t>(size), 0);
      const float a = 0.0f, b = 1.0f;
      const int origin = GEOM_ORIGIN_OWN, flag = 0;
      int flags[2];
      SGM_BUILD_TRIMMED_SURFACE(s.blob.data(), &n, m, edges, E, loops.data(), &a, &b, &a, &b, &origin, &flag, nullptr,
                                flags, trimmed.data());
      ASSERT_EQ(trimmed[0], SGM_SURFACE_FORM_TRIMMED);
      shootRays(g, s, trimmed, 5, &nearer);
      // Straight down onto the surface: status 2 in the hole, 0 outside.
      std::uniform_real_distribution<double> unit(0.05, 0.95);
      for (int r = 0; r < 4; ++r) {
        const double u = unit(g), v = unit(g);
        const gp_Pnt q = s.occ->Value(u, v);
        float P[3] = {static_cast<float>(q.X()), static_cast<float>(q.Y()), 9.0f}, pt[3], pu = -1, pv = -1;
        const float d[3] = {0, 0, -1};
        int status = -1;
        std::vector<int32_t> work = trimmed;
        SURFACE_PROJECT_ALONG_VECTOR(P, d, work.data(), &pu, &pv, pt, &status);
        ASSERT_NE(status, 1);
        const double o[3] = {P[0], P[1], 9.0 + 10.0}, down[3] = {0, 0, -1};
        const double ref = occNearest(s.occ, o, down);
        EXPECT_NEAR(pt[2], 19.0 - ref, 1e-4);
        EXPECT_EQ(status, squareHole(nullptr, pu, pv) < 0 ? 2 : 0);
      }
    }
  }
  GeomBuildSetHooks(GeomBuildHooks{});
  EXPECT_LE(nearer, 2);
}

// A wall one knot span of 1e-5 wide: degree 1 across, flat from x = 0 to
// 5, up to z = 3 at x = 5, then down to z = 0 at x = 10. A level ray at
// height 1 meets the wall at x = 5 first and the slope at x = 25 / 3 after;
// no sample lies on the wall.
TEST(SurfaceGridEvalSplines, ALevelRayMeetsTheWallOfANarrowSpanFirst) {
  const float g = 1e-5f;
  std::vector<int32_t> data = {4, 2, 2, 2, 0};
  for (double k : {0.0, 0.0, 0.5, 0.5 + g, 1.0, 1.0}) data.push_back(word(k));
  for (double k : {0.0, 0.0, 1.0, 1.0}) data.push_back(word(k));
  const double xz[4][2] = {{0, 0}, {5, 0}, {5, 3}, {10, 0}};
  for (int j = 0; j < 2; ++j)
    for (const auto& p : xz) data.insert(data.end(), {word(p[0]), word(2.0 * j), word(p[1])});
  const std::vector<int32_t> wall = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, wall.data(), &one, samples.data(), box.data());
  struct Row {
    float y, z;
    double x;
  } rows[] = {{1.0f, 1.0f, 5.0}, {0.3f, 2.5f, 5.0}, {1.7f, 0.2f, 5.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.z);
    float o[3] = {-1.0f, r.y, r.z}, d[3] = {1, 0, 0}, hits[6], u, v;
    int count = 0;
    TRIM_SURFACE_GRID_EVAL(&one, wall.data(), &index, o, d, &two, samples.data(), box.data(), &count, hits, &u, &v);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(hits[3], r.x, 1e-5);
    EXPECT_NEAR(hits[4], r.y, 1e-5);
    EXPECT_NEAR(hits[5], r.z, 1e-5);
    EXPECT_GE(u, 0.5f);
    EXPECT_LE(u, 0.5f + g);
    // The projection along the vector from beyond the slope looks back.
    float P[3] = {12.0f, r.y, r.z}, q[3], pu, pv;
    const float back[3] = {-1, 0, 0};
    int status = -1;
    std::vector<int32_t> work = wall;
    SURFACE_PROJECT_ALONG_VECTOR(P, back, work.data(), &pu, &pv, q, &status);
    ASSERT_EQ(status, 0);
    // From 10 behind P, at x = 22, the slope at x = 10 - 5 z / 3 is first.
    EXPECT_NEAR(q[0], 10.0 - 5.0 * r.z / 3.0, 1e-4);
  }
}

// A ridge whose top, a C0 knot line at x = 3, lies 5e-7 below a level ray
// at height 1 (within the hit tolerance of the scene), then a slope the ray
// crosses at x = 7: the crossing is the hit, not the point where the ray
// only passes the ridge. Degree 1 across: (0, 0), (3, 1 - 5e-7), (6, 0.5),
// (9, 2) in (x, z); y = 2 v.
TEST(SurfaceGridEvalSplines, ARayPassingJustAboveARidgeHitsTheSlopeItCrosses) {
  std::vector<int32_t> data = {4, 2, 2, 2, 0};
  for (double k : {0.0, 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0, 1.0}) data.push_back(word(k));
  for (double k : {0.0, 0.0, 1.0, 1.0}) data.push_back(word(k));
  const double xz[4][2] = {{0, 0}, {3, 1.0 - 5e-7}, {6, 0.5}, {9, 2}};
  for (int j = 0; j < 2; ++j)
    for (const auto& p : xz) data.insert(data.end(), {word(p[0]), word(2.0 * j), word(p[1])});
  const std::vector<int32_t> ridge = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, ridge.data(), &one, samples.data(), box.data());
  for (const float y : {0.3f, 1.0f, 1.6f}) {
    float o[3] = {-1.0f, y, 1.0f}, d[3] = {1, 0, 0}, hits[6], u, v;
    int count = 0;
    TRIM_SURFACE_GRID_EVAL(&one, ridge.data(), &index, o, d, &two, samples.data(), box.data(), &count, hits, &u, &v);
    ASSERT_EQ(count, 2) << y;
    EXPECT_NEAR(hits[3], 7.0, 1e-5) << y;
    EXPECT_NEAR(hits[5], 1.0, 1e-6) << y;
    EXPECT_NEAR(u, 2.0 / 3.0 + 1.0 / 9.0, 1e-6) << y;
  }
}

// A whole torus (major radius 3, minor 1, about z): rays from all round,
// through the hole and along its equator meet it up to four times; the
// analytic surface gets the dense search.
TEST(SurfaceGridEvalAnalytic, TheNearestCrossingOfAWholeTorusMatchesTheLibrary) {
  const double kTwoPi = 6.283185307179586;
  std::vector<int32_t> torus =
      geomtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, {word(3), word(1), word(0), word(kTwoPi), word(0), word(kTwoPi)});
  torus[GEOM_SURFACE_CLOSED_U] = torus[GEOM_SURFACE_CLOSED_V] = 1;
  const Handle(Geom_Surface) occ = new Geom_ToroidalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3.0, 1.0);
  const int one = 1, index = 1, two = 2;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, torus.data(), &one, samples.data(), box.data());
  for (unsigned seed : {3u, 19u, 808u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
    for (int r = 0; r < 12; ++r) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " ray " + std::to_string(r));
      float o[3], d[3];
      if (r % 3 == 0) {
        // Level, through the hole or past it: up to four crossings.
        const double a = kTwoPi * unit(g), off = 3.5 * sym(g), z = 0.9 * sym(g);
        const double dir[3] = {std::cos(a), std::sin(a), 0.05 * sym(g)};
        for (int c = 0; c < 3; ++c) d[c] = static_cast<float>(dir[c]);
        o[0] = static_cast<float>(-8.0 * dir[0] - off * dir[1]),
        o[1] = static_cast<float>(-8.0 * dir[1] + off * dir[0]);
        o[2] = static_cast<float>(z);
      } else {
        // Aimed at a point of the torus from anywhere within 10 of it.
        const double th = kTwoPi * unit(g), ph = kTwoPi * unit(g), rho = 3.0 + std::cos(ph);
        const double q[3] = {rho * std::cos(th), rho * std::sin(th), std::sin(ph)};
        for (int c = 0; c < 3; ++c) {
          o[c] = static_cast<float>(10.0 * sym(g));
          d[c] = static_cast<float>(q[c] - o[c]);
        }
      }
      float origin[3] = {o[0], o[1], o[2]}, dir[3] = {d[0], d[1], d[2]}, hits[6], u = -1, v = -1;
      int count = 0;
      TRIM_SURFACE_GRID_EVAL(&one, torus.data(), &index, origin, dir, &two, samples.data(), box.data(), &count, hits,
                             &u, &v);
      const double len = std::sqrt(double{d[0]} * d[0] + double{d[1]} * d[1] + double{d[2]} * d[2]);
      const double od[3] = {o[0], o[1], o[2]}, dd[3] = {d[0] / len, d[1] / len, d[2] / len};
      const double ref = occNearest(occ, od, dd);
      if (ref == HUGE_VAL) {
        EXPECT_EQ(count, 1);
        continue;
      }
      ASSERT_EQ(count, 2) << "missed the crossing at " << ref;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(hits[3 + c], od[c] + ref * dd[c], 2e-5) << c;
      // (u, v) name the hit: the angles u 2 pi about z and v 2 pi about the tube.
      const double th = kTwoPi * u, ph = kTwoPi * v, rho = 3.0 + std::cos(ph);
      EXPECT_NEAR(rho * std::cos(th), hits[3], 2e-5);
      EXPECT_NEAR(rho * std::sin(th), hits[4], 2e-5);
      EXPECT_NEAR(std::sin(ph), hits[5], 2e-5);
    }
  }
}

}  // namespace vectorproject_occt_test

namespace vectorproject_occt_test {

// An analytic form placed by a random rotation and shift, over a random
// part of its parameters (angles wrapping past 2 pi, a cone's range
// holding both nappes and the apex), with a random orientation code, and
// the library's surface of the same placement.
struct Analytic {
  std::string name;
  int form = 0;
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
  double lo[2] = {}, width[2] = {}, k = 0.0;
  bool periodic[2] = {};
  double size = 1.0;
};

Analytic analyticForm(std::mt19937& g, int form) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
  const double kTwoPi = 6.283185307179586;
  Analytic a;
  a.form = form;
  std::vector<int32_t> data;
  double r0 = 0.0, r1 = 1.0, s0 = 0.0, s1 = 1.0, tube = 0.0;
  if (form == SGM_SURFACE_FORM_PLANE) {
    a.name = "plane";
    r0 = fl(-3.0 * unit(g)), r1 = fl(r0 + 1.0 + 3.0 * unit(g)), s0 = fl(-3.0 * unit(g)),
    s1 = fl(s0 + 1.0 + 3.0 * unit(g));
  } else if (form == SGM_SURFACE_FORM_CYLINDER || form == SGM_SURFACE_FORM_CONE || form == SGM_SURFACE_FORM_SPHERE) {
    const bool whole = unit(g) < 0.4;
    r0 = fl(kTwoPi * unit(g)), r1 = fl(r0 + (whole ? kTwoPi : 1.0 + 4.0 * unit(g)));
    a.periodic[0] = true;
    if (form == SGM_SURFACE_FORM_CYLINDER) {
      a.name = "cylinder";
      a.k = fl(0.5 + 1.5 * unit(g));
      s0 = fl(-2.0 * unit(g)), s1 = fl(s0 + 0.5 + 2.0 * unit(g));
    } else if (form == SGM_SURFACE_FORM_CONE) {
      a.name = "cone";
      a.k = fl(std::tan(0.2 + unit(g)));
      s0 = fl(-2.0 * unit(g)), s1 = fl(0.3 + 1.7 * unit(g));
    } else {
      a.name = "sphere";
      a.k = fl(0.5 + 1.5 * unit(g));
      s0 = fl(-1.5 * unit(g)), s1 = fl(std::min(1.5707, s0 + 0.5 + 2.0 * unit(g)));
    }
    data.push_back(word(a.k));
  } else {
    a.name = "torus";
    a.k = fl(2.0 + unit(g));
    tube = fl(0.5 + 0.5 * unit(g));
    data = {word(a.k), word(tube), word(0.0), word(kTwoPi), word(0.0), word(kTwoPi)};
    const bool whole = unit(g) < 0.5;
    r0 = whole ? 0.0 : fl(0.5 * unit(g)), r1 = whole ? 1.0 : fl(r0 + 0.3 + 0.5 * unit(g));
    s0 = whole ? 0.0 : fl(0.5 * unit(g)), s1 = whole ? 1.0 : fl(s0 + 0.3 + 0.5 * unit(g));
    a.periodic[0] = a.periodic[1] = true;
  }
  a.blob = geomtest::surfaceBlob(form, data, r1, s1);
  a.blob[18] = word(r0), a.blob[20] = word(s0);
  a.blob[GEOM_BLOB_DIRECTION] = static_cast<int32_t>(g() % 8);
  // A rotation from a random unit quaternion, and a shift.
  double q[4];
  for (double& x : q) x = sym(g);
  const double ql = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& x : q) x /= ql;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  double shift[3];
  for (double& c : shift) c = fl(5.0 * sym(g));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a.blob[GEOM_BLOB_MATRIX + 4 * r + c] = word(rot[r][c]);
    a.blob[GEOM_BLOB_MATRIX + 4 * r + 3] = word(shift[r]);
  }
  a.blob[GEOM_BLOB_TRANSFORM] = 1;
  const gp_Ax3 ax(gp_Pnt(shift[0], shift[1], shift[2]), gp_Dir(fl(rot[0][2]), fl(rot[1][2]), fl(rot[2][2])),
                  gp_Dir(fl(rot[0][0]), fl(rot[1][0]), fl(rot[2][0])));
  a.lo[0] = r0, a.width[0] = r1 - r0, a.lo[1] = s0, a.width[1] = s1 - s0;
  if (form == SGM_SURFACE_FORM_PLANE) {
    a.occ = new Geom_Plane(ax);
  } else if (form == SGM_SURFACE_FORM_CYLINDER) {
    a.occ = new Geom_CylindricalSurface(ax, a.k);
  } else if (form == SGM_SURFACE_FORM_CONE) {
    a.occ = new Geom_ConicalSurface(ax, std::atan(a.k), 0.0);
  } else if (form == SGM_SURFACE_FORM_SPHERE) {
    a.occ = new Geom_SphericalSurface(ax, a.k);
  } else {
    a.occ = new Geom_ToroidalSurface(ax, a.k, tube);
    for (int d = 0; d < 2; ++d) a.lo[d] *= kTwoPi, a.width[d] *= kTwoPi;
  }
  return a;
}

// The library's parameter (u, v) on the blob's part: angles by whole
// turns, the cone's v as the height.
bool onPart(const Analytic& a, double u, double v) {
  const double kTwoPi = 6.283185307179586,
               p[2] = {u, a.form == SGM_SURFACE_FORM_CONE ? v * std::cos(std::atan(a.k)) : v};
  for (int d = 0; d < 2; ++d) {
    double x = p[d] - a.lo[d];
    if (a.periodic[d]) x -= kTwoPi * std::floor(x / kTwoPi);
    const bool in = (x >= -1e-9 && x <= a.width[d] + 1e-9) || (a.periodic[d] && x >= kTwoPi - 1e-9);
    if (!in) return false;
  }
  return true;
}

double occNearestOnPart(const Analytic& a, const double* o, const double* d) {
  GeomAPI_IntCS ix(new Geom_Line(gp_Pnt(o[0], o[1], o[2]), gp_Dir(d[0], d[1], d[2])), a.occ);
  double best = HUGE_VAL;
  if (!ix.IsDone()) return best;
  for (int i = 1; i <= ix.NbPoints(); ++i) {
    double u, v, w;
    ix.Parameters(i, u, v, w);
    if (w > 1e-6 && onPart(a, u, v)) best = std::min(best, w);
  }
  return best;
}

// The form's point at fractions (s, t) of its part, by the library.
gp_Pnt partPoint(const Analytic& a, double s, double t, gp_Vec* du, gp_Vec* dv) {
  double u = a.lo[0] + s * a.width[0], v = a.lo[1] + t * a.width[1];
  if (a.form == SGM_SURFACE_FORM_CONE) v /= std::cos(std::atan(a.k));
  gp_Pnt p;
  a.occ->D1(u, v, p, *du, *dv);
  return p;
}

}  // namespace vectorproject_occt_test

namespace vectorproject_occt_test {

// Rays at every analytic form, several seeds: aimed at a point of the part
// from anywhere within 8 of it; along a tangent of the part 3 before its
// point (grazing a sphere, touching a cylinder); through a cone's apex or
// a torus's hole; from inside the form. The hit is the library's nearest
// crossing on the part in front of the origin, and the blob at the
// answer's (u, v) is the hit; a tangent ray meets the part at its point of
// contact or before.
TEST(SurfaceGridEvalAnalytic, ClosedFormCrossingsOfPlacedPartsMatchTheLibrary) {
  const int forms[] = {SGM_SURFACE_FORM_PLANE, SGM_SURFACE_FORM_CYLINDER, SGM_SURFACE_FORM_CONE,
                       SGM_SURFACE_FORM_SPHERE, SGM_SURFACE_FORM_TORUS};
  int hits = 0, misses = 0;
  for (unsigned seed : {7u, 1234u, 99991u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
    for (int form : forms)
      for (int shape = 0; shape < 3; ++shape) {
        const Analytic a = analyticForm(g, form);
        const int one = 1, index = 1, two = 2;
        std::vector<float> samples(7 * 25), box(6);
        TRIM_SURFACE_GRID_CLASSIFY(&one, a.blob.data(), &one, samples.data(), box.data());
        for (int r = 0; r < 12; ++r) {
          const int kind = r % 4;
          SCOPED_TRACE(a.name + " seed " + std::to_string(seed) + " shape " + std::to_string(shape) + " ray " +
                       std::to_string(r));
          gp_Vec du, dv;
          const double pu = 0.02 + 0.96 * unit(g), pv = 0.02 + 0.96 * unit(g);
          const gp_Pnt p = partPoint(a, pu, pv, &du, &dv);
          double o[3], d[3];
          bool tangent = false;
          if (kind == 1 && form != SGM_SURFACE_FORM_PLANE && du.Magnitude() > 1e-6) {
            // Along the tangent of the angle: a line of the part only on a
            // plane.
            tangent = true;
            du.Normalize();
            for (int c = 0; c < 3; ++c) d[c] = du.Coord(c + 1), o[c] = p.Coord(c + 1) - 3.0 * d[c];
          } else if (kind == 2 && form != SGM_SURFACE_FORM_PLANE && form != SGM_SURFACE_FORM_CYLINDER &&
                     form != SGM_SURFACE_FORM_SPHERE) {
            // Through the apex, or along the torus's axis through its hole
            // (tilted by up to 0.1).
            const gp_Ax3 ax = a.occ->IsKind(STANDARD_TYPE(Geom_ConicalSurface))
                                  ? Handle(Geom_ConicalSurface)::DownCast(a.occ)->Position()
                                  : Handle(Geom_ToroidalSurface)::DownCast(a.occ)->Position();
            const gp_Pnt c0 = ax.Location();
            const gp_Dir z = ax.Direction();
            for (int c = 0; c < 3; ++c) {
              d[c] = form == SGM_SURFACE_FORM_CONE ? sym(g) : z.Coord(c + 1) + 0.1 * sym(g);
              o[c] = c0.Coord(c + 1) - (3.0 + 5.0 * unit(g)) * d[c];
            }
          } else if (kind == 3) {
            // From inside: about the part's point, a quarter of its size
            // back along the normal.
            const gp_Vec n = du.Crossed(dv);
            const double l = n.Magnitude() > 1e-12 ? 0.3 / n.Magnitude() : 0.0;
            for (int c = 0; c < 3; ++c) o[c] = p.Coord(c + 1) - l * n.Coord(c + 1), d[c] = sym(g);
          } else {
            double l = 2.0 + 6.0 * unit(g), from[3] = {sym(g), sym(g), sym(g)};
            for (int c = 0; c < 3; ++c) o[c] = p.Coord(c + 1) + l * from[c], d[c] = p.Coord(c + 1) - o[c];
          }
          float of[3], df[3];
          for (int c = 0; c < 3; ++c) of[c] = static_cast<float>(o[c]), df[c] = static_cast<float>(d[c]);
          const double len = std::sqrt(double{df[0]} * df[0] + double{df[1]} * df[1] + double{df[2]} * df[2]);
          if (!(len > 1e-6)) continue;
          const double od[3] = {of[0], of[1], of[2]}, dd[3] = {df[0] / len, df[1] / len, df[2] / len};
          float origin[3] = {of[0], of[1], of[2]}, dir[3] = {df[0], df[1], df[2]}, out[6], u = -1, v = -1;
          int count = 0;
          TRIM_SURFACE_GRID_EVAL(&one, a.blob.data(), &index, origin, dir, &two, samples.data(), box.data(), &count,
                                 out, &u, &v);
          const double ref = occNearestOnPart(a, od, dd);
          if (count != 2) {
            EXPECT_EQ(ref, HUGE_VAL) << "missed the crossing at " << ref;
            ++misses;
            continue;
          }
          ++hits;
          const double h[3] = {out[3], out[4], out[5]}, D[3] = {h[0] - od[0], h[1] - od[1], h[2] - od[2]};
          const double t = D[0] * dd[0] + D[1] * dd[1] + D[2] * dd[2];
          const double off[3] = {D[0] - t * dd[0], D[1] - t * dd[1], D[2] - t * dd[2]};
          EXPECT_LT(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), 2e-5) << "hit off the ray";
          double w[SGM_SURFACE_RESULT_DOUBLES];
          int st = 0;
          SrfevlDbl(a.blob.data(), u, v, 0, w, &st);
          ASSERT_NE(st, 1);
          EXPECT_LT(std::hypot(w[0] - h[0], w[1] - h[1], w[2] - h[2]), 5e-5) << "(u, v) name another point";
          if (tangent) {
            // Rounded to single precision, the ray touches the part about
            // 3 along (where a change of 1e-7 in the ray moves its two
            // crossings by up to 3e-3), or passes by and crosses it later.
            if (ref < 3.0 - 1e-2)
              EXPECT_NEAR(t, ref, 1e-4 * (1.0 + ref));
            else
              EXPECT_TRUE(std::fabs(t - 3.0) <= 3e-3 || std::fabs(t - ref) <= 1e-4 * (1.0 + ref)) << t << " " << ref;
          } else {
            ASSERT_LT(ref, HUGE_VAL) << "a hit the library does not find at " << t;
            EXPECT_NEAR(t, ref, 2e-5 * (1.0 + ref));
          }
        }
      }
  }
  // Both outcomes occur.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 5);
}

}  // namespace vectorproject_occt_test

namespace vectorproject_occt_test {

// Rays that only touch a form, held exact in single precision: the point
// of contact is the hit (the first of two on a torus's top circle), and
// the blob at the answer's (u, v) is that point. A ray 1e-3 beside a
// sphere or cone misses.
TEST(SurfaceGridEvalAnalytic, ARayTouchingAFormHitsItsPointOfContact) {
  const double kTwoPi = 6.283185307179586;
  struct Row {
    const char* what;
    int form;
    std::vector<int32_t> data;
    double a1, b0, b1;
    float o[3], d[3];
    bool hit;
    double at[3];
  } rows[] = {
      {"sphere top",
       SGM_SURFACE_FORM_SPHERE,
       {word(2.0)},
       kTwoPi,
       -1.5707,
       1.5707,
       {-5, 0, 2},
       {1, 0, 0},
       true,
       {0, 0, 2}},
      {"beside sphere",
       SGM_SURFACE_FORM_SPHERE,
       {word(2.0)},
       kTwoPi,
       -1.5707,
       1.5707,
       {-5, 0, 2.001f},
       {1, 0, 0},
       false,
       {}},
      {"cylinder", SGM_SURFACE_FORM_CYLINDER, {word(2.0)}, kTwoPi, -1, 3, {2, -4, 1.5f}, {0, 1, 0}, true, {2, 0, 1.5}},
      {"cone", SGM_SURFACE_FORM_CONE, {word(0.5)}, kTwoPi, -2, 3, {1, -4, 2}, {0, 1, 0}, true, {1, 0, 2}},
      {"beside cone", SGM_SURFACE_FORM_CONE, {word(0.5)}, kTwoPi, -2, 3, {1.001f, -4, 2}, {0, 1, 0}, false, {}},
      {"torus top",
       SGM_SURFACE_FORM_TORUS,
       {word(3.0), word(1.0), word(0.0), word(kTwoPi), word(0.0), word(kTwoPi)},
       1.0,
       0.0,
       1.0,
       {-6, 0, 1},
       {1, 0, 0},
       true,
       {-3, 0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<int32_t> blob = geomtest::surfaceBlob(r.form, r.data, r.a1, r.b1);
    blob[20] = word(r.b0);
    const int one = 1, index = 1, two = 2;
    std::vector<float> samples(7 * 25), box(6);
    TRIM_SURFACE_GRID_CLASSIFY(&one, blob.data(), &one, samples.data(), box.data());
    float o[3] = {r.o[0], r.o[1], r.o[2]}, d[3] = {r.d[0], r.d[1], r.d[2]}, out[6], u = -1, v = -1;
    int count = 0;
    TRIM_SURFACE_GRID_EVAL(&one, blob.data(), &index, o, d, &two, samples.data(), box.data(), &count, out, &u, &v);
    ASSERT_EQ(count, r.hit ? 2 : 1);
    if (!r.hit) continue;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[3 + c], r.at[c], 1e-3) << c;
    double w[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob.data(), u, v, 0, w, &st);
    ASSERT_NE(st, 1);
    EXPECT_LT(std::hypot(w[0] - out[3], w[1] - out[4], w[2] - out[5]), 1e-5);
  }
}

}  // namespace vectorproject_occt_test

namespace vectorproject_occt_test {

// A trimmed cylinder and sphere (shifted by (1, -2, 0.5)): a point
// projected towards the axis or centre meets the parent at the closed
// form's point, with the parent's parameters, and status 2 exactly when
// they lie in the trimmed-away square.
TEST(SurfaceGridEvalAnalytic, TrimmedFormsAnswerTheirParentsCrossingAndItsSide) {
  const double kTwoPi = 6.283185307179586;
  GeomBuildHooks hooks;
  hooks.classifyUvOnSurface = squareHole;
  GeomBuildSetHooks(hooks);
  const double shift[3] = {1.0, -2.0, 0.5};
  for (int form : {SGM_SURFACE_FORM_CYLINDER, SGM_SURFACE_FORM_SPHERE}) {
    const bool cyl = form == SGM_SURFACE_FORM_CYLINDER;
    SCOPED_TRACE(cyl ? "cylinder" : "sphere");
    std::vector<int32_t> parent = geomtest::surfaceBlob(form, {word(2.0)}, kTwoPi, cyl ? 3.0 : 1.5);
    parent[20] = word(cyl ? -1.0 : -1.5);
    parent[GEOM_SURFACE_CLOSED_U] = 1;
    parent[GEOM_BLOB_TRANSFORM] = 1;
    for (int r = 0; r < 3; ++r) parent[GEOM_BLOB_MATRIX + 4 * r + 3] = word(shift[r]);
    std::vector<float> loops;
    buildfixtures::uvRectangle(loops, 0, 1, 0, 1, true);
    const int n = 1, m[1] = {4}, edges[1] = {1}, E[1] = {4};
    int size = 0;
    SGM_TRIMMED_SURFACE_SIZE(parent.data(), &n, m, edges, E, &size);
    std::vector<int32_t> trimmed(static_cast<size_t>(size), 0);
    const float a0 = 0.0f, a1 = 1.0f;
    const int origin = GEOM_ORIGIN_OWN, flag = 0;
    int flags[2];
    SGM_BUILD_TRIMMED_SURFACE(parent.data(), &n, m, edges, E, loops.data(), &a0, &a1, &a0, &a1, &origin, &flag, nullptr,
                              flags, trimmed.data());
    ASSERT_EQ(trimmed[0], SGM_SURFACE_FORM_TRIMMED);
    std::mt19937 g(cyl ? 41u : 43u);
    std::uniform_real_distribution<double> unit(0.03, 0.97);
    int inHole = 0;
    for (int k = 0; k < 16; ++k) {
      const double eu = unit(g), ev = unit(g), a = kTwoPi * eu;
      double dir[3], at[3];
      if (cyl) {
        const double z = -1.0 + 4.0 * ev;
        dir[0] = std::cos(a), dir[1] = std::sin(a), dir[2] = 0.0;
        at[0] = 2.0 * dir[0], at[1] = 2.0 * dir[1], at[2] = z;
      } else {
        const double b = -1.5 + 3.0 * ev;
        dir[0] = std::cos(a) * std::cos(b), dir[1] = std::sin(a) * std::cos(b), dir[2] = std::sin(b);
        for (int c = 0; c < 3; ++c) at[c] = 2.0 * dir[c];
      }
      float P[3], d[3], pt[3], pu = -1, pv = -1;
      for (int c = 0; c < 3; ++c)
        P[c] = static_cast<float>(shift[c] + at[c] + 3.0 * dir[c]), d[c] = static_cast<float>(-dir[c]);
      int status = -1;
      std::vector<int32_t> work = trimmed;
      SURFACE_PROJECT_ALONG_VECTOR(P, d, work.data(), &pu, &pv, pt, &status);
      ASSERT_NE(status, 1) << k;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(pt[c], shift[c] + at[c], 2e-5) << k << " " << c;
      EXPECT_NEAR(pu, eu, 1e-5) << k;
      EXPECT_NEAR(pv, ev, 1e-5) << k;
      const bool hole = squareHole(nullptr, eu, ev) < 0;
      inHole += hole ? 1 : 0;
      EXPECT_EQ(status, hole ? 2 : 0) << k;
      EXPECT_TRUE(work == trimmed);
    }
    EXPECT_GT(inHole, 0);
    EXPECT_LT(inHole, 16);
  }
  GeomBuildSetHooks(GeomBuildHooks{});
}

}  // namespace vectorproject_occt_test
