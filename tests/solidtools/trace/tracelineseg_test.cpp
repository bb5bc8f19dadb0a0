// A straight line of the parameter plane against one UvSegment: a table of
// lines and segments whose meeting points were worked by hand, and curved
// segments checked against crossings found by bisection on the Hermite form.
#include "solidtools/trace/tracelineseg.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace tracelineseg_test {
namespace {

// A UvSegment from its u and v Hermite data (start, end, start and end
// tangents); the box is not read by the routine.
std::array<float, 12> segment(std::array<float, 4> u, std::array<float, 4> v) {
  return {u[0], u[1], u[2], u[3], v[0], v[1], v[2], v[3], 0, 1, 0, 1};
}

// The Hermite form, evaluated by its basis functions.
double hermite(const float* c, double t) {
  const double h1 = 2 * t * t * t - 3 * t * t + 1, h3 = t * (t - 1) * (t - 1), h4 = t * t * (t - 1);
  return h1 * c[0] + (1 - h1) * c[1] + h3 * c[2] + h4 * c[3];
}

struct Case {
  const char* name;
  std::array<float, 12> seg;
  std::array<float, 4> line;  // x0, y0, x1, y1
  int status;
  float xi, yi;  // the meeting point when status is 0
};

TEST(TraceLineSeg, HandWorkedMeetingPoints) {
  // y = t - t^2 over x = t: a parabola with its top at (0.5, 0.25).
  const auto parabola = segment({0, 1, 1, 1}, {0, 0, 1, -1});
  // x = t - t^2 over y = t: the same parabola on its side.
  const auto sideways = segment({0, 0, 1, -1}, {0, 1, 1, 1});
  // x - 0.5 = t (2t - 1)(t - 1) over y = t: three crossings of x = 0.5 + e.
  const auto wiggle = segment({0.5f, 0.5f, 1, 1}, {0, 1, 1, 1});
  const std::vector<Case> cases = {
      {"diagonal across a straight segment",
       segment({0.2f, 0.8f, 0.6f, 0.6f}, {0.8f, 0.2f, -0.6f, -0.6f}),
       {0, 0, 1, 1},
       0,
       0.5f,
       0.5f},
      {"diagonal stopping short of the segment",
       segment({0.2f, 0.8f, 0.6f, 0.6f}, {0.8f, 0.2f, -0.6f, -0.6f}),
       {0, 0, 0.3f, 0.3f},
       1,
       0,
       0},
      {"horizontal through the segment's start", wiggle, {0, 0, 1, 0}, 0, 0.5f, 0},
      {"tangent line: no meeting in the general case", parabola, {0, 0.0625f, 1, 0.5625f}, 1, 0, 0},
      {"horizontal tangent is accepted", parabola, {0, 0.25f, 1, 0.25f}, 0, 0.5f, 0.25f},
      {"vertical tangent is accepted", sideways, {0.25f, 0, 0.25f, 1}, 0, 0.25f, 0.5f},
      {"vertical line meeting the segment twice", wiggle, {0.55f, 0, 0.55f, 1}, 1, 0, 0},
      {"horizontal line past the line's end", parabola, {0, 0.16f, 0.1f, 0.16f}, 1, 0, 0},
      {"vertical line too short in y", sideways, {0.25f, 0, 0.25f, 0.000005f}, 1, 0, 0},
      {"line of length 1e-21", parabola, {0.5f, 0.2f, 0.5f + 1e-21f, 0.2f}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float xi = -7, yi = -7;
    int status = -9;
    LINE_UV_SEGMENT_INTERSECT(c.seg.data(), &c.line[0], &c.line[1], &c.line[2], &c.line[3], &xi, &yi, &status);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_NEAR(xi, c.xi, 2e-6);
      EXPECT_NEAR(yi, c.yi, 2e-6);
    }
  }
}

// Crossings of the line with the segment by sampling and bisection.
std::vector<std::array<double, 2>> crossings(const float* seg, const float* line) {
  const double dx = line[2] - line[0], dy = line[3] - line[1];
  auto g = [&](double t) { return dy * (hermite(seg, t) - line[0]) - dx * (hermite(seg + 4, t) - line[1]); };
  std::vector<std::array<double, 2>> out;
  const int n = 4000;
  for (int k = 0; k < n; ++k) {
    double a = double(k) / n, b = double(k + 1) / n;
    if (g(a) * g(b) > 0) continue;
    for (int i = 0; i < 60; ++i) {
      const double m = 0.5 * (a + b);
      (g(a) * g(m) <= 0 ? b : a) = m;
    }
    out.push_back({hermite(seg, a), hermite(seg + 4, a)});
  }
  return out;
}

TEST(TraceLineSeg, CurvedSegmentsAgainstBisection) {
  struct Curved {
    std::array<float, 12> seg;
    std::array<float, 4> line;
    bool vertical;
  };
  const std::vector<Curved> cases = {
      // An S-shaped monotone u cubic over v = t: one crossing per line.
      {segment({0.2f, 0.8f, 0.1f, 0.1f}, {0, 1, 1, 1}), {0.5f, 0, 0.5f, 1}, true},
      {segment({0.2f, 0.8f, 0.1f, 0.1f}, {0, 1, 1, 1}), {0, 0.9f, 1, 0.1f}, false},
      {segment({0.2f, 0.8f, 0.1f, 0.1f}, {0, 1, 1, 1}), {0.1f, 0.3f, 0.9f, 0.35f}, false},
      // A loop-like segment crossing a diagonal three times.
      {segment({0.1f, 0.9f, 2.5f, 2.5f}, {0.1f, 0.9f, -1.5f, -1.5f}), {0, 0.02f, 1, 1.02f}, false},
      {segment({0.1f, 0.7f, 0.3f, -0.4f}, {0.9f, 0.3f, 0.5f, 0.2f}), {0, 0.2f, 1, 0.8f}, false},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const Curved& c = cases[k];
    const auto want = crossings(c.seg.data(), c.line.data());
    ASSERT_FALSE(want.empty());
    float xi = -7, yi = -7;
    int status = -9;
    LINE_UV_SEGMENT_INTERSECT(c.seg.data(), &c.line[0], &c.line[1], &c.line[2], &c.line[3], &xi, &yi, &status);
    ASSERT_EQ(status, 0);
    double best = 1e9;
    for (const auto& p : want) best = std::min(best, std::hypot(p[0] - xi, p[1] - yi));
    EXPECT_LT(best, 1e-5) << xi << " " << yi;
  }
}

}  // namespace
}  // namespace tracelineseg_test
