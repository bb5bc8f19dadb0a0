// Closest points on surfaces and on parameter-plane traces against the
// modelling library's projections of the same geometry: the same foot
// point within the tolerance.
#include "sgm/toolkit/sgmclosest.h"

#include <gtest/gtest.h>

#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geouvcurve.h"
#include "tests/sgm/sgmocct.h"
#include "tests/sgm/sgmtestblobs.h"

namespace h61_closest_occt_test {

using sgmocct::word;

TEST(SgmClosestOcct, SurfaceFootPointsAgreeWithTheLibrary) {
  const std::vector<double> uk = {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1}, vk = {0, 0, 0, 0.4, 1, 1, 1};
  for (bool rational : {false, true}) {
    const sgmocct::SplineSurface bs = sgmocct::splineSurface(4, 3, uk, vk, 6, 4, rational);
    const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, bs.data);
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> unit(0.1, 0.9), off(-0.4, 0.4);
    double worst[3] = {0, 0, 0};
    for (int i = 0; i < 200; ++i) {
      gp_Pnt foot;
      gp_Vec du, dv;
      const double fu = unit(rng), fv = unit(rng);
      bs.occ->D1(fu, fv, foot, du, dv);
      const gp_Pnt p = foot.Translated(off(rng) * du.Crossed(dv).Normalized());
      GeomAPI_ProjectPointOnSurf proj(p, bs.occ, 0, 1, 0, 1);
      ASSERT_GT(proj.NbPoints(), 0);
      const gp_Pnt theirs = proj.NearestPoint();
      const float point[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
      using Entry = int (*)(const float*, const int32_t*, float, float, float*, float*, float*);
      const Entry entries[3] = {ClosestPntSurf, ClosestPntSurfDbl, ClosestPntSurf1Dbl};
      for (int e = 0; e < 3; ++e) {
        float u = 0, v = 0, r[12];
        ASSERT_EQ(entries[e](point, blob.data(), -1.0f, -1.0f, &u, &v, r), 0);
        worst[e] = std::max(worst[e], theirs.Distance(gp_Pnt(r[0], r[1], r[2])));
        // The parameters found give the same point.
        const gp_Pnt at = bs.occ->Value(u, v);
        EXPECT_LT(at.Distance(theirs), 2e-3) << e << " " << i;
      }
    }
    for (int e = 0; e < 3; ++e) EXPECT_LT(worst[e], 1e-3) << "entry " << e << " rational " << rational;
  }
}

TEST(SgmClosestOcct, PointOnTheSurfaceKeepsItsStartAndDblWritesTwelveValues) {
  const std::vector<double> uk = {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1}, vk = {0, 0, 0, 0.4, 1, 1, 1};
  const sgmocct::SplineSurface bs = sgmocct::splineSurface(4, 3, uk, vk, 6, 4, false);
  const std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, bs.data);
  const gp_Pnt on = bs.occ->Value(0.3, 0.7);
  const float point[3] = {static_cast<float>(on.X()), static_cast<float>(on.Y()), static_cast<float>(on.Z())};
  using Entry = int (*)(const float*, const int32_t*, float, float, float*, float*, float*);
  for (Entry e : {ClosestPntSurf, ClosestPntSurfDbl, ClosestPntSurf1Dbl}) {
    float u = 0, v = 0, r[12];
    std::fill(r, r + 12, 99.0f);
    ASSERT_EQ(e(point, blob.data(), 0.3f, 0.7f, &u, &v, r), 0);
    EXPECT_NEAR(u, 0.3, 1e-5);
    EXPECT_NEAR(v, 0.7, 1e-5);
    EXPECT_NEAR(r[0], on.X(), 1e-5);
    for (int k = 0; k < 12; ++k) EXPECT_NE(r[k], 99.0f) << k;
  }
  float u = 0, v = 0, r[12];
  std::fill(r, r + 12, 99.0f);
  ClosestPntSurfDbl(point, blob.data(), 0.3f, 0.7f, &u, &v, r);
  for (int k = 3; k < 12; ++k) EXPECT_EQ(r[k], 0.0f) << k;
}

// A trace of Hermite segments (u block, v block) stored as a form-110 curve
// on a plane.
struct Herm {
  double p0[2], p1[2], t0[2], t1[2];
};
std::vector<int32_t> traceBlob(const std::vector<Herm>& segs) {
  const int m = static_cast<int>(segs.size());
  std::vector<int32_t> data = {2, 0, m};
  for (int k = 0; k <= m; ++k) data.push_back(word(static_cast<double>(k) / m));
  for (const Herm& h : segs)
    for (int c = 0; c < 2; ++c)
      for (double x : {h.p0[c], h.p1[c], h.t0[c], h.t1[c]}) data.push_back(word(x));
  data[1] = static_cast<int32_t>(data.size()) + 1;
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  data.insert(data.end(), plane.begin(), plane.end());
  return geomtest::curveBlob(SGM_CURVE_FORM_ON_SURFACE, data);
}

// The library's nearest point over all segments (Bezier form of each).
gp_Pnt2d libraryFoot(const std::vector<Herm>& segs, const gp_Pnt2d& p) {
  double best = 1e300;
  gp_Pnt2d foot;
  for (const Herm& h : segs) {
    TColgp_Array1OfPnt2d poles(1, 4);
    auto f = [](double x) { return static_cast<double>(static_cast<float>(x)); };
    poles.SetValue(1, gp_Pnt2d(f(h.p0[0]), f(h.p0[1])));
    poles.SetValue(2, gp_Pnt2d(f(h.p0[0]) + f(h.t0[0]) / 3, f(h.p0[1]) + f(h.t0[1]) / 3));
    poles.SetValue(3, gp_Pnt2d(f(h.p1[0]) - f(h.t1[0]) / 3, f(h.p1[1]) - f(h.t1[1]) / 3));
    poles.SetValue(4, gp_Pnt2d(f(h.p1[0]), f(h.p1[1])));
    Handle(Geom2d_BezierCurve) bz = new Geom2d_BezierCurve(poles);
    for (const gp_Pnt2d& end : {poles.Value(1), poles.Value(4)})
      if (end.Distance(p) < best) best = end.Distance(p), foot = end;
    Geom2dAPI_ProjectPointOnCurve proj(p, bz);
    if (proj.NbPoints() > 0 && proj.LowerDistance() < best) best = proj.LowerDistance(), foot = proj.NearestPoint();
  }
  return foot;
}

TEST(SgmClosestOcct, TraceFootPointsAgreeWithTheLibrary) {
  // An S-shaped trace through five points, its tangents those of a
  // Catmull-Rom spline (about as long as the chords, as trimming traces are).
  const double pts[5][2] = {{0.1, 0.1}, {0.35, 0.3}, {0.45, 0.55}, {0.7, 0.6}, {0.9, 0.85}};
  double tan[5][2];
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 2; ++c)
      tan[i][c] = i == 0 ? pts[1][c] - pts[0][c] : i == 4 ? pts[4][c] - pts[3][c] : (pts[i + 1][c] - pts[i - 1][c]) / 2;
  std::vector<Herm> segs;
  for (int i = 0; i < 4; ++i)
    segs.push_back({{pts[i][0], pts[i][1]},
                    {pts[i + 1][0], pts[i + 1][1]},
                    {tan[i][0], tan[i][1]},
                    {tan[i + 1][0], tan[i + 1][1]}});
  const std::vector<int32_t> trace = traceBlob(segs);
  const float window[4] = {0, 1, 0, 1};
  // Points near the trace, as its callers have them: a foot on a segment
  // moved off along the normal by up to 0.04.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0), off(-0.04, 0.04);
  std::uniform_int_distribution<int> which(0, 3);
  double worst = 0;
  for (int i = 0; i < 300; ++i) {
    const Herm& h = segs[which(rng)];
    const double s = unit(rng), s2 = s * s, s3 = s2 * s;
    const double b0 = 2 * s3 - 3 * s2 + 1, b1 = 1 - b0, b2 = s3 - 2 * s2 + s, b3 = s3 - s2;
    const double d0 = 6 * s2 - 6 * s, d1 = -d0, d2 = 3 * s2 - 4 * s + 1, d3 = 3 * s2 - 2 * s;
    double q[2], d[2];
    for (int c = 0; c < 2; ++c) {
      q[c] = b0 * h.p0[c] + b1 * h.p1[c] + b2 * h.t0[c] + b3 * h.t1[c];
      d[c] = d0 * h.p0[c] + d1 * h.p1[c] + d2 * h.t0[c] + d3 * h.t1[c];
    }
    const double len = std::hypot(d[0], d[1]), o = off(rng);
    const float a = static_cast<float>(q[0] - o * d[1] / len), b = static_cast<float>(q[1] + o * d[0] / len);
    const int code = 0;
    float ra = -1, rb = -1, t = -1;
    int seg = 0, status = -1;
    UV_TRACE_CLOSEST_POINT(trace.data(), &code, window, &a, &b, &ra, &rb, &t, &seg, &status);
    ASSERT_EQ(status, 0);
    ASSERT_GE(seg, 1);
    ASSERT_LE(seg, 4);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    const gp_Pnt2d theirs = libraryFoot(segs, gp_Pnt2d(a, b));
    const double ours = gp_Pnt2d(ra, rb).Distance(gp_Pnt2d(a, b)), lib = theirs.Distance(gp_Pnt2d(a, b));
    // Where the library's answer is unique the foot is the same; a local
    // minimum that is not the nearest would show as a larger distance.
    EXPECT_LT(ours - lib, 1e-4) << a << " " << b << " ours " << ra << " " << rb << " seg " << seg << " t " << t
                                << " lib " << theirs.X() << " " << theirs.Y();
    worst = std::max(worst, gp_Pnt2d(ra, rb).Distance(theirs));
  }
  EXPECT_LT(worst, 1e-3);
}

TEST(SgmClosestOcct, TraceOrientationsWindowsAndBadBlobs) {
  // A straight trace from (2.5, 1.2) to (3.5, 1.8) in the window
  // [2, 4] x [1, 2]: the point at fractions (0.5, 0.5) lies on it.
  const std::vector<Herm> segs = {{{2.5, 1.2}, {3.0, 1.5}, {0.5, 0.3}, {0.5, 0.3}},
                                  {{3.0, 1.5}, {3.5, 1.8}, {0.5, 0.3}, {0.5, 0.3}}};
  const std::vector<int32_t> trace = traceBlob(segs);
  const float window[4] = {2, 4, 1, 2};
  // Point at t = 0.4 of segment 2: (3.2, 1.62), fractions (0.6, 0.62).
  const double FU = 0.6, FV = 0.62;
  struct Case {
    int code;
    double a, b;  // the pair that names (FU, FV) under the code
  };
  const Case cases[] = {{0, FU, FV},         {1, FV, FU},     {2, FU, 1 - FV}, {3, 1 - FV, FU}, {4, 1 - FU, 1 - FV},
                        {5, 1 - FV, 1 - FU}, {6, FV, 1 - FU}, {7, 1 - FU, FV}, {9, FU, FV},     {-1, FU, FV}};
  for (const Case& c : cases) {
    const float a = static_cast<float>(c.a), b = static_cast<float>(c.b);
    float ra = -1, rb = -1, t = -1;
    int seg = 0, status = -1;
    UvTraceClosestPoint(trace.data(), c.code, window, a, b, &ra, &rb, &t, &seg, &status);
    ASSERT_EQ(status, 0) << c.code;
    EXPECT_NEAR(ra, c.a, 1e-5) << c.code;
    EXPECT_NEAR(rb, c.b, 1e-5) << c.code;
    EXPECT_EQ(seg, 2) << c.code;
    EXPECT_NEAR(t, 0.4, 1e-4) << c.code;
  }
  // The joint: nearest to the end of segment 1 and the start of segment 2.
  {
    // Across the line in window units: (-0.006, 0.01), fractions (-0.003, 0.01).
    const float a = 0.5f - 0.003f, b = 0.5f + 0.01f;
    const int code = 0;
    float ra, rb, t;
    int seg = 0, status = -1;
    UV_TRACE_CLOSEST_POINT(trace.data(), &code, window, &a, &b, &ra, &rb, &t, &seg, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(ra, 0.5, 1e-4);
    EXPECT_NEAR(rb, 0.5, 1e-4);
    EXPECT_TRUE((seg == 1 && t > 0.9999f) || (seg == 2 && t < 1e-4f)) << seg << " " << t;
  }
  // Not a trace: status 1 and nothing written.
  std::vector<int32_t> notTrace = trace;
  notTrace[notTrace[5] - 1] = 3;
  std::vector<int32_t> line = geomtest::curveBlob(102, {word(0), word(0), word(0), word(1), word(1), word(1)});
  for (const std::vector<int32_t>* bad : {&notTrace, &line}) {
    const int code = 0;
    const float a = 0.5f, b = 0.5f;
    float ra = 7, rb = 7, t = 7;
    int seg = 7, status = 0;
    UV_TRACE_CLOSEST_POINT(bad->data(), &code, window, &a, &b, &ra, &rb, &t, &seg, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ra, 7.0f);
    EXPECT_EQ(seg, 7);
  }
}

// Seeded traces of 3 to 60 segments whose lengths run from 1e-6 to 0.3,
// with C0 corners at a third of the joints and tangents from a fifth to
// three times their chords (loops among them); points from 1e-7 to 0.05
// beside a segment, beside joints, across the square and up to 8 away.
// Both entries answer a point of the trace no farther than the library's
// nearest over every segment. Before, a coarse pick of one segment by its
// chord and middle was refined alone and missed the nearest point of any
// other segment.
TEST(SgmClosestOcct, EveryTraceSegmentIsSearched) {
  int queries = 0;
  for (unsigned seed : {5u, 611u, 7007u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
    const auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(g)); };
    for (int m : {3, 8, 25, 60}) {
      std::vector<std::array<double, 2>> pts = {{unit(g), unit(g)}};
      for (int i = 0; i < m; ++i) {
        const double len = logUniform(1e-6, 0.3), a = 2 * M_PI * unit(g);
        pts.push_back({pts.back()[0] + len * std::cos(a), pts.back()[1] + len * std::sin(a)});
      }
      std::vector<Herm> segs;
      for (int i = 0; i < m; ++i) {
        const double cu = pts[i + 1][0] - pts[i][0], cv = pts[i + 1][1] - pts[i][1];
        // A smooth joint carries the chord's direction on; a corner turns.
        const auto tangent = [&](bool corner) {
          const double k = logUniform(0.2, 3.0), a = corner ? 2 * M_PI * unit(g) : 0.6 * sym(g);
          return std::array<double, 2>{k * (cu * std::cos(a) - cv * std::sin(a)),
                                       k * (cu * std::sin(a) + cv * std::cos(a))};
        };
        const std::array<double, 2> t0 = tangent(unit(g) < 1.0 / 3), t1 = tangent(unit(g) < 1.0 / 3);
        segs.push_back({{pts[i][0], pts[i][1]}, {pts[i + 1][0], pts[i + 1][1]}, {t0[0], t0[1]}, {t1[0], t1[1]}});
      }
      const std::vector<int32_t> trace = traceBlob(segs);
      const float window[4] = {0, 1, 0, 1};
      for (int i = 0; i < 40; ++i) {
        const Herm& h = segs[static_cast<size_t>(g() % static_cast<unsigned>(m))];
        double q[2];
        const int kind = i % 4;
        if (kind == 0 || kind == 1) {
          // Beside a point of a segment, or beside its start (a joint).
          const double s = kind == 0 ? unit(g) : 0.0, s2 = s * s, s3 = s2 * s;
          const double b[4] = {2 * s3 - 3 * s2 + 1, -2 * s3 + 3 * s2, s3 - 2 * s2 + s, s3 - s2};
          const double off = logUniform(1e-7, 0.05), a = 2 * M_PI * unit(g);
          for (int c = 0; c < 2; ++c) q[c] = b[0] * h.p0[c] + b[1] * h.p1[c] + b[2] * h.t0[c] + b[3] * h.t1[c];
          q[0] += off * std::cos(a), q[1] += off * std::sin(a);
        } else if (kind == 2) {
          q[0] = -1 + 3 * unit(g), q[1] = -1 + 3 * unit(g);
        } else {
          const double r = 3 + 5 * unit(g), a = 2 * M_PI * unit(g);
          q[0] = pts[0][0] + r * std::cos(a), q[1] = pts[0][1] + r * std::sin(a);
        }
        const float a = static_cast<float>(q[0]), b = static_cast<float>(q[1]);
        const gp_Pnt2d target(a, b);
        const double lib = libraryFoot(segs, target).Distance(target);
        const int code = 0;
        // The double entry: a point of the trace, no farther than the library's.
        const double du = a, dv = b;
        double uo = -9, vo = -9, t = -9;
        int seg = 0, status = -1;
        UV_CURVE_NEAREST_POINT_DBL(trace.data(), &code, window, &du, &dv, &uo, &vo, &t, &seg, &status);
        ASSERT_EQ(status, 0) << seed << " " << m << " " << i;
        ASSERT_GE(seg, 1);
        ASSERT_LE(seg, m);
        const Herm& f = segs[static_cast<size_t>(seg - 1)];
        const double s2 = t * t, s3 = s2 * t;
        const double bb[4] = {2 * s3 - 3 * s2 + 1, -2 * s3 + 3 * s2, s3 - 2 * s2 + t, s3 - s2};
        double on[2];
        for (int c = 0; c < 2; ++c) {
          const auto fl = [](double x) { return static_cast<double>(static_cast<float>(x)); };
          on[c] = bb[0] * fl(f.p0[c]) + bb[1] * fl(f.p1[c]) + bb[2] * fl(f.t0[c]) + bb[3] * fl(f.t1[c]);
        }
        EXPECT_NEAR(uo, on[0], 1e-12) << seed << " " << m << " " << i;
        EXPECT_NEAR(vo, on[1], 1e-12) << seed << " " << m << " " << i;
        EXPECT_LE(std::hypot(uo - du, vo - dv), lib * (1 + 1e-9) + 1e-12)
            << seed << " m " << m << " query " << i << " kind " << kind << " seg " << seg << " t " << t;
        // The single-precision entry: within the rounding of its outputs.
        float ra = -9, rb = -9, tf = -9;
        int sf = 0;
        UV_TRACE_CLOSEST_POINT(trace.data(), &code, window, &a, &b, &ra, &rb, &tf, &sf, &status);
        ASSERT_EQ(status, 0);
        EXPECT_LE(gp_Pnt2d(ra, rb).Distance(target), lib * (1 + 1e-9) + 2e-7)
            << seed << " m " << m << " query " << i << " kind " << kind << " seg " << sf << " t " << tf;
        ++queries;
      }
    }
  }
  EXPECT_EQ(queries, 480);
}

// A trace that runs over one stretch 16,000 times (every segment the same)
// holds as many nearest points as segments, equally near: the whole-curve
// search must bound each of them away and spends its budget of halvings
// first. Both entries say so (status 2 and 3) and answer the nearest point
// found, which is the library's foot on the stretch; the same stretch once
// settles with status 0. A search given no halvings beyond eight a segment
// says the same of the single stretch.
TEST(SgmClosestOcct, ASearchThatSpendsItsBudgetSaysSo) {
  const Herm stretch = {{0.1, 0.2}, {0.9, 0.7}, {1.3, 0.9}, {-0.4, 0.8}};
  const float window[4] = {0, 1, 0, 1};
  const float a = 0.45f, b = 0.2f;
  const gp_Pnt2d want = libraryFoot({stretch}, gp_Pnt2d(a, b));
  for (int m : {1, 16000}) {
    SCOPED_TRACE("segments " + std::to_string(m));
    const std::vector<int32_t> trace = traceBlob(std::vector<Herm>(static_cast<size_t>(m), stretch));
    const int code = 0;
    float ra = -1, rb = -1, t = -1;
    int seg = 0, status = -1;
    UV_TRACE_CLOSEST_POINT(trace.data(), &code, window, &a, &b, &ra, &rb, &t, &seg, &status);
    EXPECT_EQ(status, m == 1 ? 0 : 2);
    EXPECT_NEAR(ra, want.X(), 1e-6);
    EXPECT_NEAR(rb, want.Y(), 1e-6);
    EXPECT_GE(seg, 1);
    const double du = a, dv = b;
    double uo = -1, vo = -1, td = -1;
    UV_CURVE_NEAREST_POINT_DBL(trace.data(), &code, window, &du, &dv, &uo, &vo, &td, &seg, &status);
    EXPECT_EQ(status, m == 1 ? 0 : 3);
    // As near as the library's foot (to the rounding of the squared
    // distance), which lies within 1e-7 along the stretch.
    EXPECT_NEAR(std::hypot(uo - a, vo - b), want.Distance(gp_Pnt2d(a, b)), 1e-12);
    EXPECT_NEAR(uo, want.X(), 1e-7);
    EXPECT_NEAR(vo, want.Y(), 1e-7);
  }
  const std::vector<int32_t> once = traceBlob({stretch});
  const int32_t* segment = once.data() + once[5] + 4;
  const UvSegmentFoot full = UvHermiteSegmentsNearest(segment, 1, a, b);
  EXPECT_TRUE(full.settled);
  EXPECT_NEAR(full.distance, want.Distance(gp_Pnt2d(a, b)), 1e-12);
  const UvSegmentFoot cut = UvHermiteSegmentsNearest(segment, 1, a, b, 0);
  EXPECT_FALSE(cut.settled);
}

}  // namespace h61_closest_occt_test
