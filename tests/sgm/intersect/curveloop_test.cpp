// A closed curve added to a trimmed face as a hole: the face with the hole
// and the face inside the curve (built on the same base from the projected
// loop) have areas that sum to the whole face's, the hole's area is the
// circle's pi r^2, the loops are closed and run counter-clockwise (outer)
// and clockwise (hole); curves leaving the face and faces that are not
// trimmed are refused.
#include "sgm/intersect/curveloop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "geom/build/trimsurface.h"
#include "geom/eval/numerics/trimloops.h"
#include "ixfixtures.h"
#include "ixsplit.h"
#include "geom/build/buildhooks.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"

namespace {

double clArea(const std::vector<int32_t>& face) {
  std::vector<float> work(SGM_TRIM_INTEG_WORK);
  float sums[1] = {0};
  const int one = 1;
  int status = -1;
  SRF_INTEG_SPANS(face.data(), SRF_INTEGRAND_AREA, &one, work.data(), sums, &status);
  EXPECT_EQ(status, 0);
  return sums[0];
}

struct ClLoops {
  int n = 0;
  std::vector<int> segCounts;
  std::vector<float> segs;
};

ClLoops clLoops(const std::vector<int32_t>& face) {
  ixtest::TrimLoops read = ixtest::readTrimLoops(face.data());
  ClLoops l;
  l.n = static_cast<int>(read.segCounts.size());
  l.segCounts = std::move(read.segCounts);
  l.segs = std::move(read.segs);
  return l;
}

// Signed area of loop k in the parameter plane (shoelace over 16 points a
// segment) and the largest gap between a segment's end and the next start.
void clLoopShape(const ClLoops& l, int k, double* area, double* gap) {
  const int first = std::accumulate(l.segCounts.begin(), l.segCounts.begin() + k, 0);
  const int n = l.segCounts[k];
  std::vector<double> u, v;
  *gap = 0;
  for (int s = 0; s < n; ++s) {
    const float* r = &l.segs[12 * (first + s)];
    const float* next = &l.segs[12 * (first + (s + 1) % n)];
    *gap = std::max(*gap, static_cast<double>(std::hypot(r[1] - next[0], r[5] - next[4])));
    for (int q = 0; q < 16; ++q) {
      const double t = q / 16.0, t2 = t * t, t3 = t2 * t;
      const double h0 = 2 * t3 - 3 * t2 + 1, h1 = -2 * t3 + 3 * t2, h2 = t3 - 2 * t2 + t, h3 = t3 - t2;
      u.push_back(h0 * r[0] + h1 * r[1] + h2 * r[2] + h3 * r[3]);
      v.push_back(h0 * r[4] + h1 * r[5] + h2 * r[6] + h3 * r[7]);
    }
  }
  double a = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    const size_t j = (i + 1) % u.size();
    a += u[i] * v[j] - u[j] * v[i];
  }
  *area = 0.5 * a;
}

// Signed area of loop k by Green's theorem: the integral of u dv over its
// cubic segments, exact with 3 Gauss points (degree 5).
double clGreenArea(const ClLoops& l, int k) {
  const int first = std::accumulate(l.segCounts.begin(), l.segCounts.begin() + k, 0);
  const double x[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, w[3] = {5 / 9.0, 8 / 9.0, 5 / 9.0};
  double sum = 0;
  for (int s = 0; s < l.segCounts[k]; ++s) {
    const float* r = &l.segs[12 * (first + s)];
    for (int q = 0; q < 3; ++q) {
      const double t = 0.5 * (x[q] + 1), t2 = t * t, t3 = t2 * t;
      const double u =
          (2 * t3 - 3 * t2 + 1) * r[0] + (-2 * t3 + 3 * t2) * r[1] + (t3 - 2 * t2 + t) * r[2] + (t3 - t2) * r[3];
      const double dv =
          (6 * t2 - 6 * t) * r[4] + (-6 * t2 + 6 * t) * r[5] + (3 * t2 - 4 * t + 1) * r[6] + (3 * t2 - 2 * t) * r[7];
      sum += 0.5 * w[q] * u * dv;
    }
  }
  return sum;
}

struct ClRun {
  int status = -1, nruns = 0, nseg = 0;
  std::vector<int> runs;
  std::vector<float> segs;
  std::vector<int32_t> out;
};

ClRun clAddLoop(const std::vector<int32_t>& face, const std::vector<int32_t>& curve) {
  ClRun r;
  r.runs.assign(TS_CHAIN_MAX_RUNS + 1, 0);
  r.segs.assign(12 * TS_PROJECT_MAX_SEGMENTS, 0.0f);
  r.out.assign(TsAddCurveLoopWords(face.data(), TS_PROJECT_MAX_SEGMENTS, TS_CHAIN_MAX_RUNS), 0);
  const int kind = 0, flags[2] = {0, 0};
  TS_ADD_CURVE_LOOP(face.data(), curve.data(), &kind, flags, r.out.data(), &r.nruns, &r.nseg, r.runs.data(),
                    r.segs.data(), &r.status);
  if (r.status == 0) r.out.resize(r.out[1]);
  return r;
}

// Circle of radius r about (cx, cy) in the plane z = 0.
std::vector<int32_t> clCircle(double cx, double cy, double r) {
  const double place[12] = {1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0};
  return geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                             {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(r),
                              geomtest::word(0.0), geomtest::word(2 * M_PI)},
                             0.0, 1.0, 0, place);
}

// The projection reaches the surface foot-point search through the
// builder's hooks, as the program's start-up sets them.
class CurveLoop : public ixtest::NearestHookTest {};

}  // namespace

TEST_F(CurveLoop, CircleCutsAHoleWhoseAreaIsThePiecesDifference) {
  // Plane z = 0 over [0, 4]^2 kept on [0.4, 3.6]^2: area 3.2^2.
  const std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}});
  const double whole = clArea(face);
  EXPECT_NEAR(whole, 3.2 * 3.2, 1e-4);
  struct Case {
    double cx, cy, r;
  };
  for (const Case& c : {Case{2.0, 2.0, 0.8}, Case{1.5, 2.6, 0.5}, Case{2.5, 1.7, 1.0}}) {
    const ClRun run = clAddLoop(face, clCircle(c.cx, c.cy, c.r));
    ASSERT_EQ(run.status, 0) << c.r;
    ASSERT_GT(run.nseg, 2);
    EXPECT_EQ(std::accumulate(run.runs.begin(), run.runs.begin() + run.nruns, 0), run.nseg);
    const double holed = clArea(run.out);
    // The fitted loop lies within the geometry tolerance of the circle.
    const double band = 2 * M_PI * c.r * 0.01;
    EXPECT_NEAR(holed, whole - M_PI * c.r * c.r, band) << c.r;

    // The inside of the curve on the same base from the projected loop.
    const int32_t* base = run.out.data() + run.out[5] + run.out[run.out[5]] - 2;
    const std::vector<int32_t> baseBlob(base, base + base[1]);
    const int n = 1, segCounts[1] = {run.nseg}, members[1] = {run.nruns};
    std::vector<float> segs(run.segs.begin(), run.segs.begin() + 12 * run.nseg);
    int size = 0;
    SGM_TRIMMED_SURFACE_SIZE(baseBlob.data(), &n, segCounts, members, run.runs.data(), &size);
    std::vector<int32_t> inner(size + 4);
    const float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    const int origin = 0, flag = 0;
    int flags[1] = {0};
    SGM_BUILD_TRIMMED_SURFACE(baseBlob.data(), &n, segCounts, members, run.runs.data(), segs.data(), &u0, &u1, &v0, &v1,
                              &origin, &flag, nullptr, flags, inner.data());
    inner.resize(inner[1]);
    const double inside = clArea(inner);
    EXPECT_NEAR(inside, M_PI * c.r * c.r, band);
    // Integrated over strips, the two pieces make up the whole up to the
    // quadrature at the curve's extremes.
    EXPECT_NEAR(holed + inside, whole, 1e-3 * whole) << c.r;
    // Exactly by the loops (the plane maps the unit square onto 16 units):
    // the signed areas of all loops of both pieces sum to the whole's.
    double pieces = 0;
    for (const std::vector<int32_t>* f : std::initializer_list<const std::vector<int32_t>*>{&run.out, &inner}) {
      const ClLoops fl = clLoops(*f);
      for (int k = 0; k < fl.n; ++k) pieces += 16 * clGreenArea(fl, k);
    }
    const ClLoops wl = clLoops(face);
    EXPECT_NEAR(pieces, 16 * clGreenArea(wl, 0), 1e-6 * whole) << c.r;

    // Loops closed, the outer counter-clockwise and the hole clockwise.
    const ClLoops l = clLoops(run.out);
    ASSERT_EQ(l.n, 2);
    double a0, g0, a1, g1;
    clLoopShape(l, 0, &a0, &g0);
    clLoopShape(l, 1, &a1, &g1);
    EXPECT_LT(g0, 1e-5);
    EXPECT_LT(g1, 1e-4);
    EXPECT_NEAR(a0, 0.8 * 0.8, 1e-6);
    EXPECT_LT(a1, 0.0);
    EXPECT_NEAR(-a1, M_PI * c.r * c.r / 16, band / 16);
  }
}

TEST_F(CurveLoop, RefusedCurvesAndFaces) {
  const std::vector<int32_t> face =
      ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}});
  // Leaves the kept square [0.4, 3.6]^2.
  EXPECT_EQ(clAddLoop(face, clCircle(2.0, 2.0, 1.8)).status, TS_LOOP_OUTSIDE);
  // Crosses the hole of the floor face.
  EXPECT_EQ(clAddLoop(ixtest::floorFace(), clCircle(2.0, 2.0, 0.3)).status, TS_LOOP_OUTSIDE);
  // Not a trimmed surface.
  EXPECT_EQ(clAddLoop(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), clCircle(2.0, 2.0, 0.5)).status,
            TS_LOOP_BAD_INPUT);
}

TEST(CurveLoopChain, ChainCuts) {
  // Two segments on a surface closed in u: the second starts across the seam.
  const float segs[24] = {0.8f,  0.99f, 0.19f, 0.19f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0,
                          0.01f, 0.2f,  0.19f, 0.19f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
  const int one = 1, zero = 0, two = 2;
  int runs[4] = {}, nruns = 0, split = 0;
  TRIM_CHAIN_SPLIT_AT_SEAMS(&one, &zero, &two, segs, &nruns, runs, &split);
  EXPECT_EQ(split, 1);
  ASSERT_EQ(nruns, 2);
  EXPECT_EQ(runs[0], 1);
  EXPECT_EQ(runs[1], 1);
  TRIM_CHAIN_SPLIT_AT_SEAMS(&zero, &zero, &two, segs, &nruns, runs, &split);
  EXPECT_EQ(split, 0);
  EXPECT_EQ(nruns, 1);
  int a = 0, b = 0, s = 0;
  TRIM_CHAIN_SPLIT_AT_JUMP(&two, segs, &a, &b, &s);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // Shifted by the gap in u onto the previous segment's end.
  float piece[12] = {0.01f, 0.2f, 0.19f, 0.19f, 0.5f, 0.5f, 0, 0, 0.01f, 0.2f, 0.5f, 0.5f};
  TRIM_CHAIN_ALIGN_PIECE(&one, &zero, &one, piece, segs);
  EXPECT_FLOAT_EQ(piece[0], 0.99f);
  EXPECT_FLOAT_EQ(piece[1], 1.18f);
  EXPECT_FLOAT_EQ(piece[8], 0.99f);
}

TEST_F(CurveLoop, HoleAcrossTheSeamOfACylinder) {
  // Cylinder of radius 1 about z, heights [0, 2], closed in u, kept whole
  // by a loop of four edges: 4 pi per unit of parameter area.
  std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 2, {1.0});
  base[22] = 1;
  const std::vector<int32_t> face = ixtest::trimmed(base, {{0, 1, 0, 1}}, true);
  ASSERT_NE(face[22], 0);
  // A circle of radius 0.3 in the plane x = 1 about (1, 0, 1): it projects
  // onto the cylinder across the seam u = 0, the region tan^2 theta +
  // (z - 1)^2 <= 0.09, whose area is the integral over z of 2 atan of the
  // half chord.
  const double place[12] = {0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1};
  const std::vector<int32_t> circle =
      geomtest::curveBlob(SGM_CURVE_FORM_ARC,
                          {geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.0), geomtest::word(0.3),
                           geomtest::word(0.0), geomtest::word(2 * M_PI)},
                          0.0, 1.0, 0, place);
  double hole = 0;
  const int steps = 200000;
  for (int i = 0; i < steps; ++i) {
    const double w = -0.3 + 0.6 * (i + 0.5) / steps;
    hole += 2 * std::atan(std::sqrt(0.09 - w * w)) * 0.6 / steps;
  }
  const ClRun run = clAddLoop(face, circle);
  ASSERT_EQ(run.status, 0);
  // The hole comes back as two loops, one on each side of the seam, each
  // closed along the seam line and running clockwise inside the square.
  const ClLoops l = clLoops(run.out);
  ASSERT_EQ(l.n, 3);
  double area = 0;
  for (int k = 0; k < l.n; ++k) {
    double a, gap;
    clLoopShape(l, k, &a, &gap);
    EXPECT_LT(gap, 1e-4) << k;
    if (k == 0)
      EXPECT_NEAR(a, 1.0, 1e-6);
    else
      EXPECT_LT(a, 0.0) << k;
    const int first = std::accumulate(l.segCounts.begin(), l.segCounts.begin() + k, 0);
    for (int s = 0; s < l.segCounts[k]; ++s) {
      const float* r = &l.segs[12 * (first + s)];
      EXPECT_GE(std::min(r[0], r[1]), -1e-6f) << k;
      EXPECT_LE(std::max(r[0], r[1]), 1 + 1e-6f) << k;
    }
    area += 4 * M_PI * clGreenArea(l, k);
  }
  // The fitted loop lies within the geometry tolerance of the curve.
  const double band = 2 * M_PI * 0.3 * 0.01;
  EXPECT_NEAR(area, 4 * M_PI - hole, band);
  EXPECT_NEAR(clArea(run.out), 4 * M_PI - hole, band);
}
