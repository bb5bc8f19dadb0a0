// The uniform patch-grid power-basis surface (form 1020): a closed-form
// polynomial surface cut into cells by Taylor expansion at each cell's
// corner, cell location and clamping, derivative scaling, and the
// degenerate-normal rule at hand-worked points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfgrid.h"

namespace {

int32_t pgWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Local polynomial of one cell: coef[c][j][i] multiplies s^i t^j.
using Cell = std::vector<std::vector<std::vector<double>>>;

// Form-1020 data for an a x b grid of cells (v index fastest).
std::vector<int32_t> pgData(int a, int b, const std::vector<Cell>& cells) {
  std::vector<int32_t> d(static_cast<size_t>(4 * a * b + 2), 0);
  d[0] = a, d[1] = b;
  for (int k = 1; k <= a * b; ++k) {
    const Cell& cell = cells[k - 1];
    const int q = static_cast<int>(cell[0].size()), p = static_cast<int>(cell[0][0].size());
    d[4 * k - 2] = static_cast<int32_t>(d.size() / 2 + 1);
    d[4 * k - 1] = 0;
    d[4 * k] = p, d[4 * k + 1] = q;
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < q; ++j)
        for (int i = 0; i < p; ++i) {
          int32_t w[2];
          std::memcpy(w, &cell[c][j][i], 8);
          d.push_back(w[0]), d.push_back(w[1]);
        }
  }
  return d;
}

std::vector<int32_t> pgBlob(const std::vector<int32_t>& data, int extrapolate) {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_POWER_GRID;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = pgWord(1.0);
  b[19] = pgWord(1.0), b[21] = pgWord(1.0);
  b[24] = extrapolate;
  b[26] = pgWord(-1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The global surface x = sum alpha[c][m][n] u^m v^n, cubic in u, quadratic
// in v.
const double kAlpha[3][4][3] = {{{0.5, 0, 0}, {2, 0.25, 0}, {0, 0, 0.5}, {0.75, 0, 0}},
                                {{-1, 1.5, 0.3}, {0, 0, 0}, {0.2, 0, 0}, {0, -0.4, 0}},
                                {{0.1, -0.5, 1}, {0.3, 0.6, -0.2}, {-1, 0.25, 0.4}, {0.5, -0.3, 0.2}}};

double binom(int n, int k) {
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// The cell of strips (i0, j0) of an a x b grid: u = (i0 + s) / a, v = (j0 +
// t) / b expanded into powers of s and t.
Cell pgTaylorCell(int a, int b, int i0, int j0) {
  Cell cell(3, std::vector<std::vector<double>>(3, std::vector<double>(4, 0.0)));
  for (int c = 0; c < 3; ++c)
    for (int m = 0; m < 4; ++m)
      for (int n = 0; n < 3; ++n)
        for (int i = 0; i <= m; ++i)
          for (int j = 0; j <= n; ++j)
            cell[c][j][i] += kAlpha[c][m][n] * binom(m, i) * std::pow(i0, m - i) / std::pow(a, m) * binom(n, j) *
                             std::pow(j0, n - j) / std::pow(b, n);
  return cell;
}

// P, N, Pu, Pv, Puu, Pvv, Puv of the global surface at (u, v).
void pgClosed(double u, double v, double* r) {
  auto d = [](int e, int k, double x) {
    if (k > e) return 0.0;
    double f = 1;
    for (int q = 0; q < k; ++q) f *= e - q;
    return f * std::pow(x, e - k);
  };
  const int pairs[7][2] = {{0, 0}, {0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {1, 1}};
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 3; ++c) {
      double x = 0;
      for (int m = 0; m < 4; ++m)
        for (int n = 0; n < 3; ++n) x += kAlpha[c][m][n] * d(m, pairs[k][0], u) * d(n, pairs[k][1], v);
      r[3 * k + c] = x;
    }
  const double *pu = r + 6, *pv = r + 9;
  r[3] = pu[1] * pv[2] - pu[2] * pv[1], r[4] = pu[2] * pv[0] - pu[0] * pv[2], r[5] = pu[0] * pv[1] - pu[1] * pv[0];
}

std::vector<int32_t> pgGlobalGrid(int a, int b) {
  std::vector<Cell> cells;
  for (int i = 0; i < a; ++i)
    for (int j = 0; j < b; ++j) cells.push_back(pgTaylorCell(a, b, i, j));
  return pgData(a, b, cells);
}

TEST(GeomEvalPowerGrid, CellsMatchTheClosedFormSurface) {
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {4, 5}}) {
    const std::vector<int32_t> blob = pgBlob(pgGlobalGrid(a, b), 0);
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        const double u = i / 10.0, v = j / 10.0 + (j == 10 ? 0.0 : 0.013);
        double got[SGM_SURFACE_RESULT_DOUBLES], want[SGM_SURFACE_RESULT_DOUBLES];
        int st = -1;
        SrfevlDbl(blob.data(), u, v, 3, got, &st);
        ASSERT_EQ(st, 0) << a << "x" << b << " (" << u << ", " << v << ")";
        pgClosed(u, v, want);
        for (int k = 0; k < 7; ++k) {
          double scale = 1;
          for (int c = 0; c < 3; ++c) scale = std::max(scale, std::fabs(want[3 * k + c]));
          for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[3 * k + c], want[3 * k + c], 1e-12 * scale)
                << a << "x" << b << " (" << u << ", " << v << ") vector " << k;
        }
      }
  }
}

// A cell whose polynomial is the constant point (x, 0, 0), p = q = 1.
Cell pgConstant(double x) { return {{{x}}, {{0.0}}, {{0.0}}}; }

// The bilinear patch x = s, y = t, z = s t.
Cell pgBilinear() { return {{{0, 1}, {0, 0}}, {{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}}; }

TEST(GeomEvalPowerGrid, CellLocationClampingAndExtrapolation) {
  // Four strips in u with constant cells 1..4: u = 0.25 lies in strip 2,
  // u = 1 in strip 4, u just below 0.25 in strip 1.
  const std::vector<int32_t> strips = pgData(4, 1, {pgConstant(1), pgConstant(2), pgConstant(3), pgConstant(4)});
  const float tol = 1e-10f;
  const int n0 = 0, flag0 = 0, flag1 = 1;
  const struct {
    double u;
    double x;
  } located[] = {{0.0, 1}, {0.2499, 1}, {0.25, 2}, {0.5, 3}, {0.99, 4}, {1.0, 4}, {1.2, 4}};
  for (const auto& c : located) {
    double r[SGM_SURFACE_RESULT_DOUBLES] = {};
    int st = -1;
    const double v = 0.5;
    PATCH_GRID_SURFACE_EVAL_DBL(strips.data(), &c.u, &v, &n0, &flag0, &tol, r, &st);
    EXPECT_EQ(st, 0) << c.u;
    EXPECT_EQ(r[0], c.x) << c.u;
  }
  const std::vector<int32_t> one = pgData(1, 1, {pgBilinear()});
  const double v = 0.5;
  const struct {
    double u;
    int flag, status;
    double x;
  } cases[] = {{1.5, flag0, 0, 1.0},  {-0.5, flag0, 0, 0.0}, {3.5, flag0, 1, 0.0},
               {-1.5, flag0, 1, 0.0}, {3.5, flag1, 0, 3.5},  {-1.5, flag1, 0, -1.5}};
  for (const auto& c : cases) {
    double r[SGM_SURFACE_RESULT_DOUBLES] = {-7, -7, -7};
    int st = -1;
    const int n = 1;
    PATCH_GRID_SURFACE_EVAL_DBL(one.data(), &c.u, &v, &n, &c.flag, &tol, r, &st);
    EXPECT_EQ(st, c.status) << c.u;
    if (c.status == 1) {
      EXPECT_EQ(r[0], -7.0) << "nothing written";
      continue;
    }
    EXPECT_DOUBLE_EQ(r[0], c.x) << c.u;
    EXPECT_DOUBLE_EQ(r[2], c.x * v) << c.u;
  }
  // Through the dispatcher an unbounded blob extrapolates the polynomial.
  const std::vector<int32_t> blob = pgBlob(one, 1);
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  SrfevlDbl(blob.data(), 2.5, -0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(r[0], 2.5);
  EXPECT_DOUBLE_EQ(r[1], -0.5);
  EXPECT_DOUBLE_EQ(r[2], -1.25);
}

TEST(GeomEvalPowerGrid, DerivativesScaleWithTheCellCount) {
  // The same bilinear cell on 1 x 1 and on 2 x 3 grids: Pu doubles, Pv
  // triples and the normal grows six-fold.
  const std::vector<int32_t> one = pgData(1, 1, {pgBilinear()});
  const std::vector<int32_t> six = pgData(2, 3, std::vector<Cell>(6, pgBilinear()));
  const float tol = 1e-10f;
  const int n = 3, flag = 0;
  const double u1 = 0.3, v1 = 0.6, u2 = 0.15, v2 = 0.2;  // local (0.3, 0.6) in cell (1, 1)
  double r1[SGM_SURFACE_RESULT_DOUBLES], r2[SGM_SURFACE_RESULT_DOUBLES];
  int st1 = -1, st2 = -1;
  PATCH_GRID_SURFACE_EVAL_DBL(one.data(), &u1, &v1, &n, &flag, &tol, r1, &st1);
  PATCH_GRID_SURFACE_EVAL_DBL(six.data(), &u2, &v2, &n, &flag, &tol, r2, &st2);
  ASSERT_EQ(st1, 0);
  ASSERT_EQ(st2, 0);
  const double f[7] = {1, 6, 2, 3, 4, 9, 6};
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r2[3 * k + c], f[k] * r1[3 * k + c], 1e-14) << k;
  // Hand-worked: Pu = (1, 0, t), Pv = (0, 1, s), N = (-t, -s, 1).
  const double want[21] = {0.3, 0.6, 0.18, -0.6, -0.3, 1, 1, 0, 0.6, 0, 1, 0.3, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(r1[i], want[i], 1e-15) << i;
}

double pgLen(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(GeomEvalPowerGrid, DegenerateNormalRule) {
  const float tol = 1e-10f;
  const int flag = 0;
  // x = s t, y = t, z = s^2 t: the edge t = 0 collapses to the origin with
  // Puv = (1, 0, 2 s); there N = W x Pv = (-2 s, s^2, 1), scaled to 0.0001
  // and then by a b = 2 on a 2 x 1 grid.
  const Cell collapsed = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}};
  const std::vector<int32_t> grid = pgData(2, 1, {collapsed, collapsed});
  for (int order : {1, 3})
    for (double s : {0.0, 0.25, 0.5, 1.0}) {
      // Both cells hold the patch: u = 1 is local s = 1 of the second.
      const double u = s == 1.0 ? 1.0 : s / 2, v = 0.0;
      double r[SGM_SURFACE_RESULT_DOUBLES] = {};
      int st = -1;
      PATCH_GRID_SURFACE_EVAL_DBL(grid.data(), &u, &v, &order, &flag, &tol, r, &st);
      EXPECT_EQ(st, 0);
      const double h[3] = {-2 * s, s * s, 1}, len = pgLen(h);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[3 + c], 2e-4 * h[c] / len, 1e-18) << s << " " << c;
      if (order == 1) {
        for (int i = 12; i < 21; ++i) EXPECT_EQ(r[i], 0.0) << "slot not asked for";
      }
    }
  // The same edge at the far side t = 1 (x = s (1 - t), y = 1 - t, z = s^2 (1
  // - t)): N = Pv x W.
  {
    const Cell top = {{{0, 1, 0}, {0, -1, 0}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}}};
    const std::vector<int32_t> g = pgData(1, 1, {top});
    const double u = 0.5, v = 1.0;
    const int order = 1;
    double r[SGM_SURFACE_RESULT_DOUBLES] = {};
    int st = -1;
    PATCH_GRID_SURFACE_EVAL_DBL(g.data(), &u, &v, &order, &flag, &tol, r, &st);
    EXPECT_EQ(st, 0);
    // Pv = (-0.5, -1, -0.25), W = (-1, 0, -1): Pv x W = (1, -0.25, -1).
    const double h[3] = {1, -0.25, -1}, len = pgLen(h);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[3 + c], 1e-4 * h[c] / len, 1e-18) << c;
  }
  // A flat patch x = s + t: Pu and Pv parallel, no second derivatives; the
  // first-order step vanishes: status 2 and a zero normal.
  {
    const Cell flat = {{{0, 1}, {1, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
    const std::vector<int32_t> g = pgData(1, 1, {flat});
    const double u = 0.4, v = 0.7;
    const int order = 3;
    double r[SGM_SURFACE_RESULT_DOUBLES];
    std::fill(r, r + 21, -1.0);
    int st = -1;
    PATCH_GRID_SURFACE_EVAL_DBL(g.data(), &u, &v, &order, &flag, &tol, r, &st);
    EXPECT_EQ(st, 2);
    EXPECT_DOUBLE_EQ(r[0], 1.1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r[3 + c], 0.0);
    EXPECT_EQ(r[6], 1.0);
    EXPECT_EQ(r[9], 1.0);
    // The dispatcher passes the status on, never NaN.
    const std::vector<int32_t> blob = pgBlob(g, 0);
    double d[SGM_SURFACE_RESULT_DOUBLES];
    SrfevlDbl(blob.data(), u, v, 3, d, &st);
    EXPECT_EQ(st, 2);
    for (double x : d) EXPECT_TRUE(std::isfinite(x));
  }
  // Pu short with no twist at s = 0 (x = s^2, y = t): the far edge s = 1
  // gives F = Pu(1, t) = (2, 0, 0) and N = Pv x F = (0, 0, -2).
  {
    const Cell fold = {{{0, 0, 1}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    const std::vector<int32_t> g = pgData(1, 1, {fold});
    for (const auto& [u, z] : std::vector<std::pair<double, double>>{{0.0, -1e-4}}) {
      const double v = 0.5;
      const int order = 1;
      double r[SGM_SURFACE_RESULT_DOUBLES] = {};
      int st = -1;
      PATCH_GRID_SURFACE_EVAL_DBL(g.data(), &u, &v, &order, &flag, &tol, r, &st);
      EXPECT_EQ(st, 0);
      EXPECT_NEAR(r[3], 0.0, 1e-20);
      EXPECT_NEAR(r[4], 0.0, 1e-20);
      EXPECT_NEAR(r[5], z, 1e-18);
    }
  }
}

TEST(GeomEvalPowerGrid, NearbyParametersReuseTheBasisTable) {
  // x = s: a table reused for a parameter 5e-8 away returns the first
  // point; 2e-7 away it is recomputed.
  const Cell line = {{{0, 1}}, {{0, 0}}, {{0, 0}}};
  const std::vector<int32_t> g = pgData(1, 1, {line});
  const float tol = 1e-10f;
  const int order = 0, flag = 0;
  const double v = 0.5;
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st;
  const double u0 = 0.5, u1 = 0.5 + 5e-8, u2 = 0.5 + 2e-7;
  PATCH_GRID_SURFACE_EVAL_DBL(g.data(), &u0, &v, &order, &flag, &tol, r, &st);
  EXPECT_EQ(r[0], 0.5);
  PATCH_GRID_SURFACE_EVAL_DBL(g.data(), &u1, &v, &order, &flag, &tol, r, &st);
  EXPECT_EQ(r[0], 0.5);
  PATCH_GRID_SURFACE_EVAL_DBL(g.data(), &u2, &v, &order, &flag, &tol, r, &st);
  EXPECT_NEAR(r[0], u2, 1e-15);
  EXPECT_GT(r[0], 0.5 + 1e-7);
}

}  // namespace
