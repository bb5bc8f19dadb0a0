// In/out/on classification of trimmed-surface parameters against regions
// worked by hand: orientation codes, stored ranges, clamping, corners of
// polygon loops and trimming data without loops.
#include "sgm/sgmsurftrim.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "sgm/sgmsurface.h"
#include "trimclassfixtures.h"

namespace sgmsurftrim_test {
namespace {

using trimclass::polygon;
using trimclass::Pts;

// Even-odd test and distance to the polygon's edges.
bool insidePolygon(const Pts& p, double u, double v) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i][1] > v) != (p[j][1] > v) && u < (p[j][0] - p[i][0]) * (v - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
      in = !in;
  return in;
}
double edgeDistance(const Pts& p, double u, double v) {
  double best = 1e30;
  for (size_t k = 0; k < p.size(); ++k) {
    const auto& a = p[k];
    const auto& b = p[(k + 1) % p.size()];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double t = std::clamp(((u - a[0]) * dx + (v - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(a[0] + t * dx - u, a[1] + t * dy - v));
  }
  return best;
}

int classify(const std::vector<int32_t>& blob, double u, double v) {
  int code = 7;
  IN_OUT_ON_DBL(blob.data(), &u, &v, &code);
  return code;
}

// An L with a concave corner and a triangle, neither symmetric under the
// exchange of u and v.
const Pts kEll = {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}};

TEST(InOutOn, CornersAndSidesAgainstThePolygon) {
  const trimclass::Surface s = trimclass::trimmedPlane({polygon(kEll)});
  int checked = 0;
  for (int j = 0; j <= 90; ++j)
    for (int i = 0; i <= 90; ++i) {
      const double u = 0.0005 + i * 0.011, v = 0.0007 + j * 0.011;
      const double d = edgeDistance(kEll, u, v);
      const int code = classify(s.blob, u, v);
      if (d <= 0.00004) {
        EXPECT_EQ(code, -10) << u << "," << v;
      } else if (d > 0.0001) {
        EXPECT_EQ(code, insidePolygon(kEll, u, v) ? 0 : -20) << u << "," << v;
        ++checked;
      }
    }
  EXPECT_GT(checked, 8000);
  // Points facing corners along their diagonals, where the tangents of the
  // two sides disagree: outside the convex corners, inside the concave one.
  struct Case {
    double u, v;
    int code;
  };
  const Case cases[] = {
      {0.85, 0.05, -20}, {0.85, 0.45, -20}, {0.05, 0.95, -20}, {0.45, 0.95, -20}, {0.05, 0.05, -20},
      {0.45, 0.45, -20}, {0.39, 0.41, 0},   {0.35, 0.35, 0},   {0.81, 0.41, -20}, {0.79, 0.39, 0},
      {0.8, 0.25, -10},  {0.4, 0.4, -10},   {0.1, 0.5, -10},
  };
  for (const Case& c : cases) EXPECT_EQ(classify(s.blob, c.u, c.v), c.code) << c.u << "," << c.v;
}

TEST(InOutOn, OrientationCodesAndRangesMapTheQuery) {
  trimclass::Surface s = trimclass::trimmedPlane({polygon(kEll)});
  struct Map {
    int code;
    double (*u)(double, double);
    double (*v)(double, double);
  };
  const Map maps[] = {
      {1, [](double, double v) { return v; }, [](double u, double) { return u; }},
      {4, [](double u, double) { return 1 - u; }, [](double, double v) { return 1 - v; }},
      {3, [](double, double v) { return v; }, [](double u, double) { return 1 - u; }},
      {6, [](double, double v) { return 1 - v; }, [](double u, double) { return u; }},
  };
  for (const Map& m : maps) {
    s.blob[4] = m.code;
    for (int j = 0; j < 25; ++j)
      for (int i = 0; i < 25; ++i) {
        const double u = 0.013 + i * 0.04, v = 0.017 + j * 0.04;
        const double a = m.u(u, v), b = m.v(u, v);
        if (edgeDistance(kEll, a, b) < 0.001) continue;
        EXPECT_EQ(classify(s.blob, u, v), insidePolygon(kEll, a, b) ? 0 : -20) << m.code << ": " << u << "," << v;
      }
  }
  // Stored ranges: the surface covers u' in [0.5, 1] and v' in [0, 0.5]
  // of the trimming parameters.
  s.blob[4] = 0;
  s.blob[18] = trimclass::word(0.5f), s.blob[19] = trimclass::word(1.0f);
  s.blob[20] = trimclass::word(0.0f), s.blob[21] = trimclass::word(0.5f);
  const struct {
    double u, v;
    int code;
  } ranged[] = {{0.2, 0.4, 0}, {0.2, 0.9, -20}, {0.8, 0.4, -20}, {0.6, 0.2, -10}};
  // (0.6, 0.2), (0.6, 0.45), (0.9, 0.2) and (0.8, 0.1) in trimming terms.
  for (const auto& c : ranged) EXPECT_EQ(classify(s.blob, c.u, c.v), c.code) << c.u << "," << c.v;
}

TEST(InOutOn, ClampingNoLoopsAndSinglePrecision) {
  // A square in the corner (1, 0) of the parameter square.
  const Pts corner = {{0.5, 0.0}, {1.0, 0.0}, {1.0, 0.5}, {0.5, 0.5}};
  const trimclass::Surface s = trimclass::trimmedPlane({polygon(corner)});
  EXPECT_EQ(classify(s.blob, 1.5, -0.2), -10);  // (1, 0)
  EXPECT_EQ(classify(s.blob, 1.5, 0.3), -10);   // (1, 0.3)
  EXPECT_EQ(classify(s.blob, 0.7, -3.0), -10);  // (0.7, 0)
  EXPECT_EQ(classify(s.blob, -1.0, 0.3), -20);  // (0, 0.3)
  EXPECT_EQ(classify(s.blob, 0.7, 0.3), 0);
  for (int k = 0; k < 50; ++k) {
    const float u = 0.011f + 0.02f * k, v = 0.73f - 0.014f * k;
    int single = 7;
    IN_OUT_ON(s.blob.data(), &u, &v, &single);
    EXPECT_EQ(single, classify(s.blob, u, v));
  }
  // Trimming data without loops: the code stays, except at the loop-box
  // origin, which the empty boundary search reports.
  const trimclass::Surface empty = trimclass::trimmedPlane({});
  EXPECT_EQ(classify(empty.blob, 0.5, 0.5), 7);
  EXPECT_EQ(classify(empty.blob, 0.0, 0.0), -10);
  // No trimming data at all.
  std::vector<int32_t> plane(27, 0);
  plane[0] = SGM_SURFACE_FORM_PLANE;
  plane[1] = 27;
  EXPECT_EQ(classify(plane, 0.5, 0.5), 1);
}

}  // namespace
}  // namespace sgmsurftrim_test
