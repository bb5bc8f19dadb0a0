// Curve sampling within a chord tolerance: the chord error at dense points
// between samples against the tolerance, the sample count against the
// fewest chords of the same error, the spans of knot-based, equal-piece and
// composite curves, and the parameter-plane and curve-on-surface walks
// against closed forms on a cylinder.
#include "geom/build/spansample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "tests/geom/geomtestblobs.h"

namespace h57_spansample_test {

using geomtest::curveBlob;
using geomtest::word;
const double kPi = 3.14159265358979323846;

// An arc of radius r about (x0, y0) at height z from angle a0 to a1.
std::vector<int32_t> arc(double r, double a0, double a1, double x0 = 0, double y0 = 0, double z = 0) {
  return curveBlob(SGM_CURVE_FORM_ARC, {word(z), word(x0), word(y0), word(r), word(a0), word(a1)});
}
std::vector<int32_t> line(double x0, double y0, double z0, double x1, double y1, double z1) {
  return curveBlob(SGM_CURVE_FORM_LINE, {word(x0), word(y0), word(z0), word(x1), word(y1), word(z1)});
}
// A cubic Bezier curve (form 111) from its four control points.
std::vector<int32_t> bezier(const double p[4][3]) {
  std::vector<int32_t> d;
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) d.push_back(word(p[k][c]));
  return curveBlob(SGM_CURVE_FORM_BEZIER, d);
}

std::vector<double> pointAt(const std::vector<int32_t>& blob, double t) {
  double r[12];
  int st = 0;
  CrvevlDbl(blob.data(), t, 0, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

// Distance from q to the segment a-b.
double segmentDistance(const std::vector<double>& q, const float* a, const float* b) {
  double ab[3], aq[3], l2 = 0, dot = 0;
  for (int c = 0; c < 3; ++c) ab[c] = b[c] - a[c], aq[c] = q[c] - a[c], l2 += ab[c] * ab[c], dot += ab[c] * aq[c];
  const double u = l2 > 0 ? std::clamp(dot / l2, 0.0, 1.0) : 0.0;
  double d2 = 0;
  for (int c = 0; c < 3; ++c) d2 += (aq[c] - u * ab[c]) * (aq[c] - u * ab[c]);
  return std::sqrt(d2);
}

// Largest distance of the curve from the polygon of the samples, checked at
// 64 points between each two samples.
double chordError(const std::vector<int32_t>& blob, const std::vector<float>& pts, const std::vector<float>& par,
                  int n) {
  double worst = 0;
  for (int i = 0; i + 1 < n; ++i)
    for (int k = 1; k < 64; ++k) {
      const double t = par[i] + (par[i + 1] - par[i]) * k / 64.0;
      worst = std::max(worst, segmentDistance(pointAt(blob, t), &pts[3 * i], &pts[3 * i + 3]));
    }
  return worst;
}

// Chord error of n - 1 equal parameter steps over [0, 1].
double uniformError(const std::vector<int32_t>& blob, int n) {
  std::vector<float> pts(3 * n), par(n);
  for (int i = 0; i < n; ++i) {
    par[i] = static_cast<float>(i) / (n - 1);
    const std::vector<double> p = pointAt(blob, par[i]);
    for (int c = 0; c < 3; ++c) pts[3 * i + c] = static_cast<float>(p[c]);
  }
  return chordError(blob, pts, par, n);
}

struct Sampled {
  std::vector<float> points, params;
  int count = 0;
};
Sampled sample(const std::vector<int32_t>& blob, float tol, float t0 = 0, float t1 = 1, int room = 5000) {
  Sampled s;
  s.points.assign(3 * room, 0), s.params.assign(room, 0);
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, blob.data(), &room, s.points.data(), s.params.data(), &s.count);
  return s;
}

TEST(SpanSample, ChordErrorStaysWithinTheToleranceWithFewSamples) {
  const double wavy[4][3] = {{0, 0, 0}, {1, 3, 0}, {2, -3, 1}, {3, 0, 0}};
  const double hook[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3.9, 0.05, 0}};
  // The step follows the radius of curvature: on arcs the chords keep
  // within the tolerance; where the curvature changes along the step the
  // estimate may be passed by a few percent.
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double slack;
  };
  const Case cases[] = {
      {"full circle of radius 5", arc(5, 0, 2 * kPi), 1.0},
      {"small quarter arc", arc(0.2, 0, kPi / 2, 1, 1, 2), 1.0},
      {"wavy cubic", bezier(wavy), 1.1},
      {"cubic with a tight hook", bezier(hook), 1.1},
  };
  for (const Case& c : cases)
    for (float tol : {0.01f, 0.001f}) {
      const Sampled s = sample(c.blob, tol);
      ASSERT_GE(s.count, 2) << c.what;
      EXPECT_FLOAT_EQ(s.params[0], 0.0f) << c.what;
      EXPECT_FLOAT_EQ(s.params[s.count - 1], 1.0f) << c.what;
      for (int i = 0; i + 1 < s.count; ++i) ASSERT_LT(s.params[i], s.params[i + 1]) << c.what;
      const double err = chordError(c.blob, s.points, s.params, s.count);
      EXPECT_LE(err, c.slack * tol) << c.what << " tol " << tol;
      // The fewest equal parameter steps with the same error.
      int lo = 2, hi = 2;
      while (uniformError(c.blob, hi) > err) hi *= 2;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (uniformError(c.blob, mid) > err)
          lo = mid + 1;
        else
          hi = mid;
      }
      EXPECT_LE(s.count, lo * 1.3 + 2) << c.what << " tol " << tol << " uniform " << lo;
    }
}

// A rational B-spline (form 102) of order k over `spans` uniform spans
// whose weights swing from pole to pole.
std::vector<int32_t> rationalSpline(int k, int spans, double swing) {
  const int n = spans + k - 1;
  std::vector<int32_t> d = {n, k, 3, 1};
  for (int i = 0; i < k - 1; ++i) d.push_back(word(0.0));
  for (int i = 0; i <= spans; ++i) d.push_back(word(static_cast<double>(i) / spans));
  for (int i = 0; i < k - 1; ++i) d.push_back(word(1.0));
  for (int i = 0; i < n; ++i) d.push_back(word(1.0 + swing * ((i * 7) % 5) / 4.0));
  for (int i = 0; i < n; ++i)
    for (double c : {1.3 * i, 2.0 * std::sin(0.9 * i), 0.7 * std::cos(1.7 * i)}) d.push_back(word(c));
  return curveBlob(SGM_CURVE_FORM_NURBS, d);
}

TEST(SpanSample, RationalSplinesStayWithinTheToleranceInsideSpansAndAtTheirEnds) {
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
  };
  const Case cases[] = {
      {"rational cubic, 7 spans", rationalSpline(4, 7, 2.0)},
      {"rational cubic, 3 spans, strong weights", rationalSpline(4, 3, 6.0)},
      {"rational quadratic, 5 spans", rationalSpline(3, 5, 3.0)},
  };
  for (const Case& c : cases)
    for (float tol : {1e-4f, 1e-3f, 1e-2f}) {
      const Sampled s = sample(c.blob, tol);
      ASSERT_GE(s.count, 2) << c.what;
      EXPECT_LE(chordError(c.blob, s.points, s.params, s.count), tol) << c.what << " tol " << tol;
      // One span walked alone, ending inside the curve.
      const float s0 = 0.1f, s1 = 0.6f;
      const int room = 5000;
      Sampled one;
      one.points.assign(3 * room, 0), one.params.assign(room, 0);
      GEOM_SPAN_CHORD_E2(&s0, &s1, &tol, c.blob.data(), &room, one.points.data(), one.params.data(), &one.count);
      ASSERT_GE(one.count, 2) << c.what;
      EXPECT_FLOAT_EQ(one.params[one.count - 1], s1) << c.what;
      EXPECT_LE(chordError(c.blob, one.points, one.params, one.count), tol) << c.what << " span, tol " << tol;
    }
}

TEST(SpanSample, ByValueSubdivisionGivesTheSamplesOfItsEntry) {
  const std::vector<int32_t> blob = rationalSpline(4, 5, 1.0);
  const Sampled want = sample(blob, 1e-3f, 0.2f, 0.9f, 400);
  std::vector<float> points(3 * 400), params(400);
  int count = -1;
  EXPECT_EQ(GeomSpanSubdivideE2(0.2f, 0.9f, 1e-3f, blob.data(), 400, points.data(), params.data(), &count), 0);
  ASSERT_EQ(count, want.count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(params[i], want.params[i]);
  // A reversed stretch samples nothing: status 1.
  EXPECT_EQ(GeomSpanSubdivideE2(0.9f, 0.2f, 1e-3f, blob.data(), 400, points.data(), params.data(), &count), 1);
  EXPECT_EQ(count, 0);
}

TEST(SpanSample, CircleNeedsAboutTheFewestChordsOfItsSagitta) {
  // A chord of angle a on radius R has sagitta R (1 - cos(a / 2)); the
  // step control works in single precision and may overshoot by 1 percent.
  const double R = 5, tol = 0.001;
  const int fewest = static_cast<int>(std::ceil(2 * kPi / (2 * std::acos(1 - 1.01 * tol / R)))) + 1;
  const Sampled s = sample(arc(R, 0, 2 * kPi), static_cast<float>(tol));
  EXPECT_GE(s.count, fewest);
  EXPECT_LE(s.count, 1.35 * fewest);
}

TEST(SpanSample, StraightLineGivesItsEndsAndEqualEndsGiveTwoSamples) {
  const std::vector<int32_t> l = line(0, 0, 0, 3, 4, 0);
  const Sampled s = sample(l, 0.005f);
  ASSERT_EQ(s.count, 2);
  EXPECT_FLOAT_EQ(s.points[3], 3.0f);
  EXPECT_FLOAT_EQ(s.points[4], 4.0f);
  const Sampled same = sample(arc(1, 0, kPi), 0.005f, 0.3f, 0.3f);
  ASSERT_EQ(same.count, 2);
  EXPECT_EQ(same.params[0], same.params[1]);
  // A stretch backwards samples nothing; one row of room delivers nothing.
  EXPECT_EQ(sample(l, 0.005f, 0.6f, 0.4f).count, 0);
  EXPECT_EQ(sample(arc(1, 0, kPi), 0.005f, 0, 1, 1).count, 0);
}

TEST(SpanSample, TangentsAreUnitAndFollowTheCurve) {
  const std::vector<int32_t> a = arc(2, 0, kPi);
  const float t0 = 0, t1 = 1, tol = 0.001f;
  const int room = 500;
  std::vector<float> pts(3 * room), tan(3 * room);
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, a.data(), &room, pts.data(), tan.data(), &n);
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) {
    // On the circle about the origin the tangent is (-y, x) / r.
    EXPECT_NEAR(std::hypot(pts[3 * i], pts[3 * i + 1]), 2.0, 1e-5);
    EXPECT_NEAR(tan[3 * i], -pts[3 * i + 1] / 2, 1e-5);
    EXPECT_NEAR(tan[3 * i + 1], pts[3 * i] / 2, 1e-5);
  }
}

TEST(SpanSample, EntriesDeliverTheSameSamplesInTheirRows) {
  const std::vector<int32_t> a = arc(3, 0.2, 2.5, 1, -1, 0.5);
  const float t0 = 0.1f, t1 = 0.9f, tol = 0.002f;
  const int room = 400;
  const Sampled ref = sample(a, tol, t0, t1, room);
  ASSERT_GT(ref.count, 5);
  std::vector<float> pt(6 * room), par(room), pts(3 * room);
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E3(&t0, &t1, &tol, a.data(), &room, pt.data(), par.data(), &n);
  ASSERT_EQ(n, ref.count);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(par[i], ref.params[i]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pt[6 * i + c], ref.points[3 * i + c]);
  }
  GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &tol, a.data(), &room, par.data(), &n);
  ASSERT_EQ(n, ref.count);
  GEOM_SPAN_SUBDIVIDE(&t0, &t1, &tol, a.data(), &room, pts.data(), &n);
  ASSERT_EQ(n, ref.count);
  GEOM_SPAN_SUBDIVIDE_E6(&t0, &t1, &tol, a.data(), &room, pt.data(), &n);
  ASSERT_EQ(n, ref.count);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(std::hypot(pt[6 * i + 3], pt[6 * i + 4]), 1.0, 1e-5);
}

TEST(SpanSample, RoomBoundsTheRowsAndUniformPointsAreEvenlySpaced) {
  const std::vector<int32_t> a = arc(5, 0, 2 * kPi);
  const Sampled s = sample(a, 0.0005f, 0, 1, 7);
  EXPECT_EQ(s.count, 7);
  const float t0 = 0, t1 = 0.5f;
  int n = 5;
  std::vector<float> pts(15);
  GEOM_SPAN_SUBDIVIDE_E11(&t0, &t1, a.data(), &n, pts.data());
  ASSERT_EQ(n, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(pts[3 * i], 5 * std::cos(kPi * i / 4), 1e-5);
    EXPECT_NEAR(pts[3 * i + 1], 5 * std::sin(kPi * i / 4), 1e-5);
  }
  n = 1;
  GEOM_SPAN_SUBDIVIDE_E11(&t0, &t1, a.data(), &n, pts.data());
  EXPECT_EQ(n, 0);
}

// A composite of members (form 105) over joints 0 .. n, with placement and
// reversal.
std::vector<int32_t> composite(const std::vector<std::vector<int32_t>>& members, const double* placement,
                               int reversed) {
  const int n = static_cast<int>(members.size());
  std::vector<int32_t> data;
  data.push_back(n);
  for (int k = 0; k <= n; ++k) data.push_back(word(k));
  const int base = 1 + (n + 1) + n;  // 1-based position of the first member
  int pos = base + 1;
  for (const auto& m : members) data.push_back(pos), pos += static_cast<int>(m.size());
  for (const auto& m : members) data.insert(data.end(), m.begin(), m.end());
  return curveBlob(SGM_CURVE_FORM_COMPOSITE, data, 0, n, reversed, placement);
}

TEST(SpanSample, CompositeMembersAreJoinedPlacedAndReversed) {
  // A square's three sides, lifted by 7 in z and scaled twice in x.
  const std::vector<std::vector<int32_t>> sides = {line(0, 0, 0, 1, 0, 0), line(1, 0, 0, 1, 1, 0),
                                                   line(1, 1, 0, 0, 1, 0)};
  const double place[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 7};
  const float t0 = 0, t1 = 1, tol = 0.001f;
  const int room = 50;
  std::vector<float> pts(3 * room), tan(3 * room), par(room);
  int n = 0;
  const std::vector<int32_t> c = composite(sides, place, 0);
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, c.data(), &room, pts.data(), par.data(), &n);
  const float want[4][3] = {{0, 0, 7}, {2, 0, 7}, {2, 1, 7}, {0, 1, 7}};
  ASSERT_EQ(n, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(par[i], i / 3.0, 1e-6);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(pts[3 * i + k], want[i][k]);
  }
  // Reversed: the rows end for end, tangents along the delivered order.
  const std::vector<int32_t> r = composite(sides, place, 1);
  GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, r.data(), &room, pts.data(), tan.data(), &n);
  ASSERT_EQ(n, 4);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(pts[k], want[3][k]);
  EXPECT_FLOAT_EQ(tan[0], 2.0f);  // along +x, scaled by the placement
  // The last row is the start of the first side, run backwards.
  EXPECT_FLOAT_EQ(tan[3 * 3 + 0], -2.0f);
  EXPECT_FLOAT_EQ(tan[3 * 3 + 1], 0.0f);
  GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &tol, r.data(), &room, par.data(), &n);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(par[i], i / 3.0, 1e-6);
  // A stretch inside the middle side: one span.
  const float a = 0.4f, b = 0.6f;
  GEOM_SPAN_SUBDIVIDE_E5(&a, &b, &tol, c.data(), &room, pts.data(), par.data(), &n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(par[0], 0.4, 1e-6);
  EXPECT_NEAR(par[1], 0.6, 1e-6);
  EXPECT_NEAR(pts[1], 0.2, 1e-5);
}

// The cylinder of radius 2 and height 3 about z: u runs once around from
// the x axis, v up the axis; closed in u.
constexpr double kR = 2.0, kH = 3.0;
std::vector<int32_t> cylinder() {
  std::vector<int32_t> b = geomtest::surfaceBlob(1014, {word(kR)}, 2 * kPi, kH);
  b[GEOM_SURFACE_CLOSED_U] = 1;
  return b;
}

TEST(SpanSample, ParameterPlaneSegmentCrossesTheSeamOfAClosedSurface) {
  const std::vector<int32_t> cyl = cylinder();
  // u from 0.9 to 1.2 at v = 0.5; its u extent passes 1.
  const float seg[12] = {0.9f, 1.2f, 0.3f, 0.3f, 0.5f, 0.5f, 0, 0, 0.9f, 1.2f, 0.5f, 0.5f};
  const float t0 = 0, t1 = 1, tol = 0.001f;
  const int room = 200, closed = 1, open = 0, noExt = 0;
  std::vector<float> pts(3 * room), uv(2 * room);
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E9(&t0, &t1, &tol, seg, cyl.data(), &closed, &open, &noExt, &room, pts.data(), uv.data(), &n);
  ASSERT_GT(n, 5);
  bool crossed = false;
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(uv[2 * i], 0.0f);
    EXPECT_LT(uv[2 * i], 1.0f);
    crossed = crossed || uv[2 * i] < 0.5f;
    const double a = 2 * kPi * uv[2 * i];
    EXPECT_NEAR(pts[3 * i], kR * std::cos(a), 1e-4);
    EXPECT_NEAR(pts[3 * i + 1], kR * std::sin(a), 1e-4);
    EXPECT_NEAR(pts[3 * i + 2], 1.5, 1e-5);
  }
  EXPECT_TRUE(crossed);
  EXPECT_NEAR(uv[2 * (n - 1)], 0.2, 1e-5);
  // The polygon keeps to the circle within the tolerance: each chord of
  // angle a has sagitta R (1 - cos(a / 2)).
  for (int i = 0; i + 1 < n; ++i) {
    double du = uv[2 * i + 2] - uv[2 * i];
    if (du < 0) du += 1;
    EXPECT_LE(kR * (1 - std::cos(kPi * du)), tol);
  }
  // Not closed and no extension: u is held at 1.
  GEOM_SPAN_SUBDIVIDE_E9(&t0, &t1, &tol, seg, cyl.data(), &open, &open, &noExt, &room, pts.data(), uv.data(), &n);
  ASSERT_GT(n, 2);
  EXPECT_FLOAT_EQ(uv[2 * (n - 1)], 1.0f);
  EXPECT_NEAR(pts[3 * (n - 1)], kR, 1e-4);
  // The parameter rows of the same walk.
  std::vector<float> par(room);
  GEOM_SPAN_SUBDIVIDE_E7(&t0, &t1, &tol, seg, cyl.data(), &closed, &open, &noExt, &room, par.data(), &n);
  ASSERT_GT(n, 5);
  EXPECT_FLOAT_EQ(par[0], 0.0f);
  EXPECT_FLOAT_EQ(par[n - 1], 1.0f);
}

// A curve-on-surface record of one member: the iso line of the cylinder at
// v = fixed (iso code 2) or u = fixed (1).
std::vector<int32_t> isoRecord(int iso, double fixed, int reversed) {
  const std::vector<int32_t> cyl = cylinder();
  std::vector<int32_t> data = {1, 5, iso, word(fixed)};
  data.insert(data.end(), cyl.begin(), cyl.end());
  return curveBlob(SGM_CURVE_FORM_ON_SURFACE, data, 0, 1, reversed);
}

TEST(SpanSample, CurveOnSurfaceRecordFollowsItsIsoLine) {
  const float t0 = 0, t1 = 0.5f, tol = 0.0005f;
  const int room = 300;
  std::vector<float> pts(3 * room), uv(2 * room);
  int n = 0;
  const std::vector<int32_t> around = isoRecord(2, 0.25, 0);
  GEOM_SPAN_SUBDIVIDE_E10(&t0, &t1, &tol, around.data(), &room, pts.data(), uv.data(), &n);
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(uv[2 * i + 1], 0.25f);
    const double a = 2 * kPi * uv[2 * i];
    EXPECT_NEAR(pts[3 * i], kR * std::cos(a), 1e-4);
    EXPECT_NEAR(pts[3 * i + 1], kR * std::sin(a), 1e-4);
    EXPECT_NEAR(pts[3 * i + 2], 0.75, 1e-5);
  }
  EXPECT_NEAR(pts[3 * (n - 1)], -kR, 1e-4);
  // Reversed: parameter t stands for 1 - t of the iso line; the surface
  // parameters stay the sample's own.
  const std::vector<int32_t> back = isoRecord(2, 0.25, 1);
  GEOM_SPAN_SUBDIVIDE_E10(&t0, &t1, &tol, back.data(), &room, pts.data(), uv.data(), &n);
  ASSERT_GT(n, 10);
  EXPECT_NEAR(pts[0], kR, 1e-4);
  EXPECT_NEAR(pts[1], 0.0, 1e-4);
  EXPECT_NEAR(pts[3 * (n - 1)], -kR, 1e-4);
  EXPECT_NEAR(pts[3 * (n / 2) + 1], -kR * std::sin(2 * kPi * uv[2 * (n / 2)]), 1e-4);
  // Along the axis: a straight line, its two ends.
  const std::vector<int32_t> up = isoRecord(1, 0.0, 0);
  GEOM_SPAN_SUBDIVIDE_E10(&t0, &t1, &tol, up.data(), &room, pts.data(), uv.data(), &n);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(pts[5], 1.5, 1e-5);
  // An iso code it does not know samples nothing.
  const std::vector<int32_t> bad = isoRecord(3, 0.0, 0);
  GEOM_SPAN_SUBDIVIDE_E10(&t0, &t1, &tol, bad.data(), &room, pts.data(), uv.data(), &n);
  EXPECT_EQ(n, 0);
}

// A tessellated surface (form 1036) of an m x m grid of the map f over the
// unit square: vertices of 40 bytes (x, y, z, u, v), triangles of 56 bytes
// (area, vertex indices at words 7-9, neighbours at words 10-12).
std::vector<int32_t> tessellated(int m, const std::function<void(double, double, double*)>& f) {
  const int nv = (m + 1) * (m + 1), nt = 2 * m * m;
  const int vertexAt = 24, triAt = vertexAt + 40 * nv;
  std::vector<unsigned char> bytes(static_cast<size_t>(triAt) + 56 * nt, 0);
  auto putD = [&](size_t at, double d) { std::memcpy(&bytes[at], &d, 8); };
  auto putW = [&](size_t at, int32_t w) { std::memcpy(&bytes[at], &w, 4); };
  putW(4, nt), putW(8, vertexAt), putW(12, triAt), putW(16, 0);
  auto vid = [m](int i, int j) { return j * (m + 1) + i; };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) {
      const double u = static_cast<double>(i) / m, v = static_cast<double>(j) / m;
      double p[3];
      f(u, v, p);
      const size_t at = vertexAt + 40 * static_cast<size_t>(vid(i, j));
      for (int c = 0; c < 3; ++c) putD(at + 8 * c, p[c]);
      putD(at + 24, u), putD(at + 32, v);
    }
  auto tri = [m](int i, int j, int k) { return (i < 0 || j < 0 || i >= m || j >= m) ? -1 : 2 * (j * m + i) + k; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < 2; ++k) {
        const int V[3] = {vid(i, j), k == 0 ? vid(i + 1, j) : vid(i + 1, j + 1),
                          k == 0 ? vid(i + 1, j + 1) : vid(i, j + 1)};
        const int N[3] = {k == 0 ? tri(i, j - 1, 1) : tri(i, j, 0), k == 0 ? tri(i + 1, j, 1) : tri(i, j + 1, 0),
                          k == 0 ? tri(i, j, 1) : tri(i - 1, j, 0)};
        const size_t at = triAt + 56 * static_cast<size_t>(tri(i, j, k));
        putD(at, 0.5 / (static_cast<double>(m) * m));
        for (int e = 0; e < 3; ++e) putW(at + 4 * (7 + e), V[e]), putW(at + 4 * (10 + e), N[e]);
      }
  std::vector<int32_t> record(bytes.size() / 4);
  std::memcpy(record.data(), bytes.data(), bytes.size());
  return geomtest::surfaceBlob(1036, record);
}

// The curve on the surface (form 110) along v = 0.5 from u = 0 to 1, stored
// as a parameter-plane curve of two straight spans with breaks 0, 0.5, 1.
std::vector<int32_t> acrossMiddle(const std::vector<int32_t>& surface) {
  std::vector<int32_t> data = {2, 0, 2, word(0), word(0.5), word(1)};
  for (double x : {0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0, 0.0}) data.push_back(word(x));
  for (double x : {0.5, 1.0, 0.5, 0.5, 0.5, 0.5, 0.0, 0.0}) data.push_back(word(x));
  data[1] = static_cast<int32_t>(data.size()) + 1;
  data.insert(data.end(), surface.begin(), surface.end());
  return curveBlob(SGM_CURVE_FORM_ON_SURFACE, data);
}

TEST(SpanSample, CurvesOnTessellatedSurfacesStartFromTheirBreakValues) {
  // A half cylinder of radius 2 in 16 facets: the curve is the facets'
  // polygon, bisected until each piece keeps within the tolerance.
  const std::vector<int32_t> round = acrossMiddle(tessellated(
      16, [](double u, double v, double* p) { p[0] = 2 * std::cos(kPi * u), p[1] = 2 * std::sin(kPi * u), p[2] = v; }));
  for (float tol : {0.05f, 0.005f}) {
    const Sampled s = sample(round, tol);
    ASSERT_GT(s.count, 3) << tol;
    EXPECT_FLOAT_EQ(s.params[0], 0.0f);
    EXPECT_FLOAT_EQ(s.params[s.count - 1], 1.0f);
    for (int i = 0; i < s.count; ++i) {
      if (i + 1 < s.count) {
        ASSERT_LT(s.params[i], s.params[i + 1]);
      }
      // Halvings of the break intervals: the facet corners at k / 16 and
      // the points between them.
      const double scaled = s.params[i] * 1024.0;
      EXPECT_EQ(scaled, std::floor(scaled)) << s.params[i];
      const std::vector<double> p = pointAt(round, s.params[i]);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.points[3 * i + c], p[c], 1e-5);
    }
    EXPECT_LE(chordError(round, s.points, s.params, s.count), 1.05 * tol) << tol;
  }
  EXPECT_GT(sample(round, 0.005f).count, sample(round, 0.05f).count);
  // On a flat map the curve is straight: its middle break value is dropped
  // in the first pass and nothing is bisected.
  const std::vector<int32_t> flat =
      acrossMiddle(tessellated(4, [](double u, double v, double* p) { p[0] = 3 * u, p[1] = v, p[2] = u + v; }));
  const Sampled f = sample(flat, 0.001f);
  ASSERT_EQ(f.count, 2);
  EXPECT_NEAR(f.points[3], 3.0, 1e-5);
  EXPECT_NEAR(f.points[5], 1.5, 1e-5);
  // Two rows of room: the two ends.
  EXPECT_EQ(sample(round, 0.005f, 0, 1, 2).count, 2);
}

TEST(SpanSample, FirstPassDropsABreakValueThatProjectsOntoAnEndOfItsChord) {
  // The middle break value lies one unit off the chord from (0, 0) to
  // (1, 0), its foot at fraction c along it. A foot within 1e-5 of either
  // end gives no deviation, so with two rows of room the first pass keeps
  // the two ends; a foot inside the chord keeps the middle value.
  struct Case {
    double c;
    float last;
  };
  for (const Case& k : {Case{1e-6, 1.0f}, Case{1.0 - 1e-6, 1.0f}, Case{0.3, 0.5f}}) {
    const std::vector<int32_t> bent = acrossMiddle(tessellated(2, [&k](double u, double v, double* p) {
      p[0] = 2 * u * u - u + 4 * k.c * u * (1 - u), p[1] = 4 * u * (1 - u), p[2] = v;
    }));
    const Sampled s = sample(bent, 0.001f, 0, 1, 2);
    ASSERT_EQ(s.count, 2) << k.c;
    EXPECT_FLOAT_EQ(s.params[0], 0.0f) << k.c;
    EXPECT_FLOAT_EQ(s.params[1], k.last) << k.c;
    const std::vector<double> p = pointAt(bent, k.last);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.points[3 + c], p[c], 1e-6) << k.c;
  }
}

}  // namespace h57_spansample_test
