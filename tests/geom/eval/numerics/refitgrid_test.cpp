// The face-refit grid numerics against closed forms: segment lengths of
// lines and circles, tangents of points on circles and lines, chord-length
// grid parameters, and the twists of a hyperbolic paraboloid z = x y,
// whose mixed derivative is constant.
#include "geom/eval/numerics/refitgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace facerefit;

namespace {

// Simpson's rule with many steps on |C'(t)| of a Hermite segment.
double rfgSimpsonLength(const double* seg) {
  auto speed = [&](double t) {
    double s2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double* r = seg + 4 * k;
      const double h00 = 6 * t * t - 6 * t, h01 = -h00, h10 = 3 * t * t - 4 * t + 1, h11 = 3 * t * t - 2 * t;
      const double d = h00 * r[0] + h01 * r[1] + h10 * r[2] + h11 * r[3];
      s2 += d * d;
    }
    return std::sqrt(s2);
  };
  const int n = 4000;
  double sum = speed(0) + speed(1);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * speed(static_cast<double>(i) / n);
  return sum / (3.0 * n);
}

void rfgSegment(double* seg, const double* p0, const double* p1, const double* d0, const double* d1) {
  for (int c = 0; c < 3; ++c) {
    seg[4 * c] = p0[c];
    seg[4 * c + 1] = p1[c];
    seg[4 * c + 2] = d0[c];
    seg[4 * c + 3] = d1[c];
  }
}

// Grid of z = x y over the given x and y values, with the exact segment
// tangents of each parameter unit per segment.
void rfgSaddleGrid(const std::vector<double>& xs, const std::vector<double>& ys) {
  const int nu = static_cast<int>(xs.size()), nv = static_cast<int>(ys.size());
  FaceRefitGridReset(nu, nv);
  FaceRefitGrid& g = FaceRefitGridState();
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      double* p = &g.points[3 * (j * nu + i)];
      p[0] = xs[i], p[1] = ys[j], p[2] = xs[i] * ys[j];
    }
  for (int j = 0; j < nv; ++j)
    for (int s = 0; s + 1 < nu; ++s) {
      const double dx = xs[s + 1] - xs[s];
      const double t0[3] = {dx, 0, ys[j] * dx};
      RefitGridSetVec(g.uTan, 2 * j * (nu - 1) + 2 * s, t0);
      RefitGridSetVec(g.uTan, 2 * j * (nu - 1) + 2 * s + 1, t0);
    }
  for (int i = 0; i < nu; ++i)
    for (int s = 0; s + 1 < nv; ++s) {
      const double dy = ys[s + 1] - ys[s];
      const double t0[3] = {0, dy, xs[i] * dy};
      RefitGridSetVec(g.vTan, 2 * i * (nv - 1) + 2 * s, t0);
      RefitGridSetVec(g.vTan, 2 * i * (nv - 1) + 2 * s + 1, t0);
    }
}

}  // namespace

TEST(RefitGrid, SegmentLengthOfLineAndQuarterCircle) {
  const double o[3] = {0, 0, 0}, p[3] = {3, 4, 0};
  double seg[12], len = 0;
  rfgSegment(seg, o, p, p, p);
  HERMITE_SEGMENT_LENGTH_DBL(seg, &len);
  EXPECT_DOUBLE_EQ(len, 5.0);

  // The usual cubic quarter circle of radius 1: tangent magnitude 4 tan(pi/8).
  const double k = 4 * std::tan(M_PI / 8);
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, ta[3] = {0, k, 0}, tb[3] = {-k, 0, 0};
  rfgSegment(seg, a, b, ta, tb);
  HERMITE_SEGMENT_LENGTH_DBL(seg, &len);
  EXPECT_NEAR(len, M_PI / 2, 1e-3);
  EXPECT_NEAR(len, rfgSimpsonLength(seg), 1e-9);

  // A curved segment out of the plane: the quadrature against Simpson's rule.
  const double tc[3] = {0, 3, 1}, td[3] = {-2, -1, 1};
  rfgSegment(seg, a, b, tc, td);
  HERMITE_SEGMENT_LENGTH_DBL(seg, &len);
  EXPECT_NEAR(len, rfgSimpsonLength(seg), 1e-4 * len);
}

TEST(RefitGrid, MagnitudesFromEndAngles) {
  const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0};
  struct Case {
    double t0[3], t1[3], m0, m1;
  };
  const double c = std::sqrt(0.5);
  const Case cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 2, 2},                       // along the chord: L at both ends
      {{c, c, 0}, {c, -c, 0}, 4 / (1 + c), 4 / (1 + c)},  // symmetric arc
      {{1, 0, 0}, {0, 1, 0}, 4, 4 / 2.0},                 // k1 = 0: 2L(1 - 0); k0 = 1: 2L/2
      {{-1, 0, 0}, {1, 0, 0}, 2, 4 * 2.0},                // k0 = -1: 2L(1 + 1)
  };
  for (const Case& t : cases) {
    double m0 = 0, m1 = 0;
    HERMITE_MAGNITUDES_DBL(p0, t.t0, p1, t.t1, &m0, &m1);
    EXPECT_NEAR(m0, t.m0, 1e-12);
    EXPECT_NEAR(m1, t.m1, 1e-12);
  }
  // Unnormalised tangents are normalised when the flag is 0.
  const double t0[3] = {5, 5, 0}, t1[3] = {3, -3, 0};
  double seg[12];
  HERMITE_SEGMENT_FROM_ENDS_DBL(0, p0, t0, p1, t1, seg);
  const double m = 4 / (1 + c);
  EXPECT_NEAR(seg[2], m * c, 1e-12);   // x derivative at 0
  EXPECT_NEAR(seg[6], m * c, 1e-12);   // y derivative at 0
  EXPECT_NEAR(seg[7], -m * c, 1e-12);  // y derivative at 1
  EXPECT_DOUBLE_EQ(seg[1], 2.0);
}

TEST(RefitGrid, PolylineTangentsOfCirclesAndLines) {
  for (int n : {3, 5, 9}) {
    std::vector<double> pts(3 * n), given(3 * n, 0.0), tan(3 * n);
    std::vector<int> flags(n, 0);
    const double r = 2.5, a0 = 0.3, step = 1.6 / (n - 1);
    for (int k = 0; k < n; ++k) {
      const double a = a0 + k * step;
      pts[3 * k] = r * std::cos(a), pts[3 * k + 1] = r * std::sin(a), pts[3 * k + 2] = 1.0;
    }
    POLYLINE_TANGENTS_DBL(n, flags.data(), pts.data(), given.data(), tan.data());
    for (int k = 0; k < n; ++k) {
      const double a = a0 + k * step;
      EXPECT_NEAR(tan[3 * k], -std::sin(a), 1e-9) << n << " point " << k;
      EXPECT_NEAR(tan[3 * k + 1], std::cos(a), 1e-9) << n << " point " << k;
      EXPECT_NEAR(tan[3 * k + 2], 0.0, 1e-12);
    }
  }
  // Collinear, unevenly spaced: the line's direction everywhere.
  const double line[15] = {0, 0, 0, 1, 2, 2, 1.5, 3, 3, 4, 8, 8, 4.1, 8.2, 8.2};
  const double zero[15] = {};
  const int free5[5] = {};
  double tan[15];
  POLYLINE_TANGENTS_DBL(5, free5, line, zero, tan);
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(tan[3 * k], 1 / 3.0, 1e-12);
    EXPECT_NEAR(tan[3 * k + 1], 2 / 3.0, 1e-12);
    EXPECT_NEAR(tan[3 * k + 2], 2 / 3.0, 1e-12);
  }
}

TEST(RefitGrid, PolylineTangentsWithGivenEnds) {
  // Two points of a unit circle, the end tangent given: the mirror in the
  // chord is the circle's tangent at the start.
  const double pts[6] = {1, 0, 0, 0, 1, 0};
  const double given[6] = {0, 0, 0, -3, 0, 0};
  const int flags[2] = {0, 1};
  double tan[6];
  POLYLINE_TANGENTS_DBL(2, flags, pts, given, tan);
  EXPECT_NEAR(tan[0], 0, 1e-12);
  EXPECT_NEAR(tan[1], 1, 1e-12);
  EXPECT_NEAR(tan[3], -1, 1e-12);

  // Three circle points with the middle tangent given the wrong way round:
  // it is reversed, and the free ends follow it.
  const double r3[9] = {1, 0, 0, std::sqrt(0.5), std::sqrt(0.5), 0, 0, 1, 0};
  const double g3[9] = {0, 0, 0, 1, -1, 0, 0, 0, 0};
  const int f3[3] = {0, 1, 0};
  double t3[9];
  POLYLINE_TANGENTS_DBL(3, f3, r3, g3, t3);
  EXPECT_NEAR(t3[3], -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(t3[4], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(t3[0], 0, 1e-12);
  EXPECT_NEAR(t3[1], 1, 1e-12);
  EXPECT_NEAR(t3[6], -1, 1e-12);

  // A tangent confined to a plane loses its normal component.
  const double l2[6] = {0, 0, 0, 1, 0, 1};
  const double n2[6] = {0, 0, 1, 0, 0, 0};
  const int f2[2] = {2, 0};
  double t2[6];
  POLYLINE_TANGENTS_DBL(2, f2, l2, n2, t2);
  EXPECT_NEAR(t2[0], 1, 1e-12);
  EXPECT_NEAR(t2[2], 0, 1e-12);
  EXPECT_NEAR(t2[3], std::sqrt(0.5), 1e-12);
}

TEST(RefitGrid, DerivIndexPositions) {
  FaceRefitGridReset(3, 3);
  struct Case {
    int point, uTan, vTan, twist;
  };
  // 3 x 3 grid: rows of 4 u-tangents, columns of 4 v-tangents, patch rows
  // of 8 twists (4 lower, then 4 upper).
  const Case cases[] = {
      {1, 0, 0, 0},  {2, 2, 4, 2},    {3, 3, 8, 3},  // first row; last column falls back to lower-right
      {5, 6, 6, 10}, {6, 7, 10, 11},                 // interior and last column of the middle row
      {7, 8, 3, 12}, {9, 11, 11, 15},                // last row: upper-left, corner: upper-right
  };
  for (const Case& c : cases) {
    const GridDerivPositions p = GRID_DERIV_INDEX(c.point);
    EXPECT_EQ(p.uTan, c.uTan) << "point " << c.point;
    EXPECT_EQ(p.vTan, c.vTan) << "point " << c.point;
    EXPECT_EQ(p.twist, c.twist) << "point " << c.point;
    EXPECT_EQ(GridDerivIndexState().twist, c.twist);
  }
}

TEST(RefitGrid, ParametersFollowChordLengths) {
  // Uniform grid: 0, 1/(N-1), ..., 1.
  rfgSaddleGrid({0, 1, 2, 3, 4}, {0, 0.5, 1});
  std::vector<double> u(5), v(3);
  GRID_PARAMETERS(1, u.data());
  GRID_PARAMETERS(2, v.data());
  EXPECT_EQ(u[0], 0.0);
  EXPECT_EQ(u[4], 1.0);
  EXPECT_EQ(v[2], 1.0);
  // The rows of z = x y are straight: the u parameters are x / 4 exactly
  // up to the single-precision tangents.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(u[k], k / 4.0, 1e-6);
  // The columns are straight lines of slope x: lengths 0.5 sqrt(1 + x^2) each.
  EXPECT_NEAR(v[1], 0.5, 1e-6);

  // Uneven spacing in x on the flat strip y = 0.
  rfgSaddleGrid({0, 1, 3, 6}, {0, 0});
  std::vector<double> w(4);
  GRID_PARAMETERS(1, w.data());
  const double want[4] = {0, 1 / 6.0, 3 / 6.0, 1};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(w[k], want[k], 1e-7);
}

TEST(RefitGrid, LineTangentsOfStraightRowsAndTheirMagnitudes) {
  rfgSaddleGrid({0, 1, 3}, {2, 3});
  double t[15];
  REFIT_LINE_TANGENTS(1, 2, t);  // row y = 3: z = 3x, straight
  const double d = std::sqrt(10.0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t[5 * k], 1 / d, 1e-12);
    EXPECT_NEAR(t[5 * k + 2], 3 / d, 1e-12);
  }
  // Along a straight line the magnitudes are the chord lengths.
  EXPECT_NEAR(t[4], d, 1e-12);
  EXPECT_NEAR(t[5 + 3], d, 1e-12);
  EXPECT_NEAR(t[5 + 4], 2 * d, 1e-12);
  EXPECT_NEAR(t[10 + 3], 2 * d, 1e-12);
  const FaceRefitGrid& g = FaceRefitGridState();
  EXPECT_NEAR(g.work[REFIT_WORK_WORDS * 3 + REFIT_WORK_MAG_U + 1], d, 1e-5);      // point (1, 2), after
  EXPECT_NEAR(g.work[REFIT_WORK_WORDS * 4 + REFIT_WORK_MAG_U], d, 1e-5);          // point (2, 2), before
  EXPECT_NEAR(g.work[REFIT_WORK_WORDS * 4 + REFIT_WORK_MAG_U + 1], 2 * d, 1e-5);  // point (2, 2), after
  EXPECT_NEAR(g.work[REFIT_WORK_WORDS * 5 + REFIT_WORK_MAG_U], 2 * d, 1e-5);      // point (3, 2), before
}

TEST(RefitGrid, TwistsOfAHyperbolicParaboloid) {
  // S = (x, y, x y) with x = x0 + dx u, y = y0 + dy v per patch: twist (0, 0, dx dy).
  struct Case {
    std::vector<double> xs, ys;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 1, 2}}, {{-1, 0.5, 2}, {1, 1.5, 2, 2.5}}, {{0, 2}, {0, 1, 2, 3}}, {{0, 1, 2}, {0, 0.5}}};
  for (const Case& c : cases) {
    rfgSaddleGrid(c.xs, c.ys);
    GRID_TWISTS();
    const int nu = static_cast<int>(c.xs.size()), nv = static_cast<int>(c.ys.size());
    if (nu == 2 || nv == 2) GRID_TWO_POINT_TWISTS();
    const FaceRefitGrid& g = FaceRefitGridState();
    for (int j = 1; j <= nv; ++j)
      for (int i = 1; i <= nu; ++i) {
        const GridDerivPositions p = GRID_DERIV_INDEX((j - 1) * nu + i);
        const int a = i < nu ? i : nu - 1, b = j < nv ? j : nv - 1;
        const double want = (c.xs[a] - c.xs[a - 1]) * (c.ys[b] - c.ys[b - 1]);
        const std::array<float, 3> t = RefitGridVec(g.twist, p.twist);
        EXPECT_NEAR(t[0], 0, 1e-5) << nu << "x" << nv << " point " << i << "," << j;
        EXPECT_NEAR(t[1], 0, 1e-5) << nu << "x" << nv << " point " << i << "," << j;
        EXPECT_NEAR(t[2], want, 1e-5) << nu << "x" << nv << " point " << i << "," << j;
      }
  }
}

TEST(RefitGrid, LineRatioBalancesCrossTangents) {
  // A 2 x 3 grid; row 2 is the interior line of direction 1, crossed by
  // the v-tangents of columns 1 and 2.
  auto setup = [](float before, float after) {
    FaceRefitGridReset(2, 3);
    FaceRefitGrid& g = FaceRefitGridState();
    for (int col = 0; col < 2; ++col) {
      const double b[3] = {0, before, 0}, a[3] = {0, after, 0};
      RefitGridSetVec(g.vTan, 4 * col + 1, b);  // end of segment 1
      RefitGridSetVec(g.vTan, 4 * col + 2, a);  // start of segment 2
    }
  };
  struct Case {
    float before, after;
    double ratioIn, ratioOut, wantBefore, wantAfter;
  };
  const Case cases[] = {
      {3, 3, 1, 1, 3, 3},  // ratio 1, equal tangents: unchanged
      {3, 3, 2, 2, 4, 2},  // ratio 2: before twice after, sum 6 kept
      {4, 1, 0, 4, 4, 1},  // computed ratio 4 keeps a consistent pair
      {6, 2, 0, 3, 6, 2},
  };
  for (const Case& c : cases) {
    setup(c.before, c.after);
    double r = c.ratioIn;
    GRID_LINE_RATIO(1, 2, &r);
    EXPECT_NEAR(r, c.ratioOut, 1e-6);
    const FaceRefitGrid& g = FaceRefitGridState();
    for (int col = 0; col < 2; ++col) {
      EXPECT_NEAR(RefitGridVec(g.vTan, 4 * col + 1)[1], c.wantBefore, 1e-5);
      EXPECT_NEAR(RefitGridVec(g.vTan, 4 * col + 2)[1], c.wantAfter, 1e-5);
    }
  }
  // Only the before tangent given by the face: after = before / ratio.
  setup(3, 5);
  FaceRefitGridState().givenV[2 * (3 - 1)] = 1;  // point (1, 2), before
  double r = 2;
  GRID_LINE_RATIO(1, 2, &r);
  EXPECT_NEAR(RefitGridVec(FaceRefitGridState().vTan, 2)[1], 1.5, 1e-6);
  EXPECT_NEAR(RefitGridVec(FaceRefitGridState().vTan, 1)[1], 3.0, 1e-6);
}

TEST(RefitGrid, ScaleTwistsAcrossLines) {
  FaceRefitGridReset(3, 3);
  FaceRefitGrid& g = FaceRefitGridState();
  // Patch row 2 lower corners (positions 8..11) -> patch row 1 upper (4..7).
  for (int k = 8; k < 12; ++k) {
    const double v[3] = {double(k), 1, 0};
    RefitGridSetVec(g.twist, k, v);
  }
  GRID_SCALE_TWISTS(1, 2, 2.0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(RefitGridVec(g.twist, 4 + k)[0], 2.0f * (8 + k));
    EXPECT_FLOAT_EQ(RefitGridVec(g.twist, 4 + k)[1], 2.0f);
  }
  // Column 2: the left corners of patch column 2 go to the right corners of column 1.
  GRID_SCALE_TWISTS(2, 2, 0.5);
  EXPECT_FLOAT_EQ(RefitGridVec(g.twist, 9)[0], 5.0f);           // row 2: LL of patch 2 (10) -> LR of patch 1
  EXPECT_FLOAT_EQ(RefitGridVec(g.twist, 1)[0], 0.0f);           // row 1: LL of patch 2 was 0
  EXPECT_FLOAT_EQ(RefitGridVec(g.twist, 5)[0], 0.5f * 2 * 10);  // row 1: UL of patch 2 (20) -> UR of patch 1
}

TEST(RefitGrid, ParallelCrossTangentsReduceTwists) {
  rfgSaddleGrid({0, 1, 2}, {0, 1, 2});
  FaceRefitGrid& g = FaceRefitGridState();
  // Column cross tangents of row 2 are (0, 1, x): not parallel.
  int mode = 1;
  GRID_LINE_PARALLEL_TWISTS(1, 2, &mode);
  EXPECT_EQ(mode, 1);
  // Make the v-tangents all (0, 1, 1): parallel; test mode gives 0.
  for (int k = 0; k < static_cast<int>(g.vTan.size() / 3); ++k) {
    const double v[3] = {0, 1, 1};
    RefitGridSetVec(g.vTan, k, v);
  }
  GRID_LINE_PARALLEL_TWISTS(1, 2, &mode);
  EXPECT_EQ(mode, 0);
  // Mode 2: the point's twist keeps only its component along (0, 1, 1)/sqrt 2
  // and is copied to the four patch corners at the interior point (2, 2).
  const double tw[3] = {5, 2, 0};
  const int own = GRID_DERIV_INDEX(5).twist;
  RefitGridSetVec(g.twist, own, tw);
  mode = 2;
  GRID_LINE_PARALLEL_TWISTS(1, 2, &mode);
  EXPECT_EQ(mode, 2);
  // Tangents along the row and across it have equal magnitudes: ratios 1.
  const int corners[4] = {10, 9, 6, 5};  // LL (2,2), LR (1,2), UL (2,1), UR (1,1)
  for (int pos : corners) {
    const std::array<float, 3> t = RefitGridVec(g.twist, pos);
    EXPECT_NEAR(t[0], 0, 1e-6) << pos;
    EXPECT_NEAR(t[1], 1, 1e-6) << pos;
    EXPECT_NEAR(t[2], 1, 1e-6) << pos;
  }
}
