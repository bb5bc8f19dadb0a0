// Piecewise-cubic fits through points: segment tangents against the
// circular-arc closed form, break points, parameters, compaction, and the
// tolerance kept at dense check points of a circle and a helix.
#include "geom/math/pwcfit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/math/blobheader.h"
#include "geom/math/hermite.h"

namespace h53_pwcfit_test {

const double kPi = 3.14159265358979323846;

struct Fit {
  std::vector<int32_t> blob;
  int status = -1;
  int segments() const { return blob[21]; }
  float param(int k) const { return GeomBlobReal(blob.data(), 22 + k); }
  std::vector<float> segment(int k) const {
    std::vector<float> s(12);
    GeomBlobGetReals(blob.data(), 23 + segments() + 12 * k, s.data(), 12);
    return s;
  }
};

Fit fit(const std::vector<float>& pts, int mode, float tol, std::vector<int>* flags = nullptr,
        std::vector<float>* given = nullptr) {
  const int n = static_cast<int>(pts.size() / 3);
  Fit f;
  f.blob.assign(PwcFitBlobWords(n) + 4, -7);
  std::vector<float> scratch(PwcFitScratchWords(n));
  const int origin = GEOM_ORIGIN_OWN;
  PWC_FIT_POINTS(pts.data(), &n, &mode, f.blob.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()),
                 &f.status, &tol, flags ? flags->data() : nullptr, given ? given->data() : nullptr, &origin);
  return f;
}

TEST(PwcSegmentFromPointsTangents, QuarterCircleTangentsAreFourTanOfAQuarterAngle) {
  // Unit quarter circle: the Hermite tangent that matches the arc is
  // 4 tan(theta / 4) long at both ends.
  const float p[3] = {1, 0, 0}, tp[3] = {0, 1, 0}, q[3] = {0, 1, 0}, tq[3] = {-1, 0, 0};
  float s[12];
  PWC_SEGMENT_FROM_POINTS_TANGENTS(p, tp, q, tq, s);
  const double k = 4 * std::tan(kPi / 8);
  EXPECT_NEAR(s[2], 0, 1e-7);
  EXPECT_NEAR(s[6], k, 1e-6);
  EXPECT_NEAR(s[3], -k, 1e-6);
  EXPECT_NEAR(s[7], 0, 1e-7);
  EXPECT_EQ(s[0], 1.0f);
  EXPECT_EQ(s[5], 1.0f);
  // Within 3e-4 of the circle everywhere (the cubic's known error).
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0;
    EXPECT_NEAR(std::hypot(HermiteValue(s, t), HermiteValue(s + 4, t)), 1.0, 3e-4);
  }
  // Straight: tangents of the chord's length.
  const float a[3] = {0, 0, 0}, b[3] = {3, 4, 0}, e[3] = {0.6f, 0.8f, 0};
  PWC_SEGMENT_FROM_POINTS_TANGENTS(a, e, b, e, s);
  EXPECT_NEAR(s[2], 3, 1e-6);
  EXPECT_NEAR(s[7], 4, 1e-6);
  // Reversed end direction (c < 0): 2L(1 - c).
  const float back[3] = {-0.6f, -0.8f, 0};
  PWC_SEGMENT_FROM_POINTS_TANGENTS(a, e, b, back, s);
  EXPECT_NEAR(s[2], 0.6 * 2 * 5 * 2, 1e-5);  // start length from c = -1 at the end
}

TEST(AxisRecordBuild, NormalisesInPlaceAndZeroesShortChords) {
  float p[3] = {0, 0, 0}, q[3] = {2, 0, 0}, tp[3] = {3, 0, 0}, tq[3] = {0, 0, 5};
  float s[12];
  AXIS_RECORD_BUILD(p, tp, q, tq, s);
  EXPECT_FLOAT_EQ(tp[0], 1);
  EXPECT_FLOAT_EQ(tq[2], 1);
  // c = 0 at the end: the start length is 2L(1 - 0) = 4 (c > 0 strictly).
  EXPECT_NEAR(s[2], 4, 1e-6);
  EXPECT_NEAR(s[11], 2 * 2 / (1 + 1.0), 1e-6);
  float r[3] = {1e-7f, 0, 0};
  AXIS_RECORD_BUILD(p, tp, r, tq, s);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(s[4 * c + 2], 0.0f);
    EXPECT_EQ(s[4 * c + 3], 0.0f);
  }
}

TEST(PwcSegmentPointDistance, DistanceToALineAndACurve) {
  const float line[12] = {0, 10, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0};
  const float p[3] = {4, 3, 4};
  float d, pts[6], t;
  PWC_SEGMENT_POINT_DISTANCE(p, line, &d, pts, &t);
  EXPECT_NEAR(d, 5, 1e-5);
  EXPECT_NEAR(t, 0.4, 1e-6);
  const float beyond[3] = {13, 4, 0};
  PWC_SEGMENT_POINT_DISTANCE(beyond, line, &d, pts, &t);
  EXPECT_NEAR(d, 5, 1e-5);
  EXPECT_EQ(t, 1.0f);
  // Parabola y = x^2 over [0, 1]; from (0, 1) the nearest point is at
  // x = 1/sqrt(2), distance sqrt(3)/2.
  const float para[12] = {0, 1, 1, 1, 0, 1, 0, 2, 0, 0, 0, 0};
  const float o[3] = {0, 1, 0};
  PWC_SEGMENT_POINT_DISTANCE(o, para, &d, pts, &t);
  EXPECT_NEAR(d, std::sqrt(3.0) / 2, 1e-6);
  EXPECT_NEAR(t, 1 / std::sqrt(2.0), 1e-5);
}

TEST(SplineTangents, CircleTangentsAndGivenOnes) {
  // 13 points on a unit circle arc of 120 degrees: tangents within 1e-3
  // radians of the circle's.
  std::vector<float> pts, tan(39), given(39, 0), work(SplineTangentsWorkWords(13));
  for (int i = 0; i < 13; ++i) {
    const double a = 2 * kPi / 3 * i / 12;
    pts.insert(pts.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
  }
  std::vector<int> flags(13, 0);
  flags[6] = 1;
  // The circle's own direction at point 6, 7 long: normalised in place.
  given[18] = static_cast<float>(-7 * std::sin(kPi / 3)), given[19] = static_cast<float>(7 * std::cos(kPi / 3));
  const int m = 13;
  SPLINE_TANGENTS(pts.data(), given.data(), tan.data(), flags.data(), &m, work.data());
  EXPECT_FLOAT_EQ(given[19], 0.5f);
  EXPECT_FLOAT_EQ(tan[19], 0.5f);
  for (int i = 0; i < 13; ++i) {
    const double a = 2 * kPi / 3 * i / 12;
    EXPECT_NEAR(std::hypot(tan[3 * i], tan[3 * i + 1]), 1.0, 1e-6);
    const double dot = -std::sin(a) * tan[3 * i] + std::cos(a) * tan[3 * i + 1];
    EXPECT_GT(dot, std::cos(i == 0 || i == 12 ? 2e-2 : 2e-3)) << i;
  }
}

TEST(PwcSelectBreakpoints, CollinearAndAbsorbedPoints) {
  std::vector<float> line;
  for (int i = 0; i < 50; ++i) line.insert(line.end(), {static_cast<float>(i), 2.0f * i, 0});
  Fit f = fit(line, 1, 1e-3f);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.segments(), 1);
  EXPECT_EQ(f.blob[1], 36);
  // One interior point 0.1 off a line of length 100, tolerance 0.01: it
  // lies within 20 tolerances (0.2) of point 1, so it is absorbed.
  std::vector<float> three = {0, 0, 0, 0.1f, 0.05f, 0, 100, 0, 0};
  std::vector<float> tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  int idx[3], count = 0;
  const int n = 3;
  const float tol = 0.01f;
  PWC_SELECT_BREAKPOINTS(three.data(), tangents.data(), &n, &tol, idx, &count);
  EXPECT_EQ(count, 2);
  // Far from point 1 it stays a break point.
  std::vector<float> far = {0, 0, 0, 50, 5, 0, 100, 0, 0};
  PWC_SELECT_BREAKPOINTS(far.data(), tangents.data(), &n, &tol, idx, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(idx[1], 2);
  EXPECT_EQ(idx[2], 3);
}

TEST(PwcFitPoints, TwoPointsFewerAndModeTwo) {
  Fit two = fit({0, 0, 0, 1, 1, 1}, 1, 0.01f);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.segments(), 1);
  EXPECT_EQ(two.blob[1], 36);
  EXPECT_EQ(two.param(0), 0.0f);
  EXPECT_EQ(two.param(1), 1.0f);
  EXPECT_EQ(two.blob[0], 101);
  EXPECT_EQ(two.blob[2], GEOM_ORIGIN_OWN);
  Fit one = fit({1, 2, 3}, 1, 0.01f);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.blob[1], 0);
  EXPECT_EQ(one.blob[0], 101);
  // Mode 2: every point a break point; odd flags cleaned.
  std::vector<float> line = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  std::vector<int> flags = {2, -1, 0, 1};
  std::vector<float> given = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0};
  Fit all = fit(line, 2, 100.0f, &flags, &given);
  EXPECT_EQ(all.segments(), 3);
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(given[9], 1.0f);  // flagged tangent normalised in place
  EXPECT_NEAR(all.param(1), 1.0 / 3, 1e-6);
  EXPECT_NEAR(all.param(2), 2.0 / 3, 1e-6);
  // Coincident points: uniform parameters.
  std::vector<int> zeros(4, 0);
  std::vector<float> same(12, 2.5f), none(12, 0.0f);
  Fit flat = fit(same, 2, 0.01f, &zeros, &none);
  EXPECT_EQ(flat.segments(), 3);
  EXPECT_NEAR(flat.param(1), 1.0 / 3, 1e-7);
  EXPECT_NEAR(flat.param(2), 2.0 / 3, 1e-7);
  EXPECT_EQ(flat.param(3), 1.0f);
}

// Largest distance from the fitted curve, sampled densely on each segment,
// to the reference curve, and from the reference's dense points to the fit.
struct Deviation {
  double fitToCurve = 0, pointsToFit = 0;
};

template <typename Dist>
Deviation deviation(const Fit& f, const std::vector<float>& pts, Dist distToCurve) {
  Deviation d;
  std::vector<std::array<double, 3>> dense;
  for (int k = 0; k < f.segments(); ++k) {
    const std::vector<float> s = f.segment(k);
    for (int i = 0; i <= 200; ++i) {
      const double t = i / 200.0;
      const std::array<double, 3> p = {HermiteValue(s.data(), t), HermiteValue(s.data() + 4, t),
                                       HermiteValue(s.data() + 8, t)};
      dense.push_back(p);
      d.fitToCurve = std::max(d.fitToCurve, distToCurve(p));
    }
  }
  // Distance of each given point to the polyline through the dense points.
  for (size_t i = 0; i < pts.size(); i += 3) {
    double best = 1e30;
    for (size_t j = 0; j + 1 < dense.size(); ++j) {
      const auto& a = dense[j];
      const auto& b = dense[j + 1];
      double ab[3], ap[3], l2 = 0, t = 0;
      for (int c = 0; c < 3; ++c)
        ab[c] = b[c] - a[c], ap[c] = pts[i + c] - a[c], l2 += ab[c] * ab[c], t += ab[c] * ap[c];
      t = l2 > 0 ? std::clamp(t / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]));
    }
    d.pointsToFit = std::max(d.pointsToFit, best);
  }
  return d;
}

TEST(PwcFitPoints, KeepsTheToleranceAtDenseCheckPoints) {
  // A circle of radius 10 and a helix, 400 points each, several tolerances.
  for (float tol : {1e-2f, 1e-3f}) {
    std::vector<float> circle, helix;
    for (int i = 0; i < 400; ++i) {
      const double a = 1.5 * kPi * i / 399;
      circle.insert(circle.end(), {static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a)), 0});
      helix.insert(helix.end(), {static_cast<float>(5 * std::cos(2 * a)), static_cast<float>(5 * std::sin(2 * a)),
                                 static_cast<float>(a)});
    }
    Fit c = fit(circle, 1, tol);
    ASSERT_EQ(c.status, 0);
    EXPECT_LT(c.segments(), 399);  // break points were dropped
    EXPECT_GE(c.segments(), 2);
    const Deviation dc = deviation(
        c, circle, [](const std::array<double, 3>& p) { return std::hypot(std::hypot(p[0], p[1]) - 10, p[2]); });
    EXPECT_LE(dc.fitToCurve, tol) << tol;
    EXPECT_LE(dc.pointsToFit, tol) << tol;
    // Parameters increase from 0 to exactly 1.
    EXPECT_EQ(c.param(0), 0.0f);
    EXPECT_EQ(c.param(c.segments()), 1.0f);
    for (int k = 1; k <= c.segments(); ++k) EXPECT_GT(c.param(k), c.param(k - 1));

    Fit h = fit(helix, 1, tol);
    ASSERT_EQ(h.status, 0);
    const Deviation dh = deviation(h, helix, [](const std::array<double, 3>& p) {
      // Distance to the helix (5 cos 2a, 5 sin 2a, a): nearest a by a
      // fine search around the point's height.
      double best = 1e30;
      for (int i = -2000; i <= 2000; ++i) {
        const double a = p[2] + i * 1e-5;
        best = std::min(best, std::hypot(p[0] - 5 * std::cos(2 * a), p[1] - 5 * std::sin(2 * a), p[2] - a));
      }
      return best;
    });
    EXPECT_LE(dh.fitToCurve, tol) << tol;
    EXPECT_LE(dh.pointsToFit, tol) << tol;
  }
}

TEST(PwcBlobFromSegments, StoresTheCallersSegmentsAndPlacement) {
  const float params[3] = {0.5f, 1.5f, 4.0f};
  std::vector<float> segs(24);
  for (int i = 0; i < 24; ++i) segs[i] = 0.25f * i;
  const float m[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  const int n = 2, flag = 1, origin = 22058;
  std::vector<int32_t> blob(13 * 2 + 23 + 1, 99);
  PWC_BLOB_FROM_SEGMENTS(&n, params, segs.data(), &flag, m, &origin, blob.data());
  EXPECT_EQ(blob[0], 103);
  EXPECT_EQ(blob[1], 49);
  EXPECT_EQ(blob[2], 22058);
  EXPECT_EQ(blob[3], 1);
  EXPECT_EQ(blob[21], 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GeomBlobReal(blob.data(), 22 + i), params[i]);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(GeomBlobReal(blob.data(), 25 + i), segs[i]);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(GeomBlobReal(blob.data(), 6 + i), m[i]);
  EXPECT_EQ(blob[49], 99);
}

TEST(PwcCompactPoints, RemovesRepeatsAndMovesCompanions) {
  std::vector<float> pts = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0};
  std::vector<float> comp = {10, 0, 0, 11, 0, 0, 12, 0, 0, 13, 0, 0, 14, 0, 0};
  int n = 5;
  std::vector<float> single = pts;
  PWC_COMPACT_POINTS(single.data(), &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(single[3], 1.0f);
  EXPECT_EQ(single[6], 2.0f);
  n = 5;
  PWC_COMPACT_POINT_LISTS(pts.data(), comp.data(), &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(comp[0], 10.0f);
  EXPECT_EQ(comp[3], 12.0f);
  EXPECT_EQ(comp[6], 14.0f);
  // With a tolerance, near points go too; two points are kept as they are.
  std::vector<float> near = {0, 0, 0, 0.05f, 0, 0, 0.5f, 0, 0, 0.55f, 0, 0};
  n = 4;
  const float tol = 0.1f;
  PWC_COMPACT_POINTS_TOL(near.data(), &n, &tol);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(near[3], 0.5f);
  std::vector<float> twoSame = {1, 1, 1, 1, 1, 1}, twoComp = {0, 0, 0, 5, 5, 5};
  n = 2;
  PWC_COMPACT_POINT_LISTS_TOL(twoSame.data(), twoComp.data(), &n, &tol);
  EXPECT_EQ(n, 2);
}

}  // namespace h53_pwcfit_test
