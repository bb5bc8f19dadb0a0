// The closest pair of two curves against the modelling library's
// curve-curve extrema on the same lines, arcs and cubics: crossing curves
// meet at distance 0 at the library's crossing point, skew ones keep its
// smallest distance.
#include <gtest/gtest.h>

#include <GC_MakeSegment.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/sgmintersect.h"
#include "tests/sgm/ixrandgeom.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_intersect_occt_test {

using namespace tktest;

// A curve in both forms.
struct Both {
  std::vector<int32_t> blob;
  Handle(Geom_Curve) occ;
};
Both lineBoth(double x0, double y0, double z0, double x1, double y1, double z1) {
  Handle(Geom_TrimmedCurve) seg = GC_MakeSegment(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Value();
  return {line(x0, y0, z0, x1, y1, z1), seg};
}
Both arcBoth(double r, double a0, double a1, double x0, double y0, double z) {
  Handle(Geom_Circle) c = new Geom_Circle(gp_Ax2(gp_Pnt(x0, y0, z), gp::DZ()), r);
  return {arc(r, a0, a1, x0, y0, z), new Geom_TrimmedCurve(c, a0, a1)};
}
Both bezierBoth(const double p[4][3]) {
  TColgp_Array1OfPnt poles(1, 4);
  for (int k = 0; k < 4; ++k) poles.SetValue(k + 1, gp_Pnt(p[k][0], p[k][1], p[k][2]));
  return {bezier(p), new Geom_BezierCurve(poles)};
}

TEST(SgmIntersectOcct, ClosestPairsAgreeWithTheLibrarysExtrema) {
  const double wavy[4][3] = {{0, -1, 0}, {1, 3, 0}, {2, -3, 0}, {3, 1, 0}};
  const double skew[4][3] = {{-1, 0.5, 1}, {0, 2, 2}, {2, -1, 0.5}, {4, 1, 1.5}};
  struct Case {
    const char* what;
    Both a, b;
    bool crossing;
  };
  std::vector<Case> cases = {
      {"crossing lines", lineBoth(0, 0, 0, 4, 4, 0), lineBoth(0, 3, 0, 3, 0, 0), true},
      {"cubic across an arc", bezierBoth(wavy), arcBoth(1.2, 0.3, 2.8, 1.5, -0.5, 0), true},
      {"arc below a line", arcBoth(2, 0.2, 2.5, 0, 0, 0), lineBoth(-3, 1, 1, 3, 1.5, 1), false},
      {"skew cubic and arc", bezierBoth(skew), arcBoth(1.5, -1, 2, 1, 0, -0.5), false},
      {"parallel lines", lineBoth(0, 0, 0, 5, 0, 0), lineBoth(1, 0.7, 0, 3, 0.7, 0), false},
  };
  for (Case& c : cases) {
    GeomAPI_ExtremaCurveCurve ext(c.a.occ, c.b.occ);
    ASSERT_GT(ext.NbExtrema(), 0) << c.what;
    const double want = ext.LowerDistance();
    float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
    SGM_INTERSECT_CURVES(c.a.blob.data(), c.b.blob.data(), &d, &t1, &t2, p1, p2);
    EXPECT_NEAR(d, want, 2e-5) << c.what;
    // The points lie on their curves at their parameters and are d apart.
    const std::vector<int32_t>* blobs[2] = {&c.a.blob, &c.b.blob};
    const float ts[2] = {t1, t2};
    const float* ps[2] = {p1, p2};
    for (int k = 0; k < 2; ++k) {
      double r[12];
      int st = 0;
      CrvevlDbl(blobs[k]->data(), ts[k], 0, r, &st);
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(ps[k][j], r[j], 1e-5) << c.what;
    }
    EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]), d, 1e-5) << c.what;
    if (c.crossing) {
      gp_Pnt q1, q2;
      ext.NearestPoints(q1, q2);
      EXPECT_NEAR(p1[0], q1.X(), 1e-4) << c.what;
      EXPECT_NEAR(p1[1], q1.Y(), 1e-4) << c.what;
    }
    // Swapped blobs: the same pair with the roles exchanged.
    float e = -1, s1 = -1, s2 = -1, r1[3], r2[3];
    SGM_INTERSECT_CURVES(c.b.blob.data(), c.a.blob.data(), &e, &s1, &s2, r1, r2);
    EXPECT_NEAR(e, d, 1e-5) << c.what;
    if (!c.crossing) continue;
    EXPECT_NEAR(s1, t2, 1e-4) << c.what;
    EXPECT_NEAR(s2, t1, 1e-4) << c.what;
  }
}

TEST(SgmIntersectOcct, ClosedCurveIsSearchedAwayFromItsSeam) {
  // A full circle and a line that touches it from outside at angle pi / 3.
  const double a = kPi / 3;
  Both circle = arcBoth(1, 0, 2 * kPi, 0, 0, 0);
  const double px = std::cos(a), py = std::sin(a);
  Both tangent = lineBoth(px + 2 * py, py - 2 * px, 0.25, px - 2 * py, py + 2 * px, 0.25);
  float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
  SGM_INTERSECT_CURVES(circle.blob.data(), tangent.blob.data(), &d, &t1, &t2, p1, p2);
  EXPECT_NEAR(d, 0.25, 1e-5);
  EXPECT_NEAR(t1, 1.0 / 6, 1e-4);
  EXPECT_NEAR(t2, 0.5, 1e-4);
}

}  // namespace h57_intersect_occt_test

namespace h57_intersect_random_test {

// Random B-spline pairs that cross, touch and pass at a gap: the pair
// found is never farther apart than the library's extrema nor than the
// nearest of a dense sampling of both curves, its points lie on their
// curves at their parameters, and crossing or touching curves come out at
// distance 0 within round-off.
TEST(SgmIntersectOcct, RandomSplinePairsFindTheClosestPair) {
  const ixrand::Meeting kinds[3] = {ixrand::Meeting::cross, ixrand::Meeting::touch, ixrand::Meeting::gap};
  for (unsigned seed : {11u, 12u, 13u, 14u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 30; ++k) {
      const ixrand::CurvePair pair = ixrand::curvePair(g, kinds[k % 3]);
      const Handle(Geom_Curve) ca(pair.a.occ), cb(pair.b.occ);
      const std::string what = "seed " + std::to_string(seed) + " pair " + std::to_string(k);
      // The library's answer and a dense sampling, both upper bounds of the
      // true distance.
      double want = HUGE_VAL;
      GeomAPI_ExtremaCurveCurve ext(ca, cb);
      if (ext.NbExtrema() > 0) want = ext.LowerDistance();
      const int n = 700;
      std::vector<gp_Pnt> sa(n + 1), sb(n + 1);
      for (int i = 0; i <= n; ++i) {
        sa[i] = ca->Value(ca->FirstParameter() + (ca->LastParameter() - ca->FirstParameter()) * i / n);
        sb[i] = cb->Value(cb->FirstParameter() + (cb->LastParameter() - cb->FirstParameter()) * i / n);
      }
      double sampled = HUGE_VAL;
      for (const gp_Pnt& p : sa)
        for (const gp_Pnt& q : sb) sampled = std::min(sampled, p.SquareDistance(q));
      sampled = std::sqrt(sampled);
      float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
      SGM_INTERSECT_CURVES(pair.a.blob.data(), pair.b.blob.data(), &d, &t1, &t2, p1, p2);
      EXPECT_LE(d, want + 1e-9 * (1 + want)) << what;
      EXPECT_LE(d, sampled + 1e-9) << what;
      if (pair.how != ixrand::Meeting::gap) {
        EXPECT_LE(d, 2e-6) << what << " distance " << d;
      }
      // The points are the curves' at the parameters, d apart.
      const Handle(Geom_Curve) cs[2] = {ca, cb};
      const float ts[2] = {t1, t2};
      const float* ps[2] = {p1, p2};
      for (int c = 0; c < 2; ++c) {
        ASSERT_GE(ts[c], 0.0f) << what;
        ASSERT_LE(ts[c], 1.0f) << what;
        const gp_Pnt at =
            cs[c]->Value(cs[c]->FirstParameter() + (cs[c]->LastParameter() - cs[c]->FirstParameter()) * ts[c]);
        EXPECT_LT(at.Distance(gp_Pnt(ps[c][0], ps[c][1], ps[c][2])), 1e-5) << what;
      }
      EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]), d, 1e-5) << what;
    }
  }
}

// Pairs from the wide families (narrow spans, C0 joints, unclamped periodic
// curves, orders up to 10, weights 0.05 to 20, polylines) meeting in every
// way: the pair found is never farther apart than the library's extrema nor
// than the nearest of a dense sampling, its points lie on their curves at
// their parameters, and curves that meet come out at distance 0 within
// round-off (within the single-precision rounding of the poles for two
// iso-curves of one surface).
void checkWidePair(const ixrand::WidePair& pair, const std::string& what) {
  using ixrand::WideMeeting;
  const Handle(Geom_Curve) ca(pair.a.occ), cb(pair.b.occ);
  double want = HUGE_VAL;
  GeomAPI_ExtremaCurveCurve ext(ca, cb);
  if (ext.NbExtrema() > 0) want = ext.LowerDistance();
  const int n = 600;
  std::vector<gp_Pnt> sa(n + 1), sb(n + 1);
  for (int i = 0; i <= n; ++i) {
    sa[i] = ca->Value(ca->FirstParameter() + (ca->LastParameter() - ca->FirstParameter()) * i / n);
    sb[i] = cb->Value(cb->FirstParameter() + (cb->LastParameter() - cb->FirstParameter()) * i / n);
  }
  double sampled = HUGE_VAL;
  for (const gp_Pnt& p : sa)
    for (const gp_Pnt& q : sb) sampled = std::min(sampled, p.SquareDistance(q));
  sampled = std::sqrt(sampled);
  float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
  SGM_INTERSECT_CURVES(pair.a.blob.data(), pair.b.blob.data(), &d, &t1, &t2, p1, p2);
  EXPECT_LE(d, want + 1e-9 * (1 + want)) << what;
  EXPECT_LE(d, sampled + 1e-9) << what;
  if (pair.how == WideMeeting::onSurface) {
    EXPECT_LE(d, 1e-5) << what;
  } else if (pair.how != WideMeeting::gap) {
    EXPECT_LE(d, 2e-6) << what;
  }
  const Handle(Geom_Curve) cs[2] = {ca, cb};
  const float ts[2] = {t1, t2};
  const float* ps[2] = {p1, p2};
  for (int c = 0; c < 2; ++c) {
    ASSERT_GE(ts[c], 0.0f) << what;
    ASSERT_LE(ts[c], 1.0f) << what;
    const gp_Pnt at =
        cs[c]->Value(cs[c]->FirstParameter() + (cs[c]->LastParameter() - cs[c]->FirstParameter()) * ts[c]);
    // Within what one single-precision step of the parameter moves the
    // point, however fast the curve runs there.
    gp_Pnt q;
    gp_Vec dv;
    cs[c]->D1(cs[c]->FirstParameter() + (cs[c]->LastParameter() - cs[c]->FirstParameter()) * ts[c], q, dv);
    const double step = 1.2e-7 * dv.Magnitude() * (cs[c]->LastParameter() - cs[c]->FirstParameter());
    EXPECT_LT(at.Distance(gp_Pnt(ps[c][0], ps[c][1], ps[c][2])), 1e-5 + step) << what;
  }
  EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]), d, 1e-5) << what;
}

constexpr ixrand::WideMeeting kWideKinds[6] = {ixrand::WideMeeting::cross, ixrand::WideMeeting::grazing,
                                               ixrand::WideMeeting::touch, ixrand::WideMeeting::overlap,
                                               ixrand::WideMeeting::gap,   ixrand::WideMeeting::onSurface};

TEST(SgmIntersectOcct, WidePairsFindTheClosestPair) {
  for (unsigned seed : {31u, 32u, 33u, 34u, 35u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 48; ++k) {
      const ixrand::WidePair pair = ixrand::widePair(g, kWideKinds[k % 6]);
      checkWidePair(pair, "seed " + std::to_string(seed) + " pair " + std::to_string(k) + " orders " +
                              std::to_string(pair.a.order) + "/" + std::to_string(pair.b.order));
    }
  }
}

// Pairs of the wide families whose bounds from samples did not hold the
// curves: a grazing crossing of rational curves of orders 9 and 8 (found
// 7.7e-5 apart against the library's 6.3e-8), a grazing pair of orders 7
// and 3 (1.14e-7 against 8.2e-8) and touching plain and rational polylines
// (2.7e-7 against 1.6e-7).
TEST(SgmIntersectOcct, WidePairsWhoseSamplesMissTheirBendsFindTheClosestPair) {
  const std::pair<unsigned, int> cases[] = {{210u, 25}, {218u, 8}, {219u, 13}};
  for (const auto& [seed, at] : cases) {
    std::mt19937 g(seed);
    for (int k = 0; k <= at; ++k) {
      const ixrand::WidePair pair = ixrand::widePair(g, kWideKinds[k % 6]);
      if (k == at) checkWidePair(pair, "seed " + std::to_string(seed) + " pair " + std::to_string(k));
    }
  }
}

// Two closed degree-1 curves (random polygons) that share a side meet:
// distance 0, also with the shared side run the other way and the blobs
// swapped, as the library's extrema say.
TEST(SgmIntersectOcct, ClosedPolylinesSharingASideMeet) {
  for (unsigned seed : {41u, 42u, 43u, 44u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> radius(0.2, 1.5), jitter(-0.3, 0.3);
    std::uniform_int_distribution<int> corners(3, 120);
    for (int k = 0; k < 10; ++k) {
      // A polygon about (0, 0) with corners 0 and 1 at angles -0.4 and 0.4
      // of the unit circle, the others at random radii round the rest of
      // it; the second polygon the mirror image of another such across the
      // side from corner 0 to corner 1, which it runs the other way.
      const int na = corners(g), nb = corners(g);
      const double cx = std::cos(0.4), sy = std::sin(0.4);
      std::vector<gp_Pnt> a = {gp_Pnt(cx, -sy, 0), gp_Pnt(cx, sy, 0)}, b = {a[1], a[0]};
      for (int i = 2; i < na; ++i) {
        const double t = 0.4 + (2 * M_PI - 0.8) * (i - 1) / (na - 1), r = radius(g);
        a.emplace_back(r * std::cos(t), r * std::sin(t), k % 2 == 0 ? 0.0 : 0.2 * jitter(g));
      }
      for (int i = 2; i < nb; ++i) {
        const double t = 2 * M_PI - 0.4 - (2 * M_PI - 0.8) * (i - 1) / (nb - 1), r = radius(g);
        b.emplace_back(2 * cx - r * std::cos(t), r * std::sin(t), k % 2 == 0 ? 0.0 : 0.2 * jitter(g));
      }
      a.push_back(a[0]), b.push_back(b[0]);
      ixrand::Curve ca, cb;
      for (auto [c, pts] : {std::pair{&ca, &a}, std::pair{&cb, &b}}) {
        c->order = 2;
        c->poles = *pts;
        const int n = static_cast<int>(pts->size());
        c->knots = {0.0, 0.0};
        for (int i = 1; i + 1 < n; ++i) c->knots.push_back(ixrand::fl(static_cast<double>(i) / (n - 1)));
        c->knots.insert(c->knots.end(), {1.0, 1.0});
        c->weights.assign(static_cast<size_t>(n), 1.0);
        ixrand::build(*c);
      }
      GeomAPI_ExtremaCurveCurve ext(ca.occ, cb.occ);
      const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(k);
      if (ext.NbExtrema() > 0) {
        EXPECT_LE(ext.LowerDistance(), 1e-6) << what;
      }
      for (bool swap : {false, true}) {
        float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
        SGM_INTERSECT_CURVES((swap ? cb : ca).blob.data(), (swap ? ca : cb).blob.data(), &d, &t1, &t2, p1, p2);
        EXPECT_LE(d, 1e-6) << what << " swapped " << swap;
      }
    }
  }
}

// Pairs of curves of the other forms (lines, Bezier cubics, polylines with
// narrow segments, B-splines whose knot gaps of 1e-8 to 1e-6 the evaluator
// counts as empty, composites of these) crossing, grazing, touching and at
// a gap: the pair found is never farther apart than the library's extrema
// over every pair of their members nor than a dense sampling of them, by
// more than the evaluator's curves depart from the library's (what a span
// of 1e-6 or less moves them), and its points lie on the curves.
TEST(SgmIntersectOcct, PairsOfOtherFormsFindTheClosestPair) {
  using ixrand::WideMeeting;
  const WideMeeting kinds[4] = {WideMeeting::cross, WideMeeting::grazing, WideMeeting::touch, WideMeeting::gap};
  // The member and its parameter at t of the curve, and the largest
  // distance between the blob's points and the library's.
  const auto memberAt = [](const ixrand::FormCurve& f, double t, double* u) {
    const int n = static_cast<int>(f.members.size());
    const int k = std::min(static_cast<int>(t * n), n - 1);
    const Handle(Geom_Curve)& c = f.members[static_cast<size_t>(k)].occ;
    *u = c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * (t * n - k);
    return k;
  };
  const auto departure = [&](const ixrand::FormCurve& f) {
    double most = 0.0;
    for (int i = 0; i <= 400; ++i) {
      const double t = i / 400.0;
      double u = 0, r[12];
      int status = 0;
      const int k = memberAt(f, t, &u);
      CrvevlDbl(f.blob.data(), t, 0, r, &status);
      most = std::max(most, f.members[static_cast<size_t>(k)].occ->Value(u).Distance(gp_Pnt(r[0], r[1], r[2])));
    }
    return most;
  };
  for (unsigned seed : {61u, 62u, 63u, 64u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 16; ++k) {
      const ixrand::FormPair pair = ixrand::formPair(g, kinds[k % 4]);
      const std::string what = "seed " + std::to_string(seed) + " pair " + std::to_string(k) + " forms " +
                               std::to_string(static_cast<int>(pair.a.form)) + "/" +
                               std::to_string(static_cast<int>(pair.b.form));
      double want = HUGE_VAL, sampled = HUGE_VAL;
      std::vector<gp_Pnt> sa, sb;
      for (const auto& [f, s] : {std::pair{&pair.a, &sa}, std::pair{&pair.b, &sb}})
        for (const ixrand::FormMember& m : f->members)
          for (int i = 0; i <= 200; ++i)
            s->push_back(
                m.occ->Value(m.occ->FirstParameter() + (m.occ->LastParameter() - m.occ->FirstParameter()) * i / 200));
      for (const gp_Pnt& p : sa)
        for (const gp_Pnt& q : sb) sampled = std::min(sampled, p.SquareDistance(q));
      sampled = std::sqrt(sampled);
      for (const ixrand::FormMember& ma : pair.a.members)
        for (const ixrand::FormMember& mb : pair.b.members) {
          GeomAPI_ExtremaCurveCurve ext(ma.occ, mb.occ);
          if (ext.NbExtrema() > 0) want = std::min(want, ext.LowerDistance());
        }
      const double off = departure(pair.a) + departure(pair.b);
      float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
      SGM_INTERSECT_CURVES(pair.a.blob.data(), pair.b.blob.data(), &d, &t1, &t2, p1, p2);
      EXPECT_LE(d, want + off + 1e-9 * (1 + want)) << what;
      EXPECT_LE(d, sampled + off + 1e-9) << what;
      if (pair.how != WideMeeting::gap) EXPECT_LE(d, 2e-6 + off) << what;
      const ixrand::FormCurve* cs[2] = {&pair.a, &pair.b};
      const float ts[2] = {t1, t2};
      const float* ps[2] = {p1, p2};
      for (int c = 0; c < 2; ++c) {
        ASSERT_GE(ts[c], 0.0f) << what;
        ASSERT_LE(ts[c], 1.0f) << what;
        // Within what one single-precision step of the parameter moves the
        // point (also where the evaluator's curve jumps across a span of
        // 1e-6 or less).
        double r[12], n[12];
        int status = 0;
        CrvevlDbl(cs[c]->blob.data(), ts[c], 0, r, &status);
        double step = 0.0;
        for (float x : {std::nextafter(ts[c], 0.0f), std::nextafter(ts[c], 1.0f)}) {
          CrvevlDbl(cs[c]->blob.data(), x, 0, n, &status);
          step = std::max(step, std::hypot(n[0] - r[0], n[1] - r[1], n[2] - r[2]));
        }
        EXPECT_LT(std::hypot(r[0] - ps[c][0], r[1] - ps[c][1], r[2] - ps[c][2]), 1e-5 + 2.0 * step) << what;
      }
    }
  }
}

}  // namespace h57_intersect_random_test
