// Trimming edges to Hermite segments, checked against the modelling
// library's evaluation of the same parameter-space B-splines: each segment's
// cubic Hermite form must trace the B-spline over its knot span.
#include "solidtools/pstools/pstrimseg.h"

#include <gtest/gtest.h>

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <cmath>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>
#include <vector>

namespace pstrimseg_test {

// A planar edge as the tests describe it, with each repeated knot written out and uv holding u, v
// pairs. The number of control points is uv.size() / 2, and knots.size() must be that number plus
// the order, as in the straight edge below with 2 points, order 2 and 4 knots. The same data goes
// two ways, through convert() to the code under test and through occt() to the reference curve,
// and the trace test compares the results span by span.
struct Spline {
  int order;
  std::vector<double> knots;  // expanded
  std::vector<double> uv;     // control points
};

// The same spline in the modelling library.
Handle(Geom2d_BSplineCurve) occt(const Spline& s) {
  const int n = static_cast<int>(s.uv.size() / 2);
  TColgp_Array1OfPnt2d poles(1, n);
  for (int i = 0; i < n; ++i) poles(i + 1) = gp_Pnt2d(s.uv[2 * i], s.uv[2 * i + 1]);
  std::vector<double> kv;
  std::vector<int> km;
  // The library wants distinct knots with multiplicities, so runs of equal values are folded: {0,
  // 0, 0, 1, 1, 2, 2, 2} becomes values {0, 1, 2} with multiplicities {3, 2, 3}. The comparison is
  // exact, so nearly equal knots would stay separate here, unlike in the conversion under test.
  for (double k : s.knots) {
    if (!kv.empty() && k == kv.back())
      ++km.back();
    else
      kv.push_back(k), km.push_back(1);
  }
  TColStd_Array1OfReal knots(1, static_cast<int>(kv.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(kv.size()));
  for (std::size_t i = 0; i < kv.size(); ++i)
    knots(static_cast<int>(i) + 1) = kv[i], mults(static_cast<int>(i) + 1) = km[i];
  return new Geom2d_BSplineCurve(poles, knots, mults, s.order - 1);
}

// Cubic Hermite blend of one coordinate for t in [0, 1]. At t = 0 only p0 has weight and at t = 1
// only p1; t0 and t1 are the derivatives with respect to t at those ends. The argument order is
// that of a segment's words: both points, then both tangents.
double hermite(double p0, double p1, double t0, double t1, double t) {
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * t0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * t1;
}

// Converts into a buffer of doubles, so only modes that write doubles may be passed; the tests use
// 0 and 2 here, and mode 1 with a float buffer.
int convert(const Spline& s, int mode, std::vector<double>* segs, double box[4]) {
  const int n = static_cast<int>(s.uv.size() / 2);
  // Room for 16 segments; the conversion gets no capacity, so a spline with more spans needs a
  // larger buffer here.
  segs->assign(PS_TRIMSEG_WORDS * 16, -7.0);
  int count = -3;
  const int st = PSFace2TrimSfLp2dCoef(mode, n, s.order, 2, 0, static_cast<int>(s.knots.size()), s.knots.data(),
                                       s.uv.data(), &count, segs->data(), box);
  // The count is used only on success. After a refusal segs keeps its full 16-segment size, so
  // callers must check the status before they read it.
  if (st == 0) segs->resize(static_cast<std::size_t>(count) * PS_TRIMSEG_WORDS);
  return st;
}

TEST(PsTrimSeg, SegmentsTraceTheSplineSpanBySpan) {
  struct Case {
    const char* what;
    Spline s;
    // Number of distinct knot values less one, since a repeated knot adds no span: {3, 3, 4, 6, 6}
    // gives 3 to 4 and 4 to 6.
    int segments;
  };
  const Case cases[] = {
      {"straight edge", {2, {0, 0, 1, 1}, {0.1, 0.2, 0.7, 0.9}}, 1},
      {"polyline with simple knots", {2, {3, 3, 4, 6, 6}, {0, 0, 1, 0, 1, 2}}, 2},
      {"quadratic, simple interior knots", {3, {0, 0, 0, 0.3, 0.5, 2, 2, 2}, {0, 0, 1, 2, 3, 1, 4, 3, 5, 0}}, 3},
      {"quadratic arc-like with a double knot", {3, {0, 0, 0, 1, 1, 2, 2, 2}, {1, 0, 1, 1, 0, 1, -1, 1, -1, 0}}, 2},
      {"single cubic Bezier", {4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0.2, 1, 0.8, 1, 1, 0}}, 1},
      {"cubic, double interior knots",
       {4, {-1, -1, -1, -1, 0.5, 0.5, 2, 2, 3, 3, 3, 3}, {0, 0, 1, 1, 2, 1, 3, 0, 4, -1, 5, 0, 6, 2, 7, 1}},
       3},
      {"cubic with a triple knot",
       {4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, {0, 0, 1, 2, 2, 2, 3, 0, 4, 1, 5, 3, 6, 0}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> segs;
    double box[4];
    // Fatal checks, because the loops below index segs and spans by the expected segment count.
    ASSERT_EQ(convert(c.s, 2, &segs, box), 0);
    ASSERT_EQ(static_cast<int>(segs.size()) / PS_TRIMSEG_WORDS, c.segments);
    const Handle(Geom2d_BSplineCurve) ref = occt(c.s);
    std::vector<double> spans;
    for (int i = 1; i <= ref->NbKnots(); ++i) spans.push_back(ref->Knot(i));
    ASSERT_EQ(static_cast<int>(spans.size()) - 1, c.segments);
    double ub[2] = {1e300, -1e300}, vb[2] = {1e300, -1e300};
    for (int j = 0; j < c.segments; ++j) {
      // A segment's words are u start, u end, u start tangent, u end tangent, the same four for v,
      // then its box as u min, u max, v min, v max.
      const double* g = segs.data() + j * PS_TRIMSEG_WORDS;
      const double a = spans[j], b = spans[j + 1];
      for (int q = 0; q <= 8; ++q) {
        const double t = q / 8.0;
        gp_Pnt2d p;
        gp_Vec2d d;
        // The library numbers knots from 1, so span j, counted from 0, runs from knot j + 1 to
        // knot j + 2.
        ref->LocalD1(a + t * (b - a), j + 1, j + 2, p, d);  // derivatives of this span at C0 joints
        EXPECT_NEAR(hermite(g[0], g[1], g[2], g[3], t), p.X(), 1e-12) << "span " << j << " t " << t;
        EXPECT_NEAR(hermite(g[4], g[5], g[6], g[7], t), p.Y(), 1e-12) << "span " << j << " t " << t;
        ub[0] = std::min(ub[0], p.X()), ub[1] = std::max(ub[1], p.X());
        vb[0] = std::min(vb[0], p.Y()), vb[1] = std::max(vb[1], p.Y());
        // Tangents with respect to the segment's own parameter at its ends.
        if (q == 0) {
          // The library differentiates by the knot parameter, the segment by t = (x - a) / (b -
          // a), hence the factor b - a. The polyline's second span runs from (1, 0) to (1, 2) over
          // knots 4 to 6: the library gives (0, 1), the segment must hold (0, 2).
          EXPECT_NEAR(g[2], d.X() * (b - a), 1e-10);
          EXPECT_NEAR(g[6], d.Y() * (b - a), 1e-10);
        }
        if (q == 8) {
          EXPECT_NEAR(g[3], d.X() * (b - a), 1e-10);
          EXPECT_NEAR(g[7], d.Y() * (b - a), 1e-10);
        }
      }
      // The segment's box holds its curve.
      for (int q = 0; q <= 16; ++q) {
        const gp_Pnt2d p = ref->Value(a + q / 16.0 * (b - a));
        // One-sided on purpose: a box may be larger than its curve, but must not cut it.
        EXPECT_LE(g[8], p.X() + 1e-12);
        EXPECT_GE(g[9], p.X() - 1e-12);
        EXPECT_LE(g[10], p.Y() + 1e-12);
        EXPECT_GE(g[11], p.Y() - 1e-12);
      }
    }
    EXPECT_LE(box[0], ub[0] + 1e-12);
    EXPECT_GE(box[1], ub[1] - 1e-12);
    EXPECT_LE(box[2], vb[0] + 1e-12);
    EXPECT_GE(box[3], vb[1] - 1e-12);
  }
}

TEST(PsTrimSeg, StraightEdgeBoxAndFloatOutput) {
  // Worked by hand: a line from (1, 2) to (4, 0); both tangents (3, -2); the
  // box is that of the two ends since 0.27 T stays inside them.
  const Spline s{2, {0, 0, 1, 1}, {1, 2, 4, 0}};
  // No expected word is -1, so a word left unwritten shows up as a mismatch.
  std::vector<float> f(PS_TRIMSEG_WORDS, -1.f);
  double box[4];
  int n = 0;
  // In mode 1 the segments come out as floats while the overall box is still written as doubles.
  ASSERT_EQ(PSFace2TrimSfLp2dCoef(1, 2, 2, 2, 0, 4, s.knots.data(), s.uv.data(), &n, f.data(), box), 0);
  ASSERT_EQ(n, 1);
  // The inner points that also count for the box are (1.81, 1.46) and (3.19, 0.54), both within
  // the ends' ranges 1 to 4 and 0 to 2.
  const float want[PS_TRIMSEG_WORDS] = {1, 4, 3, 3, 2, 0, -2, -2, 1, 4, 0, 2};
  for (int w = 0; w < PS_TRIMSEG_WORDS; ++w) EXPECT_FLOAT_EQ(f[w], want[w]) << w;
  EXPECT_DOUBLE_EQ(box[0], 1.0);
  EXPECT_DOUBLE_EQ(box[1], 4.0);
  EXPECT_DOUBLE_EQ(box[2], 0.0);
  EXPECT_DOUBLE_EQ(box[3], 2.0);
}

TEST(PsTrimSeg, BoxUsesThePointsAtTwentySevenHundredths) {
  // A quadratic Bezier (0,0) (1,2) (2,0): tangents (2,4) and (2,-4); the
  // box's v top is 0.27 x 4 = 1.08, not the control point's 2 nor the
  // curve's peak 1.
  const Spline s{3, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 2, 0}};
  std::vector<double> segs;
  double box[4];
  ASSERT_EQ(convert(s, 0, &segs, box), 0);
  ASSERT_EQ(segs.size(), static_cast<std::size_t>(PS_TRIMSEG_WORDS));
  // Both inner points reach the same height: 0 + 0.27 x 4 from the start and 0 - 0.27 x (-4) from
  // the end.
  EXPECT_NEAR(segs[11], 1.08, 1e-15);
  EXPECT_NEAR(box[3], 1.08, 1e-15);
  // In u the inner points lie at 0.54 and 1.46, so the end point at 2 sets the limit.
  EXPECT_NEAR(box[1], 2.0, 1e-15);
}

TEST(PsTrimSeg, NearlyEqualKnotsCountAsOne) {
  // Knots within 1e-5 of each other after normalisation to [0, 1] are one
  // knot: the near-double knot at 0.5 makes a cubic with double knots.
  const Spline s{4, {0, 0, 0, 0, 0.5, 0.5 + 4e-6, 1, 1, 1, 1}, {0, 0, 1, 1, 2, 1, 3, 0, 4, 1, 5, 0}};
  std::vector<double> segs;
  double box[4];
  ASSERT_EQ(convert(s, 0, &segs, box), 0);
  // The two segments are 0 to 0.5 and 0.5 to 1; the 4e-6 gap yields none of its own.
  EXPECT_EQ(segs.size(), static_cast<std::size_t>(2 * PS_TRIMSEG_WORDS));
  // The same knots 2e-5 apart are a simple knot of a cubic: refused.
  const Spline t{4, {0, 0, 0, 0, 0.5, 0.5 + 2e-5, 1, 1, 1, 1}, s.uv};
  EXPECT_EQ(convert(t, 0, &segs, box), 5);
}

TEST(PsTrimSeg, BadEdgesAreRefused) {
  struct Case {
    const char* what;
    int nVertices, order, dimension;
    std::vector<double> knots;
    int status;
  };
  // Shared by all cases: 16 numbers cover the largest one, 5 vertices of dimension 2.
  const std::vector<double> uv(16, 0.5);
  // Apart from the last case, each has vertices + order knots, so the short array is not what gets
  // it refused.
  const Case cases[] = {
      {"one vertex", 1, 2, 2, {0, 0, 1}, 1},
      {"rational", 2, 2, 3, {0, 0, 1, 1}, 1},
      {"order 1", 2, 1, 2, {0, 1, 2}, 2},
      {"order 5", 5, 5, 2, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 2},
      {"all knots equal", 2, 2, 2, {1, 1, 1, 1}, 3},
      {"start knot simple", 3, 2, 2, {0, 0.5, 1, 1, 1}, 4},
      {"end knot simple", 4, 3, 2, {0, 0, 0, 0.5, 1, 1, 2}, 4},
      {"cubic simple interior knot", 5, 4, 2, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 5},
      {"knot array shorter than vertices + order", 3, 2, 2, {0, 0, 1, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> segs(PS_TRIMSEG_WORDS * 8, 0.0);
    double box[4];
    // Starts at 9 so that the 0 checked below must have been written by the refusing call.
    int n = 9;
    EXPECT_EQ(PSFace2TrimSfLp2dCoef(0, c.nVertices, c.order, c.dimension, 0, static_cast<int>(c.knots.size()),
                                    c.knots.data(), uv.data(), &n, segs.data(), box),
              c.status);
    EXPECT_EQ(n, 0);
  }
}

TEST(PsTrimSeg, InputsStayUnchanged) {
  // The knots run from 2 to 4, so normalising them to [0, 1] in place would be noticed.
  const std::vector<double> knots{2, 2, 2, 3, 4, 4, 4}, uv{0, 0, 1, 2, 3, 1, 4, 0};
  const std::vector<double> k0 = knots, v0 = uv;
  std::vector<double> segs(PS_TRIMSEG_WORDS * 4);
  double box[4];
  int n = 0;
  ASSERT_EQ(PSFace2TrimSfLp2dCoef(0, 4, 3, 2, 0, 7, knots.data(), uv.data(), &n, segs.data(), box), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(knots, k0);
  EXPECT_EQ(uv, v0);
}

}  // namespace pstrimseg_test
