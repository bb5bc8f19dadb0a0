// The fit of q segments to points by groups: where the groups break, the
// resampling of short sequences and the statuses.
#include "geom/build/pwcgroupfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/hermite.h"

namespace fitgroups {

// A segment's point at t.
std::vector<float> at(const float* segment, float t) {
  std::vector<float> p(3);
  const int three = 3;
  HERMITE_CUBIC_EVAL(segment, &t, &three, p.data());
  return p;
}

// Points on the parabola (s, s^2 / 4, 0) at s = 0, 1, ..., n - 1.
std::vector<float> parabola(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; ++i) {
    const float s = static_cast<float>(i);
    p.insert(p.end(), {s, s * s / 4.0f, 0.0f});
  }
  return p;
}

void expectPoint(const std::vector<float>& got, const float* want, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-4f) << what << " coordinate " << c;
}

TEST(PwcFitByGroups, GroupsBreakAtTheSharedPoints) {
  // n points, q segments, and the 0-based points where segments begin.
  struct Case {
    int n, q;
    std::vector<int> starts;
  };
  const Case cases[] = {
      {7, 2, {0, 3}},         // d = 8, e = 4, r = 0
      {10, 3, {0, 3, 6}},     // d = 12, e = 4, r = 0
      {11, 3, {0, 4, 7}},     // d = 13, e = 4, r = 1
      {9, 1, {0}},            // one segment through all points
      {13, 4, {0, 3, 6, 9}},  // d = 16, e = 4, r = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n * 100 + c.q);
    std::vector<float> pts = parabola(c.n);
    std::vector<float> seg(12 * c.q, -99.0f);
    const int zero = 0, option = 2;
    const float none[3] = {0, 0, 0}, tol = 1e-3f;
    int fitStatus = -1;
    float dev = -1.0f;
    PWC_FIT_BY_GROUPS(pts.data(), &c.n, &c.q, &zero, none, &zero, none, &option, &tol, &fitStatus, &dev, seg.data());
    EXPECT_EQ(fitStatus, 0);
    EXPECT_GE(dev, 0.0f);
    EXPECT_LT(dev, 0.5f);
    for (int i = 0; i < c.q; ++i) {
      const int end = i + 1 < c.q ? c.starts[i + 1] : c.n - 1;
      expectPoint(at(&seg[12 * i], 0.0f), &pts[3 * c.starts[i]], "start");
      expectPoint(at(&seg[12 * i], 1.0f), &pts[3 * end], "end");
    }
    // Consecutive segments meet with parallel tangents.
    for (int i = 0; i + 1 < c.q; ++i) {
      const float* a = &seg[12 * i];
      const float* b = &seg[12 * (i + 1)];
      const float ax = a[3], ay = a[7], bx = b[2], by = b[6];
      EXPECT_NEAR(ax * by - ay * bx, 0.0f, 1e-3f * std::hypot(ax, ay) * std::hypot(bx, by)) << "joint " << i;
    }
  }
}

TEST(PwcFitDispatch, ShortSequencesAreResampledFirst) {
  // n = 6 < 3q + 1 = 7: the spline through the points, resampled, then two
  // groups; the curve still runs from the first point to the last.
  int n = 6;
  const int q = 2, zero = 0, option = 2;
  const float none[3] = {0, 0, 0}, tol = 1e-3f;
  std::vector<float> pts = parabola(n);
  const std::vector<float> original = pts;
  std::vector<float> seg(24);
  float dev = -1.0f;
  int status = -1;
  PWC_FIT_DISPATCH(pts.data(), &n, &q, &zero, none, &zero, none, &option, &tol, &dev, seg.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n, 6);
  expectPoint(at(&seg[0], 0.0f), &original[0], "start");
  expectPoint(at(&seg[12], 1.0f), &original[15], "end");
  // The joint lies on the spline near the middle: 5 spans of 3 samples give
  // 16 points, groups 0-8 and 8-15, the joint at s = 8/3.
  const std::vector<float> joint = at(&seg[0], 1.0f);
  EXPECT_NEAR(joint[0], 8.0f / 3.0f, 0.02f);
  EXPECT_NEAR(joint[1], (8.0f / 3.0f) * (8.0f / 3.0f) / 4.0f, 0.05f);
  EXPECT_LT(dev, 0.05f);
}

TEST(PwcFitDispatch, NearRepeatsAreDroppedAndTooFewPointsFail) {
  // A repeat of point 2 within the tolerance goes; eight points remain for
  // q = 2 and are fitted directly.
  std::vector<float> pts = parabola(8);
  pts.insert(pts.begin() + 9, {2.0f, 1.0005f, 0.0f});
  int n = 9;
  const int q = 2, zero = 0, option = 2;
  const float none[3] = {0, 0, 0}, tol = 1e-3f;
  std::vector<float> seg(24);
  float dev = -1.0f;
  int status = -1;
  PWC_FIT_DISPATCH(pts.data(), &n, &q, &zero, none, &zero, none, &option, &tol, &dev, seg.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::vector<float>(pts.begin(), pts.begin() + 24), parabola(8));

  // Every point within the tolerance of the first: one point is left.
  std::vector<float> same = {1, 1, 1, 1.0002f, 1, 1, 1, 1.0004f, 1};
  int m = 3;
  status = -1;
  PWC_FIT_DISPATCH(same.data(), &m, &q, &zero, none, &zero, none, &option, &tol, &dev, seg.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m, 1);
}

TEST(PwcFitDispatch, GivenEndDirectionsAreKept) {
  int n = 8;
  const int q = 2, one = 1, option = 2;
  const float start[3] = {0, 1, 0}, end[3] = {1, 0, 0}, tol = 1e-3f;
  std::vector<float> pts = parabola(n);
  std::vector<float> seg(24);
  float dev = -1.0f;
  int status = -1;
  PWC_FIT_DISPATCH(pts.data(), &n, &q, &one, start, &one, end, &option, &tol, &dev, seg.data(), &status);
  EXPECT_EQ(status, 0);
  // Start tangent along y, end tangent along x.
  EXPECT_NEAR(seg[2], 0.0f, 1e-5f);
  EXPECT_NEAR(seg[12 + 3 + 4], 0.0f, 1e-5f);
}

}  // namespace fitgroups
