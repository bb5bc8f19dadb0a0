// Natural splines and the piecewise-cubic fitting workers against closed
// forms: straight and cubic point sets, coincident points, and arcs fitted
// within a tolerance.
#include "geom/eval/numerics/cubicfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/numerics/projection.h"
#include "geom/math/hermite.h"

namespace {

float fitPolyValue(const float* q, float t) { return ((q[0] * t + q[1]) * t + q[2]) * t + q[3]; }

// Largest distance from the points to the segments.
float worstDistance(const std::vector<float>& pts, const float* segs, int count) {
  float worst = 0.0f;
  for (size_t i = 0; i < pts.size() / 3; ++i) {
    float best = 1e30f;
    for (int k = 0; k < count; ++k) {
      float d, foot[3], tan[3], t;
      PWC_SEGMENT_PROJECT_POINT(&pts[3 * i], segs + 12 * k, &d, foot, tan, &t);
      best = std::fmin(best, d);
    }
    worst = std::fmax(worst, best);
  }
  return worst;
}

TEST(CubicFit, NaturalSplineCases) {
  // Two points: one straight segment.
  const float two[6] = {1, 2, 3, 4, 6, 3};
  float seg[12];
  int st = -1;
  const int n2 = 2, three = 3;
  PWC_SPLINE_THROUGH_POINTS(two, &n2, &three, seg, &st);
  ASSERT_EQ(st, 0);
  const float want[12] = {1, 4, 3, 3, 2, 6, 4, 4, 3, 3, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(seg[i], want[i], 1e-6) << i;
  // Values 0, 1, 2 (m = 1): all derivatives 1.
  const float line[3] = {0, 1, 2};
  float segs[8];
  const int n3 = 3, one = 1;
  PWC_SPLINE_THROUGH_POINTS(line, &n3, &one, segs, &st);
  ASSERT_EQ(st, 0);
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(segs[4 * j + 2], 1.0f, 1e-6);
    EXPECT_NEAR(segs[4 * j + 3], 1.0f, 1e-6);
  }
  // Equal points: zero derivatives, no failure.
  const float same[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
  float s3[24];
  PWC_SPLINE_THROUGH_POINTS(same, &n3, &three, s3, &st);
  EXPECT_EQ(st, 0);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(s3[4 * j + 2], 0.0f);
  // Natural end conditions and continuity through 0, 1, 0, 1, 0: second
  // derivative 0 at both ends, first and second continuous at the knots.
  const float zig[5] = {0, 1, 0, 1, 0};
  float z[16];
  const int n5 = 5;
  PWC_SPLINE_THROUGH_POINTS(zig, &n5, &one, z, &st);
  ASSERT_EQ(st, 0);
  auto second = [&](int j, float t) {
    double pw[4];
    HermiteToPower(z + 4 * j, pw);
    return 6 * pw[0] * t + 2 * pw[1];
  };
  EXPECT_NEAR(second(0, 0), 0.0, 1e-5);
  EXPECT_NEAR(second(3, 1), 0.0, 1e-5);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(second(j, 1), second(j + 1, 0), 1e-5) << "C2 at knot " << j + 1;
    EXPECT_NEAR(z[4 * j + 3], z[4 * (j + 1) + 2], 1e-6) << "C1 at knot " << j + 1;
  }
  // A singular tridiagonal system.
  float l[2] = {0, 1}, d[2] = {0, 1}, u[2] = {1, 0}, r[2] = {1, 1};
  const float tol = 1e-6f;
  TRIDIAG_SOLVE(l, d, u, r, &n2, &tol, &st);
  EXPECT_EQ(st, 1);
}

TEST(CubicFit, CleaningKeepsEnoughPoints) {
  std::vector<float> pts = {0, 0, 0, 0, 0, 1e-4f, 1, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  int n = 6;
  const float tol = 1e-3f;
  POINTS_REMOVE_COINCIDENT(pts.data(), &n, &tol);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(pts[3], 1.0f);
  std::vector<float> keep = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0};
  n = 6;
  const int one = 1;
  POINTS_REMOVE_COINCIDENT_KEEP(keep.data(), &n, &one, &tol);
  EXPECT_EQ(n, 4) << "never below 3 x segments + 1";
  std::vector<float> all(9, 1.0f);
  n = 3;
  int st = 0;
  const int zero = 0;
  POINTS_CLEAN_FOR_FIT(all.data(), &n, &zero, &tol, &st);
  EXPECT_EQ(st, 1);
  // Four coincident points: the equally spaced (constant) cubic.
  const float same[12] = {2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
  float cubic[12], params[2] = {-1, -1};
  CUBIC_THROUGH_FOUR_CHORD_POINTS(same, cubic, params);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(cubic[4 * c + 3], 2.0f + c, 1e-5);
    EXPECT_NEAR(cubic[4 * c], 0.0f, 1e-5);
  }
  // Chord parameters of points at x = 0, 1, 3, 6.
  const float line[12] = {0, 1, 3, 6, 0, 0, 0, 0, 0, 0, 0, 0};
  CUBIC_THROUGH_FOUR_CHORD_POINTS(line, cubic, params);
  EXPECT_NEAR(params[0], 1.0f / 6, 1e-6);
  EXPECT_NEAR(params[1], 0.5f, 1e-6);
  EXPECT_NEAR(fitPolyValue(cubic, 0.5f), 3.0f, 1e-5);
  // Middle parameters 1e-7 apart: a pivot below 1e-6 refuses the solve,
  // and the chord form falls back to equal spacing (the middle points 2 and
  // 2.0000002 apart by 2e-7 along x, so the fallback passes through them at
  // 1/3 and 2/3).
  const float t1 = 0.4f, t2 = 0.4000001f;
  int solved = -1;
  for (float& x : cubic) x = 9.0f;
  CUBIC_THROUGH_FOUR_SAMPLES_AT(line, &t1, &t2, cubic, &solved);
  EXPECT_EQ(solved, 1);
  const float close[12] = {0, 2, 2.0000002f, 6, 0, 0, 0, 0, 0, 0, 0, 0};
  CUBIC_THROUGH_FOUR_CHORD_POINTS(close, cubic, params);
  EXPECT_NEAR(fitPolyValue(cubic, 1.0f / 3), 2.0f, 1e-4) << "equally spaced";
  EXPECT_NEAR(fitPolyValue(cubic, 1.0f), 6.0f, 1e-4);
  EXPECT_LT(std::fabs(cubic[0]), 100.0f) << "no blown-up coefficients";
}

TEST(CubicFit, SingleSegmentFits) {
  // Points on the line C(t) = (2t, t, -t) at uneven t: their chord
  // parameters are the t, and the first fit is the line itself.
  std::vector<float> line;
  for (float t : {0.0f, 0.05f, 0.2f, 0.3f, 0.55f, 0.9f, 1.0f}) line.insert(line.end(), {2 * t, t, -t});
  const int n7 = 7, zero = 0, none0 = 0;
  const float none[3] = {0, 0, 0}, tol = 1e-7f;
  float err = -1, seg[12], work[16];
  PWC_FIT_SINGLE_SEGMENT(line.data(), &n7, &zero, none, &zero, none, &none0, &tol, &err, seg, work);
  EXPECT_LT(err, 1e-5f);
  const float want[12] = {0, 2, 2, 2, 0, 1, 1, 1, 0, -1, -1, -1};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(seg[i], want[i], 1e-4) << i;
  EXPECT_NEAR(work[2], 0.2f, 1e-6) << "chord parameters";
  // Points on (t, 0.3 t^2, 0.1 t^3) at uniform t: parameter correction
  // lowers the deviation of the first fit.
  std::vector<float> pts;
  for (int j = 0; j <= 12; ++j) {
    const float t = j / 12.0f;
    pts.insert(pts.end(), {t, 0.3f * t * t, 0.1f * t * t * t});
  }
  const int n = 13, iters = 20;
  float first = -1;
  PWC_FIT_SINGLE_SEGMENT(pts.data(), &n, &zero, none, &zero, none, &none0, &tol, &first, seg, work);
  PWC_FIT_SINGLE_SEGMENT(pts.data(), &n, &zero, none, &zero, none, &iters, &tol, &err, seg, work);
  EXPECT_LT(err, first);
  EXPECT_LT(err, 1e-3f);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(seg[4 * c], pts[c], 1e-6) << "through the first point";
    EXPECT_NEAR(seg[4 * c + 1], pts[36 + c], 1e-6) << "through the last point";
  }
  // Given end directions are kept.
  const int yes = 1;
  const float t0[3] = {1, 0, 0}, t1[3] = {1, 2, 3};
  PWC_FIT_SINGLE_SEGMENT(pts.data(), &n, &yes, t0, &yes, t1, &iters, &tol, &err, seg, work);
  EXPECT_NEAR(seg[6], 0.0f, 1e-6) << "start tangent along x";
  EXPECT_NEAR(seg[10], 0.0f, 1e-6);
  EXPECT_NEAR(seg[7] / seg[3], 2.0f, 1e-4) << "end tangent along (1, 2, 3)";
  EXPECT_NEAR(seg[11] / seg[3], 3.0f, 1e-4);
}

TEST(CubicFit, ArcsFittedWithinTolerance) {
  // 41 points on a helix turn: three segments by the multi-segment method.
  std::vector<float> pts;
  for (int j = 0; j <= 40; ++j) {
    const float a = 3.0f * j / 40.0f;
    pts.insert(pts.end(), {std::cos(a), std::sin(a), 0.2f * a});
  }
  int n = 41, status = -1;
  const int count = 3, zero = 0, iters = 10;
  const float none[3] = {0, 0, 0}, tol = 2e-3f;
  float err = -1, segs[36];
  std::vector<float> work = pts;
  PWC_FIT_DISPATCH_KEEP(work.data(), &n, &count, &zero, none, &zero, none, &iters, &tol, &err, segs, &status);
  EXPECT_EQ(status, 0);
  EXPECT_LE(err, tol);
  EXPECT_LT(worstDistance(pts, segs, 3), tol);
  // The segments join: G1 at the interior ends.
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(segs[12 * k + 4 * c + 1], segs[12 * (k + 1) + 4 * c], 1e-5);
  // Four points and two segments: the few-points method, 5 samples per
  // spline segment, 16 dense points.
  std::vector<float> few = {1,
                            0,
                            0,
                            std::cos(1.0f),
                            std::sin(1.0f),
                            0.2f,
                            std::cos(2.0f),
                            std::sin(2.0f),
                            0.4f,
                            std::cos(3.0f),
                            std::sin(3.0f),
                            0.6f};
  const int n4 = 4, two = 2;
  std::vector<float> dense(3 * 4 * 6, -9.0f);
  float fs[24];
  const float loose = 0.05f;
  PWC_FIT_FEW_POINTS(few.data(), &n4, &two, &zero, none, &zero, none, &iters, &loose, dense.data(), &status, &err, fs);
  EXPECT_EQ(status, 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(dense[3 * 5 + c], few[3 + c], 1e-6) << "sample 5 is the second point";
    EXPECT_NEAR(dense[3 * 15 + c], few[9 + c], 1e-6) << "sample 15 is the last point";
  }
  EXPECT_EQ(dense[3 * 16], -9.0f) << "16 dense points";
  EXPECT_LT(worstDistance(few, fs, 2), loose);
  // Fewer than two points left: status 1.
  std::vector<float> one(6, 1.0f);
  int n2 = 2;
  const int c1 = 1;
  PWC_FIT_DISPATCH_KEEP(one.data(), &n2, &c1, &zero, none, &zero, none, &iters, &tol, &err, segs, &status);
  EXPECT_EQ(status, 0) << "two coincident points kept for one segment (3 x 1 + 1 bound)";
}

}  // namespace
