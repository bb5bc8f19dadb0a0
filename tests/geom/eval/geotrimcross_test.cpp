// Scan-line crossings of trimming loops and the crossing classification,
// against crossings and regions worked by hand on polygon loops.
#include "geom/eval/geotrimcross.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/geom/eval/trimloopwords.h"
#include "utilities/memory/mempool.h"

namespace sgmtrimcross_test {
namespace {

using trimloopwords::Trim;
using trimloopwords::word;

// Diamond with vertices on u = 0.5 and v = 0.5 around a square hole.
Trim diamondWithHole() {
  Trim t;
  t.polygon({{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}});
  t.polygon({{0.45, 0.45}, {0.45, 0.55}, {0.55, 0.55}, {0.55, 0.45}});
  return t;
}

std::vector<double> crossings(const Trim& t, int fixed, double value, int* status) {
  std::vector<double> list(1000, -7.0);
  int count = -1;
  TRIM_LOOP_LINE_CROSSINGS(t.w.data(), &fixed, &value, &count, list.data(), status);
  list.resize(static_cast<size_t>(std::max(count, 0)));
  return list;
}

void expectList(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST(TrimCrossings, SegmentRootsOfACubicCoordinate) {
  // u(t) = 0.5 + 4 (t - 0.2)(t - 0.5)(t - 0.8) crosses u = 0.5 three times;
  // v(t) = 0.3 + 0.4 t is linear.
  const auto u = [](double t) { return 0.5 + 4 * (t - 0.2) * (t - 0.5) * (t - 0.8); };
  const auto du = [](double t) { return 4 * ((t - 0.5) * (t - 0.8) + (t - 0.2) * (t - 0.8) + (t - 0.2) * (t - 0.5)); };
  std::vector<int32_t> seg;
  for (double f : {u(0), u(1), du(0), du(1), 0.3, 0.7, 0.4, 0.4, 0.0, 1.0, 0.3, 0.7}) seg.push_back(word(f));
  const int fixedU = 1, fixedV = 2;
  const double half = 0.5;
  int n = -1;
  double others[3], roots[3];
  CUBIC_SEGMENT_ROOTS(seg.data(), &fixedU, &half, &n, others, roots);
  ASSERT_EQ(n, 3);
  std::vector<std::pair<double, double>> got;
  for (int k = 0; k < n; ++k) got.push_back({roots[k], others[k]});
  std::sort(got.begin(), got.end());
  const double want[3] = {0.2, 0.5, 0.8};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(got[k].first, want[k], 1e-6);
    EXPECT_NEAR(got[k].second, 0.3 + 0.4 * want[k], 1e-6);
  }
  // The linear coordinate: one root; its end values are roots at 0 and 1.
  const double vq[3] = {0.4, 0.3, 0.7};
  const double tq[3] = {0.25, 0.0, 1.0};
  for (int k = 0; k < 3; ++k) {
    CUBIC_SEGMENT_ROOTS(seg.data(), &fixedV, &vq[k], &n, others, roots);
    ASSERT_EQ(n, 1) << k;
    EXPECT_NEAR(roots[0], tq[k], 1e-6);
    EXPECT_NEAR(others[0], u(tq[k]), 1e-6);
  }
  // Beyond the segment's range, and a coordinate equal to the value
  // throughout: no root.
  const double outside = 0.75;
  CUBIC_SEGMENT_ROOTS(seg.data(), &fixedV, &outside, &n, others, roots);
  EXPECT_EQ(n, 0);
  std::vector<int32_t> flat;
  for (double f : {0.2, 0.8, 0.6, 0.6, 0.4, 0.4, 0.0, 0.0, 0.2, 0.8, 0.4, 0.4}) flat.push_back(word(f));
  const double onLine = 0.4;
  CUBIC_SEGMENT_ROOTS(flat.data(), &fixedV, &onLine, &n, others, roots);
  EXPECT_EQ(n, 0);
}

TEST(TrimCrossings, JointsCountOnceAndTouchingVerticesNotAtAll) {
  const Trim t = diamondWithHole();
  struct Case {
    int fixed;
    double value;
    std::vector<double> want;
  };
  const Case cases[] = {
      // Through the side vertices of the diamond and across the hole.
      {2, 0.5, {0.1, 0.45, 0.55, 0.9}},
      {1, 0.5, {0.1, 0.45, 0.55, 0.9}},
      // Through the bottom vertex, where the loop turns back: nothing.
      {2, 0.1, {}},
      {1, 0.9, {}},
      // Off the vertices, missing the hole.
      {2, 0.3, {0.3, 0.7}},
      {1, 0.2, {0.4, 0.6}},
      // Outside the loop box.
      {2, 0.95, {}},
  };
  for (const Case& c : cases) {
    int status = -1;
    expectList(crossings(t, c.fixed, c.value, &status), c.want);
    EXPECT_EQ(status, 0);
  }
}

TEST(TrimCrossings, OddListsArePairedOrReported) {
  // Open chains stand in for damaged loops.
  struct Case {
    std::vector<std::array<double, 2>> chain;
    std::vector<double> want;
    int status;
  };
  const Case cases[] = {
      // One crossing is reported as none.
      {{{0.2, 0.2}, {0.8, 0.8}}, {}, 0},
      // Three crossings far apart: odd, nothing to merge.
      {{{0.1, 0.2}, {0.3, 0.8}, {0.5, 0.2}, {0.7, 0.8}}, {0.2, 0.4, 0.6}, 1},
      // Two of three within 10 x 0.002: merged into their mean.
      {{{0.1, 0.2}, {0.3, 0.8}, {0.31, 0.2}, {0.32, 0.8}}, {0.2, 0.31}, 0},
  };
  for (const Case& c : cases) {
    Trim t;
    t.polygon(c.chain, true);
    int status = -1;
    expectList(crossings(t, 2, 0.5, &status), c.want);
    EXPECT_EQ(status, c.status);
  }
}

TEST(TrimCrossings, ALoopWithManyCrossingsKeepsThemAll) {
  // A square, then a comb whose teeth cross v = 0.5 120 times, then a
  // second square: every crossing of the three loops is listed.
  Trim t;
  t.polygon({{0.02, 0.4}, {0.08, 0.4}, {0.08, 0.6}, {0.02, 0.6}});
  std::vector<std::array<double, 2>> comb;
  std::vector<double> want = {0.02, 0.08};
  for (int k = 0; k < 60; ++k) {
    const double x = 0.1 + k * 0.012;
    comb.push_back({x, 0.3}), comb.push_back({x + 0.003, 0.7}), comb.push_back({x + 0.006, 0.7}),
        comb.push_back({x + 0.009, 0.3});
    want.push_back(x + 0.0015), want.push_back(x + 0.0075);
  }
  comb.push_back({0.85, 0.3}), comb.push_back({0.85, 0.2}), comb.push_back({0.1, 0.2});
  t.polygon(comb);
  t.polygon({{0.9, 0.4}, {0.95, 0.4}, {0.95, 0.6}, {0.9, 0.6}});
  want.push_back(0.9), want.push_back(0.95);
  int status = -1;
  expectList(crossings(t, 2, 0.5, &status), want);
  EXPECT_EQ(status, 0);
}

TEST(TrimCrossings, TheLoopBoxTableSkipsLoopsThatMissTheLine) {
  const Trim t = diamondWithHole();
  // A table with p = 1, q = 1: loop boxes from word 5 + 1 + 1 + 9 = 16.
  const int words = 15 + 8;
  const int zero = 1;
  MemWordIndex h = 0;
  ASSERT_EQ(MEM_ALLOC_INT(&words, &zero, &h), 0);
  int32_t* rec = MemElementAddress(h);
  rec[2] = 1, rec[3] = 1;
  // The diamond's box as it is; the hole's box placed well away, so that
  // lines through the hole no longer see it.
  const double boxes[8] = {0.1, 0.9, 0.1, 0.9, 0.8, 0.85, 0.8, 0.85};
  for (int k = 0; k < 8; ++k) rec[15 + k] = word(boxes[k]);
  const int fixed = 2;
  const double value = 0.5;
  std::vector<double> list(1000);
  int count = -1, status = -1;
  TRIM_LOOP_LINE_CROSSINGS_B(t.w.data(), &fixed, &value, &h, &count, list.data(), &status);
  list.resize(static_cast<size_t>(count));
  expectList(list, {0.1, 0.9});
  // The table changes the classification of a point in the hole: inside.
  const double u = 0.5, v = 0.5;
  int code = 7, plain = 7;
  TRIM_LOOP_CLASSIFY_B(t.w.data(), &u, &v, &h, &code);
  TRIM_LOOP_CLASSIFY(t.w.data(), &u, &v, &plain);
  EXPECT_EQ(plain, -20);
  EXPECT_EQ(code, 0);
  // With the true boxes both entries agree, also in single precision.
  const double trueBoxes[8] = {0.1, 0.9, 0.1, 0.9, 0.45, 0.55, 0.45, 0.55};
  for (int k = 0; k < 8; ++k) rec[15 + k] = word(trueBoxes[k]);
  for (int j = 0; j <= 12; ++j)
    for (int i = 0; i <= 12; ++i) {
      const float fu = 0.03f + 0.076f * i, fv = 0.03f + 0.076f * j;
      int a = 7, b = 7, c = 7;
      TRIM_LOOP_CLASSIFY_F(t.w.data(), &fu, &fv, &a);
      TRIM_LOOP_CLASSIFY_B_F(t.w.data(), &fu, &fv, &h, &b);
      const double du = fu, dv = fv;
      TRIM_LOOP_CLASSIFY(t.w.data(), &du, &dv, &c);
      EXPECT_EQ(a, c);
      EXPECT_EQ(b, c);
      const bool inDiamond = std::fabs(du - 0.5) + std::fabs(dv - 0.5) < 0.4;
      const bool inHole = std::fabs(du - 0.5) < 0.05 && std::fabs(dv - 0.5) < 0.05;
      const double edge = std::min(std::fabs(std::fabs(du - 0.5) + std::fabs(dv - 0.5) - 0.4),
                                   std::fabs(std::max(std::fabs(du - 0.5), std::fabs(dv - 0.5)) - 0.05));
      if (edge > 0.001) {
        EXPECT_EQ(c, inDiamond && !inHole ? 0 : -20) << du << "," << dv;
      }
    }
  MEM_FREE_INT(&h);
}

TEST(TrimCrossings, ClassificationInALoopBoxAwayFromTheOrigin) {
  // A square loop [2, 6] x [10, 11] in the loop box [0, 8] x [9, 13];
  // points are loop-box fractions.
  Trim t(0, 8, 9, 13);
  t.polygon({{2, 10}, {6, 10}, {6, 11}, {2, 11}});
  struct Case {
    double u, v;
    int code;
  };
  const Case cases[] = {
      {0.5, 0.375, 0},          // (4, 10.5)
      {0.1, 0.375, -20},        // (0.8, 10.5)
      {0.5, 0.75, -20},         // (4, 12)
      {0.25, 0.375, -10},       // on the side u = 2
      {0.5, 0.25, -10},         // on the bottom v = 10
      {-3.0, 0.375, -20},       // clamped to u = 0
      {0.5, 0.25 + 3e-6, -10},  // within the band of the bottom
  };
  for (const Case& c : cases) {
    int code = 7;
    TRIM_LOOP_CLASSIFY(t.w.data(), &c.u, &c.v, &code);
    EXPECT_EQ(code, c.code) << c.u << "," << c.v;
  }
}

// Whether (u, v) lies inside the closed polygon: crossings of the ray to
// the right.
bool insidePolygon(const std::vector<std::array<double, 2>>& pts, double u, double v) {
  bool in = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto &a = pts[i], &b = pts[j];
    if ((a[1] > v) != (b[1] > v) && u < a[0] + (v - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) in = !in;
  }
  return in;
}

double edgeDistance(const std::vector<std::array<double, 2>>& pts, double u, double v) {
  double best = 1e300;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto &a = pts[i], &b = pts[(i + 1) % pts.size()];
    const double du = b[0] - a[0], dv = b[1] - a[1];
    const double t = std::clamp(((u - a[0]) * du + (v - a[1]) * dv) / (du * du + dv * dv), 0.0, 1.0);
    best = std::min(best, std::hypot(a[0] + t * du - u, a[1] + t * dv - v));
  }
  return best;
}

TEST(TrimCrossings, ALineAlongTheBoundaryIsNotCounted) {
  // The unit square notched where its side u = 0 is cut away between
  // v = 0.4 and 0.6, as a hole across the seam leaves the outer loop of a
  // closed surface: on the line u = 0 the boundary runs along the line.
  const std::vector<std::array<double, 2>> loop = {{0, 0},   {1, 0},      {1, 1},      {0, 1},
                                                   {0, 0.6}, {0.1, 0.55}, {0.1, 0.45}, {0, 0.4}};
  Trim t;
  t.polygon(loop);
  int status = -1;
  crossings(t, 1, 0.0, &status);
  EXPECT_EQ(status, 1) << "the line runs along the boundary";
  expectList(crossings(t, 1, 0.05, &status), {0.0, 0.425, 0.575, 1.0});
  EXPECT_EQ(status, 0);
  // Points of the side u = 0 in the cut-away part lie outside; elsewhere on
  // it they lie on the boundary. Points inside and outside the notch
  // against the polygon.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 40; ++k) {
      const double v = 0.41 + 0.18 * unit(gen), u = 0.0;
      int code = 7;
      TRIM_LOOP_CLASSIFY(t.w.data(), &u, &v, &code);
      EXPECT_EQ(code, -20) << "(0, " << v << ")";
      const double w = 0.05 + 0.3 * unit(gen);
      TRIM_LOOP_CLASSIFY(t.w.data(), &u, &w, &code);
      EXPECT_EQ(code, -10) << "(0, " << w << ")";
      const double a = 0.12 * unit(gen), b = 0.3 + 0.4 * unit(gen);
      TRIM_LOOP_CLASSIFY(t.w.data(), &a, &b, &code);
      if (edgeDistance(loop, a, b) > 1e-3) {
        EXPECT_EQ(code, insidePolygon(loop, a, b) ? 0 : -20) << "(" << a << ", " << b << ")";
      }
    }
  }
}

}  // namespace
}  // namespace sgmtrimcross_test
