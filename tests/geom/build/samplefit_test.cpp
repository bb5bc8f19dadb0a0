// Curves on surfaces fitted into the surface's parameter square: sample
// counts, end points and seams, with the fitted chain checked at dense
// points against the closed form of the curve on a plane and a cylinder.
#include "geom/build/samplefit.h"
#include "tests/geom/build/buildfixtures.h"
#include "tests/geom/geomtestblobs.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/framed.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocubicseg.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvchain.h"
#include "utilities/memory/mempool.h"

namespace h53_samplefit_test {

const double kPi = 3.14159265358979323846;
constexpr double kR = 2.0, kH = 3.0;

std::vector<int32_t> cylinder() {
  std::vector<int32_t> b(29, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 19, static_cast<float>(2 * kPi));
  GeomBlobSetReal(b.data(), 21, static_cast<float>(kH));
  GeomBlobSetReal(b.data(), 27, static_cast<float>(kR));
  b[1] = 28;
  b[GEOM_SURFACE_CLOSED_U] = 1;
  return b;
}
// The plane (x, y, 0) over [0, 4] x [0, 2].
std::vector<int32_t> plane() { return buildfixtures::planeBlob(4.0f, 2.0f); }

int gCalls = 0;
void planeNearest(const float* p, const int32_t* blob, MemWordIndex h, float* u, float* v, float* r) {
  ++gCalls;
  buildfixtures::planeNearest(p, blob, h, u, v, r);
}
void cylinderNearest(const float* p, const int32_t*, MemWordIndex, float* u, float* v, float* r) {
  ++gCalls;
  double a = std::atan2(p[1], p[0]);
  if (a < 0) a += 2 * kPi;
  *u = static_cast<float>(a / (2 * kPi)), *v = static_cast<float>(p[2] / kH);
  const double c = std::cos(a), s = std::sin(a), w = 2 * kPi;
  const double res[12] = {kR * c, kR * s, p[2], kR * w * kH * c, kR * w * kH * s, 0, -kR * w * s, kR * w * c, 0,
                          0,      0,      kH};
  for (int k = 0; k < 12; ++k) r[k] = static_cast<float>(res[k]);
}

struct Hooks {
  explicit Hooks(void (*f)(const float*, const int32_t*, MemWordIndex, float*, float*, float*)) {
    GeomBuildHooks h;
    h.surfaceNearestPoint = f;
    GeomBuildSetHooks(h);
    gCalls = 0;
  }
  ~Hooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

// A straight form-101 curve between two points.
std::vector<int32_t> line(const float* a, const float* b) {
  const float pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  const int n = 2, mode = 4, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> blob(PwcFitBlobWords(n) + 8, 0);
  std::vector<float> scratch(PwcFitScratchWords(n) + 8);
  int st = -1, flags[2] = {0, 0};
  float given[6] = {};
  const float tol = 0.005f;
  PWC_FIT_POINTS(pts, &n, &mode, blob.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()), &st, &tol, flags,
                 given, &origin);
  EXPECT_EQ(st, 0);
  return blob;
}

// An arc of radius 2 about the z axis at height z, angles a0 .. a1.
std::vector<int32_t> arc(float z, float a0, float a1) {
  float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const float o[3] = {0, 0, z}, r = static_cast<float>(kR);
  const int tf = 0;
  std::vector<int32_t> blob(64, 0);
  int st = -1;
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &r, &tf, nullptr, blob.data(), &st);
  EXPECT_EQ(st, 0);
  return blob;
}

// (u, v) of segment i at parameter t.
void segAt(const float* segs, int i, double t, double* uv) {
  double out[9];
  const int n = 0;
  TRIM_LOOP_SEGMENT_EVAL(segs + UV_SEGMENT_WORDS * i, &t, &n, out);
  uv[0] = out[0], uv[1] = out[1];
}

TEST(SpanSubdivide, ChordToleranceOnACircleAndBisection) {
  // A half circle of radius 2: every chord's sagitta within the tolerance.
  const std::vector<int32_t> c = arc(0.0f, 0.0f, static_cast<float>(kPi));
  const float t0 = 0, t1 = 1, tol = 0.001f;
  const int room = 2000;
  std::vector<float> pts(3 * room), tans(3 * room), params(room);
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, c.data(), &room, pts.data(), tans.data(), &n);
  ASSERT_GT(n, 5);
  EXPECT_NEAR(pts[0], 2.0, 1e-6);
  EXPECT_NEAR(pts[3 * (n - 1)], -2.0, 1e-5);
  for (int i = 0; i + 1 < n; ++i) {
    const double dx = pts[3 * i + 3] - pts[3 * i], dy = pts[3 * i + 4] - pts[3 * i + 1];
    const double half = std::hypot(dx, dy) / 2;
    const double sagitta = kR - std::sqrt(kR * kR - half * half);
    EXPECT_LE(sagitta, tol * 1.5) << i;
    // Unit tangents perpendicular to the radius.
    EXPECT_NEAR(tans[3 * i] * pts[3 * i] + tans[3 * i + 1] * pts[3 * i + 1], 0.0, 1e-5);
  }
  int m = 0;
  GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &tol, c.data(), &room, params.data(), &m);
  EXPECT_EQ(m, n);
  EXPECT_EQ(params[0], 0.0f);
  EXPECT_EQ(params[m - 1], 1.0f);
  for (int i = 1; i < m; ++i) EXPECT_GT(params[i], params[i - 1]);
  // A tighter tolerance gives more samples; a straight line two.
  int m2 = 0;
  const float fine = 0.0001f;
  GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &fine, c.data(), &room, params.data(), &m2);
  EXPECT_GT(m2, 2 * m);
  const float a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
  const std::vector<int32_t> l = line(a, b);
  GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &tol, l.data(), &room, params.data(), &m);
  EXPECT_EQ(m, 2);
  // Bisection: 2 -> 3 -> 5 -> 9 -> 17 -> 33 for a minimum of 21.
  std::vector<float> values(401);
  values[0] = 0, values[1] = 1;
  int out = 0;
  const int two = 2, maximum = 401, minimum = 21;
  PARAM_LIST_BISECT(&two, values.data(), &maximum, &minimum, &out);
  EXPECT_EQ(out, 33);
  for (int i = 0; i < out; ++i) EXPECT_FLOAT_EQ(values[i], i / 32.0f);
  const int most = 401;
  PARAM_LIST_BISECT(&two, values.data(), &maximum, &most, &out);
  EXPECT_EQ(out, 257);
}

TEST(FitThroughSamples, LineOnAPlaneIsSampledUpTo33AndFittedAsOnePiece) {
  Hooks hooks(planeNearest);
  std::vector<int32_t> s = plane();
  const float a[3] = {0.4f, 0.2f, 0.0f}, b[3] = {3.6f, 1.8f, 0.0f};
  const std::vector<int32_t> l = line(a, b);
  std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  int count = 0;
  const MemWordIndex none = 0;
  SGM_FIT_PWC_THROUGH_SAMPLES(l.data(), s.data(), &none, &count, segs.data());
  EXPECT_EQ(gCalls, 33);
  ASSERT_GE(count, 1);
  EXPECT_NEAR(segs[0], 0.1, 1e-6);
  EXPECT_NEAR(segs[4], 0.1, 1e-6);
  EXPECT_NEAR(segs[UV_SEGMENT_WORDS * (count - 1) + 1], 0.9, 1e-6);
  EXPECT_NEAR(segs[UV_SEGMENT_WORDS * (count - 1) + 5], 0.9, 1e-6);
  for (int i = 0; i < count; ++i)
    for (int k = 0; k <= 20; ++k) {
      double uv[2];
      segAt(segs.data(), i, k / 20.0, uv);
      // On the line u = v, within the parameter tolerance in 3-D units.
      EXPECT_NEAR(uv[0], uv[1], 1e-5);
    }
}

TEST(FitThroughSamples, LineOnAClosedSurfaceTakesAtLeast51Samples) {
  Hooks hooks(cylinderNearest);
  std::vector<int32_t> s = cylinder();
  const float a[3] = {static_cast<float>(kR * std::cos(1.0)), static_cast<float>(kR * std::sin(1.0)), 0.3f};
  const float b[3] = {a[0], a[1], 2.7f};
  const std::vector<int32_t> l = line(a, b);
  std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  int count = 0;
  const MemWordIndex none = 0;
  SGM_FIT_PWC_THROUGH_SAMPLES(l.data(), s.data(), &none, &count, segs.data());
  EXPECT_EQ(gCalls, 65);
  ASSERT_GE(count, 1);
  for (int i = 0; i < count; ++i)
    for (int k = 0; k <= 10; ++k) {
      double uv[2];
      segAt(segs.data(), i, k / 10.0, uv);
      EXPECT_NEAR(uv[0], 1.0 / (2 * kPi), 1e-5);
    }
  EXPECT_NEAR(segs[4], 0.1, 1e-6);
  EXPECT_NEAR(segs[UV_SEGMENT_WORDS * (count - 1) + 5], 0.9, 1e-6);
}

// The fitted chain of a circle z = 1.5 on the cylinder at dense points:
// each lies on the circle within the geometry tolerance, the chain is
// continuous in the square except across the seam, and it covers the
// angles of the curve.
void expectCircleChain(const std::vector<float>& segs, int count, double a0, double a1, bool crossesSeam) {
  ASSERT_GE(count, 1);
  double covered = 0.0;
  int jumps = 0;
  for (int i = 0; i < count; ++i) {
    const float* sg = &segs[UV_SEGMENT_WORDS * i];
    if (i > 0) {
      const float* pr = &segs[UV_SEGMENT_WORDS * (i - 1)];
      const double du = std::fabs(sg[0] - pr[1]), dv = std::fabs(sg[4] - pr[5]);
      EXPECT_LT(dv, 1e-5) << i;
      if (du > 0.5) {
        ++jumps;
        EXPECT_NEAR(du, 1.0, 1e-5) << i;
      } else {
        EXPECT_LT(du, 1e-5) << i;
      }
    }
    covered += std::fabs(sg[1] - sg[0]);
    for (int k = 0; k <= 50; ++k) {
      double uv[2];
      segAt(segs.data(), i, k / 50.0, uv);
      // Distance from S(u, v) to the circle: the height difference.
      EXPECT_LE(std::fabs(kH * uv[1] - 1.5), 0.005) << i << " " << k;
      EXPECT_GE(uv[0], -1e-6);
      EXPECT_LE(uv[0], 1 + 1e-6);
    }
  }
  EXPECT_EQ(jumps, crossesSeam ? 1 : 0);
  EXPECT_NEAR(covered, (a1 - a0) / (2 * kPi), 1e-4);
}

TEST(FitThroughSamples, ArcsOnACylinderKeepTheToleranceAndAreCutAtTheSeam) {
  Hooks hooks(cylinderNearest);
  std::vector<int32_t> s = cylinder();
  std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  const MemWordIndex none = 0;
  int count = 0;
  // Inside the square: one piece from u = 0.5 / 2 pi to 2.5 / 2 pi.
  const std::vector<int32_t> inner = arc(1.5f, 0.5f, 2.5f);
  SGM_FIT_PWC_THROUGH_SAMPLES(inner.data(), s.data(), &none, &count, segs.data());
  expectCircleChain(segs, count, 0.5, 2.5, false);
  EXPECT_NEAR(segs[0], 0.5 / (2 * kPi), 1e-5);
  // Across the seam: from 5 rad round to 7.5 rad.
  const std::vector<int32_t> across = arc(1.5f, 5.0f, 7.5f);
  SGM_FIT_PWC_THROUGH_SAMPLES(across.data(), s.data(), &none, &count, segs.data());
  expectCircleChain(segs, count, 5.0, 7.5, true);
  EXPECT_NEAR(segs[0], 5.0 / (2 * kPi), 1e-5);
  EXPECT_NEAR(segs[UV_SEGMENT_WORDS * (count - 1) + 1], (7.5 - 2 * kPi) / (2 * kPi), 1e-5);
  // A whole circle from 0.6 rad round to 0.6 rad.
  const std::vector<int32_t> full = arc(1.5f, 0.6f, static_cast<float>(0.6 + 2 * kPi));
  SGM_FIT_PWC_THROUGH_SAMPLES(full.data(), s.data(), &none, &count, segs.data());
  EXPECT_GE(count, 2);
  expectCircleChain(segs, count, 0.6, 0.6 + 2 * kPi, true);
}

TEST(FitThroughSamples, EndPointsAndEvenSamples) {
  Hooks hooks(planeNearest);
  std::vector<int32_t> s = plane();
  const float a[3] = {0.4f, 0.2f, 0.0f}, b[3] = {3.6f, 1.8f, 0.0f};
  const std::vector<int32_t> l = line(a, b);
  std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  const MemWordIndex none = 0;
  // Ends given in the opposite order, within the tolerance of the curve's
  // ends: the result runs from the end nearer the first sample.
  const float ends[6] = {3.6f, 1.801f, 0.0f, 0.4f, 0.199f, 0.0f};
  const float tol = 0.005f;
  int samples = 5, count = 0;
  SGM_FIT_PWC_THROUGH_SAMPLES_E2(l.data(), s.data(), &none, ends, &tol, &samples, &count, segs.data());
  EXPECT_EQ(gCalls, 5);
  ASSERT_GE(count, 1);
  EXPECT_NEAR(segs[0], 0.1, 1e-6);
  EXPECT_NEAR(segs[4], 0.0995, 1e-6);
  EXPECT_NEAR(segs[UV_SEGMENT_WORDS * (count - 1) + 5], 0.9005, 1e-6);
  // An end point farther than the tolerance fails.
  const float far[6] = {3.6f, 1.8f, 0.0f, 0.4f, 0.3f, 0.0f};
  SGM_FIT_PWC_THROUGH_SAMPLES_E2(l.data(), s.data(), &none, far, &tol, &samples, &count, segs.data());
  EXPECT_EQ(count, 0);
  // Adaptive sampling reports the samples it took.
  samples = 0;
  SGM_FIT_PWC_THROUGH_SAMPLES_E2(l.data(), s.data(), &none, ends, &tol, &samples, &count, segs.data());
  EXPECT_EQ(samples, 2);
  EXPECT_GE(count, 1);
}

TEST(FitThroughSamples, DegenerateEdgesAndKnotsAskFor401Samples) {
  Hooks hooks(planeNearest);
  std::vector<int32_t> s = plane();
  const float a[3] = {0.4f, 0.2f, 0.0f}, b[3] = {3.6f, 1.8f, 0.0f};
  const std::vector<int32_t> l = line(a, b);
  std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  // A surface-property block naming a degenerate edge at v = 0.
  MemWordIndex block = 0;
  const int words = 8, zero = 1;
  ASSERT_EQ(MEM_ALLOC_REAL(&words, &zero, &block), 0);
  int* rec = MemElementAddress(block);
  rec[0] = 2, rec[1] = 1, rec[2] = 0;
  int count = 0;
  SGM_FIT_PWC_THROUGH_SAMPLES(l.data(), s.data(), &block, &count, segs.data());
  // 2 samples halved while below 401: 257.
  EXPECT_EQ(gCalls, 257);
  EXPECT_GE(count, 1);
  MEM_FREE_REAL(&block);
  // Without a nearest-point search the fit fails.
  GeomBuildSetHooks(GeomBuildHooks{});
  const MemWordIndex none = 0;
  SGM_FIT_PWC_THROUGH_SAMPLES(l.data(), s.data(), &none, &count, segs.data());
  EXPECT_EQ(count, 0);
}

// A polyline (form 108) through the points with the given break parameters.
std::vector<int32_t> polyline(const std::vector<double>& breaks, const std::vector<double>& xyz) {
  std::vector<int32_t> data = {3, static_cast<int32_t>(breaks.size())};
  for (double b : breaks) data.push_back(geomtest::word(b));
  for (double c : xyz) data.push_back(geomtest::word(c));
  return geomtest::curveBlob(SGM_CURVE_FORM_POLYLINE, data);
}

std::vector<float> gProjected;
void recordingPlaneNearest(const float* p, const int32_t* blob, MemWordIndex h, float* u, float* v, float* r) {
  gProjected.insert(gProjected.end(), p, p + 3);
  buildfixtures::planeNearest(p, blob, h, u, v, r);
}

TEST(FitThroughSamples, PolylinesAreSampledAtTheirStoredBreaks) {
  Hooks hooks(recordingPlaneNearest);
  std::vector<int32_t> s = plane();
  std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
  const MemWordIndex none = 0;
  // Corners at parameters 0.3 and 0.55, which no halving of [0, 1] meets;
  // on the plane [0, 4] x [0, 2] they lie at (u, v) = (0.5, 0.9), (0.7, 0.2).
  const std::vector<double> corners = {0.4, 0.2, 0, 2.0, 1.8, 0, 2.8, 0.4, 0, 3.6, 1.6, 0};
  const std::vector<int32_t> l = polyline({0.0, 0.3, 0.55, 1.0}, corners);
  int count = 0;
  gProjected.clear();
  SGM_FIT_PWC_THROUGH_SAMPLES(l.data(), s.data(), &none, &count, segs.data());
  ASSERT_GE(count, 1);
  for (int c = 1; c <= 2; ++c) {
    // The corner is a sample of its own ...
    double nearest = 1e9;
    for (size_t i = 0; i + 2 < gProjected.size(); i += 3)
      nearest = std::min(nearest, std::hypot(gProjected[i] - corners[3 * c], gProjected[i + 1] - corners[3 * c + 1]));
    EXPECT_LT(nearest, 1e-6) << c;
    // ... and the fitted chain runs through it.
    const double cu = corners[3 * c] / 4.0, cv = corners[3 * c + 1] / 2.0;
    double reach = 1e9;
    for (int i = 0; i < count; ++i)
      for (int k = 0; k <= 200; ++k) {
        double uv[2];
        segAt(segs.data(), i, k / 200.0, uv);
        reach = std::min(reach, std::hypot(uv[0] - cu, uv[1] - cv));
      }
    EXPECT_LT(reach, 1e-5) << c;
  }
  // More than 400 stored breaks fail.
  std::vector<double> many(402), points;
  for (size_t i = 0; i < many.size(); ++i) {
    many[i] = static_cast<double>(i) / 401.0;
    points.insert(points.end(), {0.4 + 3.2 * many[i], 0.2 + 0.1 * static_cast<double>(i % 2), 0.0});
  }
  const std::vector<int32_t> dense = polyline(many, points);
  count = 7;
  SGM_FIT_PWC_THROUGH_SAMPLES(dense.data(), s.data(), &none, &count, segs.data());
  EXPECT_EQ(count, 0);
}

// Distance to a curve with joints at `at` (its end parameters first and
// last, ascending): in every span, each local least of 65 samples
// polished by Newton steps on the library's curve held in that span.
double toJointedCurve(const Handle(Geom_BSplineCurve) & c, const std::vector<double>& at, const gp_Pnt& q) {
  double best = 1e30;
  for (size_t k = 0; k + 1 < at.size(); ++k) {
    constexpr int kN = 64;
    double d[kN + 1];
    for (int i = 0; i <= kN; ++i) d[i] = c->Value(at[k] + (at[k + 1] - at[k]) * i / kN).Distance(q);
    for (int i = 0; i <= kN; ++i) {
      best = std::min(best, d[i]);
      if ((i > 0 && d[i - 1] < d[i]) || (i < kN && d[i + 1] < d[i])) continue;
      // Newton steps from each local least of the samples.
      double t = at[k] + (at[k + 1] - at[k]) * i / kN;
      for (int it = 0; it < 30; ++it) {
        gp_Pnt p;
        gp_Vec d1, d2;
        c->D2(t, p, d1, d2);
        best = std::min(best, p.Distance(q));
        const gp_Vec r(q, p);
        const double f = r.Dot(d1), df = d1.SquareMagnitude() + r.Dot(d2);
        if (!(df > 0.0)) break;
        t = std::clamp(t - f / df, at[k], at[k + 1]);
      }
    }
  }
  return best;
}

// Curves of degree 2 and 3 (form 102) with 3 to 8 C0 joints (interior
// knots of multiplicity the degree) turning sharply, some spans narrow,
// across the plane [0, 4] x [0, 2]: the fitted chain, densely, lies within
// the tolerance of the curve on both sides of every joint.
TEST(FitThroughSamples, CurvesWithC0JointsFollowEachSidesTangent) {
  Hooks hooks(planeNearest);
  std::vector<int32_t> s = plane();
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 g(seed);
    const int degree = 2 + static_cast<int>(seed % 2), joints = std::uniform_int_distribution<int>(3, 8)(g);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> w(static_cast<size_t>(joints) + 1);
    for (double& x : w) x = unit(g) < 0.2 ? 0.02 : 0.5 + unit(g);
    double sum = 0.0;
    for (double x : w) sum += x;
    std::vector<double> at = {0.0}, knots(static_cast<size_t>(degree) + 1, 0.0);
    for (int j = 0; j < joints; ++j) {
      at.push_back(static_cast<double>(static_cast<float>(at.back() + w[static_cast<size_t>(j)] / sum)));
      knots.insert(knots.end(), static_cast<size_t>(degree), at.back());
    }
    at.push_back(1.0);
    knots.insert(knots.end(), static_cast<size_t>(degree) + 1, 1.0);
    // Poles rise in x from 0.4 to 3.6 at the knots' pace and zigzag in y.
    const int n = static_cast<int>(knots.size()) - degree - 1;
    std::vector<float> pts;
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i) {
      double greville = 0.0;
      for (int k = 1; k <= degree; ++k) greville += knots[static_cast<size_t>(i + k)];
      const float x = static_cast<float>(0.4 + 3.2 * greville / degree);
      const float y = static_cast<float>(0.3 + 1.4 * unit(g));
      pts.insert(pts.end(), {x, y, 0.0f});
      poles.SetValue(i + 1, gp_Pnt(x, y, 0));
    }
    std::vector<float> fk(knots.begin(), knots.end());
    const int nk = static_cast<int>(fk.size());
    std::vector<int32_t> b(static_cast<size_t>(25 + nk + 3 * n), 0);
    GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
    b[21] = n, b[22] = degree + 1, b[23] = 3, b[24] = 0;
    GeomBlobSetReals(b.data(), 25, fk.data(), nk);
    GeomBlobSetReals(b.data(), 25 + nk, pts.data(), 3 * n);
    b[1] = static_cast<int32_t>(b.size());
    TColStd_Array1OfReal uk(1, joints + 2);
    TColStd_Array1OfInteger um(1, joints + 2);
    for (int j = 0; j < joints + 2; ++j) {
      uk.SetValue(j + 1, at[static_cast<size_t>(j)]);
      um.SetValue(j + 1, j == 0 || j == joints + 1 ? degree + 1 : degree);
    }
    const Handle(Geom_BSplineCurve) occ = new Geom_BSplineCurve(poles, uk, um, degree);

    std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
    int count = 0;
    const MemWordIndex none = 0;
    const float tol = 0.01f;
    SGM_FIT_PWC_THROUGH_SAMPLES_E3(b.data(), s.data(), &none, &count, &tol, segs.data());
    ASSERT_GE(count, 1) << "seed " << seed;
    double worst = 0.0;
    for (int i = 0; i < count; ++i)
      for (int k = 0; k <= 16; ++k) {
        double uv[2];
        segAt(segs.data(), i, k / 16.0, uv);
        worst = std::max(worst, toJointedCurve(occ, at, gp_Pnt(4 * uv[0], 2 * uv[1], 0)));
      }
    EXPECT_LT(worst, tol) << "seed " << seed << ", degree " << degree << ", " << joints << " joints";
  }
}

}  // namespace h53_samplefit_test

namespace h53_samplefit_test {

// A polyline whose vertices lie 5e-5 and 2e-6 apart in its parameter (the
// break list merges values closer than 1e-4) turning sharply at each, on
// the plane [0, 4] x [0, 2]: the main entry, the tolerance entry and the
// end-point entry (adaptive and with even samples) all take every vertex
// as a sample the chain runs through, and the chain stays within the
// tolerance of the polyline's sides.
TEST(FitThroughSamples, PolylineVerticesCloserThanTheBreakGapInEveryEntry) {
  Hooks hooks(planeNearest);
  std::vector<int32_t> s = plane();
  const std::vector<double> breaks = {0.0, 0.3, 0.30005, 0.6, 0.600002, 1.0};
  const std::vector<double> xyz = {0.4, 0.2, 0, 1.6, 1.8, 0, 2.0, 0.3, 0, 2.6, 1.7, 0, 3.0, 0.4, 0, 3.6, 1.0, 0};
  const std::vector<int32_t> l = polyline(breaks, xyz);
  const MemWordIndex none = 0;
  const float tol = 0.01f;
  const float ends[6] = {0.4f, 0.2f, 0.0f, 3.6f, 1.0f, 0.0f};
  auto toSides = [&](double x, double y) {
    double best = 1e30;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
      const double ax = xyz[3 * i], ay = xyz[3 * i + 1], bx = xyz[3 * i + 3], by = xyz[3 * i + 4];
      const double dx = bx - ax, dy = by - ay, ll = dx * dx + dy * dy;
      const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / ll, 0.0, 1.0);
      best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
  };
  for (int entry = 0; entry < 4; ++entry) {
    std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
    int count = 0, samples = entry == 3 ? 12 : 0;
    if (entry == 0) SGM_FIT_PWC_THROUGH_SAMPLES(l.data(), s.data(), &none, &count, segs.data());
    if (entry == 1) SGM_FIT_PWC_THROUGH_SAMPLES_E3(l.data(), s.data(), &none, &count, &tol, segs.data());
    if (entry >= 2)
      SGM_FIT_PWC_THROUGH_SAMPLES_E2(l.data(), s.data(), &none, ends, &tol, &samples, &count, segs.data());
    ASSERT_GE(count, 1) << "entry " << entry;
    double worst = 0.0;
    for (int i = 0; i < count; ++i)
      for (int k = 0; k <= 32; ++k) {
        double uv[2];
        segAt(segs.data(), i, k / 32.0, uv);
        worst = std::max(worst, toSides(4 * uv[0], 2 * uv[1]));
      }
    EXPECT_LT(worst, tol) << "entry " << entry;
    for (size_t c = 1; c + 1 < breaks.size(); ++c) {
      double reach = 1e9;
      for (int i = 0; i < count; ++i)
        for (int k = 0; k <= 64; ++k) {
          double uv[2];
          segAt(segs.data(), i, k / 64.0, uv);
          reach = std::min(reach, std::hypot(4 * uv[0] - xyz[3 * c], 2 * uv[1] - xyz[3 * c + 1]));
        }
      EXPECT_LT(reach, 1e-4) << "entry " << entry << ", vertex " << c;
    }
    // The adaptive end-point entry counts the vertices among its samples.
    if (entry == 2) EXPECT_GE(samples, 6);
  }
}

}  // namespace h53_samplefit_test
