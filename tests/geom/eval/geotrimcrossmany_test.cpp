// Scan-line crossings and the crossing classification on trimming loops
// with hundreds to thousands of crossings a line, against crossings and
// even-odd counts computed on the polygons themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "geom/eval/geotrimcross.h"
#include "tests/geom/eval/trimloopwords.h"

namespace sgmtrimcrossmany_test {
namespace {

using Polygon = std::vector<std::array<double, 2>>;

double real(double f) { return static_cast<float>(f); }

// Trimming data of closed polygons (chord tangents) in a loop box.
std::vector<int32_t> trimData(const std::vector<Polygon>& loops, double u0, double u1, double v0, double v1) {
  trimloopwords::Trim t(u0, u1, v0, v1);
  for (const Polygon& pts : loops) t.polygon(pts);
  return t.w;
}

// A comb over [a, b] in u: a base strip at the bottom and teeth of random
// width and height reaching up across the band [lo, hi] in v.
Polygon comb(std::mt19937& gen, double a, double b, int teeth, double lo, double hi) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double pitch = (b - a) / teeth;
  Polygon p;
  for (int k = 0; k < teeth; ++k) {
    const double x = a + k * pitch;
    const double w = pitch * (0.3 + 0.4 * unit(gen));
    const double top = hi + (1.0 - hi) * (0.2 + 0.6 * unit(gen));
    p.push_back({real(x), real(lo)}), p.push_back({real(x + 0.05 * w), real(top)});
    p.push_back({real(x + 0.95 * w), real(top)}), p.push_back({real(x + w), real(lo)});
  }
  p.push_back({real(b), real(lo)}), p.push_back({real(b), real(0.5 * lo)}), p.push_back({real(a), real(0.5 * lo)});
  return p;
}

bool insideAll(const std::vector<Polygon>& loops, double u, double v) {
  bool in = false;
  for (const Polygon& pts : loops)
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto &p = pts[i], &q = pts[j];
      if ((p[1] > v) != (q[1] > v) && u < p[0] + (v - p[1]) * (q[0] - p[0]) / (q[1] - p[1])) in = !in;
    }
  return in;
}

// Distance in loop-box fractions from (u, v) to the nearest edge.
double edgeDistance(const std::vector<Polygon>& loops, double u, double v, double du, double dv) {
  double best = 1e300;
  for (const Polygon& pts : loops)
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto &a = pts[i], &b = pts[(i + 1) % pts.size()];
      const double ax = a[0] / du, ay = a[1] / dv, ex = b[0] / du - ax, ey = b[1] / dv - ay;
      const double t = std::clamp(((u - ax) * ex + (v - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      best = std::min(best, std::hypot(ax + t * ex - u, ay + t * ey - v));
    }
  return best;
}

std::vector<double> lineCrossings(const std::vector<Polygon>& loops, double v) {
  std::vector<double> out;
  for (const Polygon& pts : loops)
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto &p = pts[i], &q = pts[j];
      if ((p[1] > v) != (q[1] > v)) out.push_back(p[0] + (v - p[1]) * (q[0] - p[0]) / (q[1] - p[1]));
    }
  std::sort(out.begin(), out.end());
  return out;
}

struct Drawn {
  std::vector<Polygon> loops;
  double du = 1.0, lo = 0.0, hi = 0.0;
};

// One to three combs side by side, 60 to 500 teeth each, in a loop box
// [0, du] x [0, 1].
Drawn draw(std::mt19937& gen) {
  std::uniform_int_distribution<int> nLoops(1, 3), nTeeth(60, 500);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Drawn d;
  const int n = nLoops(gen);
  d.du = 40.0 + 60.0 * unit(gen);
  d.lo = 0.1 + 0.1 * unit(gen), d.hi = 0.3 + 0.1 * unit(gen);
  const double part = d.du / n;
  for (int k = 0; k < n; ++k)
    d.loops.push_back(comb(gen, k * part + 0.02 * part, (k + 1) * part - 0.02 * part, nTeeth(gen), d.lo, d.hi));
  return d;
}

TEST(TrimCrossingsMany, EveryCrossingOfALineIsListed) {
  for (unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Drawn d = draw(gen);
    const std::vector<int32_t> data = trimData(d.loops, 0.0, d.du, 0.0, 1.0);
    TrimLoopSet set;
    TrimLoopSetOf(data.data(), &set);
    for (int k = 0; k < 5; ++k) {
      const double v = d.lo + (d.hi - d.lo) * (0.05 + 0.9 * unit(gen));
      const std::vector<double> want = lineCrossings(d.loops, v);
      std::vector<double> got;
      EXPECT_EQ(TrimLoopLineCrossings(set, 0, set.loops, 2, v, nullptr, &got), 0);
      ASSERT_EQ(got.size(), want.size()) << "seed " << seed << " v " << v;
      for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-4) << "seed " << seed << " i " << i;
      // The by-reference entry fills a list of 1000 values and says when a
      // line has more.
      std::vector<double> list(1000, -7.0);
      int count = -1, status = -1;
      const int fixed = 2;
      TRIM_LOOP_LINE_CROSSINGS(data.data(), &fixed, &v, &count, list.data(), &status);
      EXPECT_EQ(count, static_cast<int>(std::min<size_t>(want.size(), 1000)));
      EXPECT_EQ(status, want.size() > 1000 ? 2 : 0);
      for (int i = 0; i < count; ++i) ASSERT_NEAR(list[static_cast<size_t>(i)], want[static_cast<size_t>(i)], 1e-4);
    }
  }
}

// A line with more crossings than the list holds that also runs along a
// straight side of a loop: both faults are reported (status 3), the cut list
// holding the first crossings; either fault alone keeps its own status.
TEST(TrimCrossingsMany, ACutListAlongASideReportsBothFaults) {
  struct Case {
    int teeth;
    bool side;
    int status;
  } cases[] = {{600, true, 3}, {600, false, 2}, {100, true, 1}, {100, false, 0}};
  for (const Case& c : cases) {
    std::mt19937 gen(31);
    const double du = 100.0, v = real(0.3);
    std::vector<Polygon> loops = {comb(gen, 1.0, 80.0, c.teeth, real(0.2), real(0.4))};
    if (c.side) loops.push_back({{real(85.0), v}, {real(95.0), v}, {real(95.0), real(0.6)}, {real(85.0), real(0.6)}});
    const std::vector<int32_t> data = trimData(loops, 0.0, du, 0.0, 1.0);
    const std::vector<double> want = lineCrossings({loops[0]}, v);
    ASSERT_EQ(want.size(), static_cast<size_t>(2 * c.teeth)) << c.teeth;
    std::vector<double> list(1000, -7.0);
    int count = -1, status = -1;
    const int fixed = 2;
    TRIM_LOOP_LINE_CROSSINGS(data.data(), &fixed, &v, &count, list.data(), &status);
    EXPECT_EQ(status, c.status) << c.teeth << " " << c.side;
    ASSERT_GE(count, std::min<int>(static_cast<int>(want.size()), 1000)) << c.teeth << " " << c.side;
    for (int i = 0; i < std::min(count, 200); ++i)
      EXPECT_NEAR(list[static_cast<size_t>(i)], want[static_cast<size_t>(i)], 1e-4)
          << c.teeth << " " << c.side << " " << i;
  }
}

TEST(TrimCrossingsMany, ClassificationMatchesTheEvenOddCount) {
  for (unsigned seed : {21u, 22u, 23u, 24u, 25u, 26u}) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Drawn d = draw(gen);
    const std::vector<int32_t> data = trimData(d.loops, 0.0, d.du, 0.0, 1.0);
    int checked = 0, inside = 0;
    for (int k = 0; k < 400 && checked < 120; ++k) {
      // Points in the band where the teeth are, where lines cross most.
      const double u = 0.01 + 0.98 * unit(gen), v = d.lo + (1.0 - d.lo) * unit(gen);
      if (edgeDistance(d.loops, u, v, d.du, 1.0) < 1e-4) continue;
      const bool in = insideAll(d.loops, u * d.du, v);
      int code = 7;
      TRIM_LOOP_CLASSIFY(data.data(), &u, &v, &code);
      EXPECT_EQ(code, in ? 0 : -20) << "seed " << seed << " (" << u << ", " << v << ")";
      ++checked, inside += in ? 1 : 0;
    }
    EXPECT_GE(checked, 60) << "seed " << seed;
    EXPECT_GT(inside, 5) << "seed " << seed;
  }
}

}  // namespace
}  // namespace sgmtrimcrossmany_test
