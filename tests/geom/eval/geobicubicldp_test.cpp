// Patches of a bicubic Hermite grid built from bicubic polynomials of the
// grid coordinates (U = column, V = row): the Hermite values are the
// polynomials' values and derivatives at the corners, and the power form
// reproduces the polynomial on every patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geom/eval/geobicubicldp.h"
#include "geom/eval/geosurface.h"

namespace {

// Three bicubic polynomials: coef[c][a][b] multiplies V^a U^b; dyadic so
// that every derivative at a grid point is exact in single precision.
constexpr double kCoef[3][4][4] = {{{0, 1, 0, -0.25}, {0, 0, 0.5, 0}, {0, 0, 0, 0}, {0.125, 0, 0, 0}},
                                   {{0, 0, 0, 0}, {1, -1, 0, 0}, {0, 0, 0, 0.125}, {0, 0.25, 0, 0}},
                                   {{2, 0, 1, 0}, {0, 0, 0, 0}, {-1, 0.5, 0, 0}, {0, 0, 0, 0.0625}}};

// d^p/dU^p d^q/dV^q of coordinate c at (U, V).
double poly(int c, double U, double V, int p, int q) {
  double s = 0.0;
  for (int a = q; a < 4; ++a)
    for (int b = p; b < 4; ++b) {
      double f = kCoef[c][a][b];
      for (int k = 0; k < p; ++k) f *= b - k;
      for (int k = 0; k < q; ++k) f *= a - k;
      s += f * std::pow(V, a - q) * std::pow(U, b - p);
    }
  return s;
}

struct Grid {
  std::vector<int32_t> blob;
  int A, B;
};

// The grid of the polynomials times `scale` (a power of two keeps every value exact); its
// parameters run evenly over [0, 1] in both directions.
Grid grid(int A, int B, double scale = 1.0) {
  const int hl = SGM_SURFACE_HEADER_LENGTH;
  const int d0 = (A + B + hl + 103) / 2;
  const int e1 = 2 * (d0 + 3 * A * B);
  const int S = 2 * (A - 1) * B + 2 * A * (B - 1) + 4 * (A - 1) * (B - 1);
  Grid g{std::vector<int32_t>(e1 + 3 * S, 0), A, B};
  int32_t* w = g.blob.data();
  w[0] = SGM_SURFACE_FORM_PATCH_NETWORK, w[1] = static_cast<int32_t>(g.blob.size()), w[5] = hl;
  w[hl - 1] = 5, w[hl] = A, w[hl + 1] = B;
  for (int k = 0; k < A + B; ++k) {
    const float x = static_cast<float>(k < A ? double(k) / (A - 1) : double(k - A) / (B - 1));
    std::memcpy(w + hl + 2 + k, &x, 4);
  }
  auto putF = [w](int at, double x) {
    const float f = static_cast<float>(x);
    std::memcpy(w + at, &f, 4);
  };
  for (int row = 0; row < B; ++row)
    for (int col = 0; col < A; ++col)
      for (int c = 0; c < 3; ++c) {
        const double x = scale * poly(c, col, row, 0, 0);
        std::memcpy(w + 2 * (d0 - 3 + 3 * (row * A + col) + c), &x, 8);
      }
  for (int c = 0; c < 3; ++c) {
    const int block = e1 + c * S;
    int n = 1;
    for (int row = 0; row < B; ++row)
      for (int i = 1; i < A; ++i) {
        putF(block + n++ - 1, scale * poly(c, i - 1, row, 1, 0));
        putF(block + n++ - 1, scale * poly(c, i, row, 1, 0));
      }
    for (int col = 0; col < A; ++col)
      for (int j = 1; j < B; ++j) {
        putF(block + n++ - 1, scale * poly(c, col, j - 1, 0, 1));
        putF(block + n++ - 1, scale * poly(c, col, j, 0, 1));
      }
    for (int r = 0; r < B - 1; ++r)
      for (int upper = 0; upper < 2; ++upper)
        for (int i = 1; i < A; ++i) {
          putF(block + n++ - 1, scale * poly(c, i - 1, r + upper, 1, 1));
          putF(block + n++ - 1, scale * poly(c, i, r + upper, 1, 1));
        }
  }
  return g;
}

TEST(GeomEvalBicubicGrid, HermiteValuesAreTheCornerData) {
  const Grid g = grid(4, 3);
  double out[48];
  // Patch 5: row 1, column 2 (corners at U = 1, 2 and V = 1, 2).
  ASSERT_EQ(BiCubicSfLdp(0, g.blob.data(), 5, out), 0);
  for (int c = 0; c < 3; ++c) {
    const double* G = out + 16 * c;
    const double U0 = 1, U1 = 2, V0 = 1, V1 = 2;
    const double want[16] = {
        poly(c, U0, V0, 0, 0), poly(c, U1, V0, 0, 0), poly(c, U0, V0, 1, 0), poly(c, U1, V0, 1, 0),
        poly(c, U0, V1, 0, 0), poly(c, U1, V1, 0, 0), poly(c, U0, V1, 1, 0), poly(c, U1, V1, 1, 0),
        poly(c, U0, V0, 0, 1), poly(c, U1, V0, 0, 1), poly(c, U0, V0, 1, 1), poly(c, U1, V0, 1, 1),
        poly(c, U0, V1, 0, 1), poly(c, U1, V1, 0, 1), poly(c, U0, V1, 1, 1), poly(c, U1, V1, 1, 1)};
    for (int q = 0; q < 16; ++q) EXPECT_EQ(G[q], want[q]) << "c=" << c << " q=" << q;
  }
}

TEST(GeomEvalBicubicGrid, PowerFormReproducesEveryPatch) {
  const Grid g = grid(4, 3);
  for (int k = 1; k <= 6; ++k) {
    double out[48];
    ASSERT_EQ(BiCubicSfLdp(1, g.blob.data(), k, out), 0);
    const int r = (k - 1) / 3, i = k - 3 * r;
    for (int c = 0; c < 3; ++c) {
      const double* C = out + 16 * c;
      EXPECT_DOUBLE_EQ(C[0], poly(c, i - 1, r, 0, 0));
      double sum = 0.0;
      for (int q = 0; q < 16; ++q) sum += C[q];
      EXPECT_NEAR(sum, poly(c, i, r + 1, 0, 0), 1e-12);
      for (double u : {0.0, 0.3, 0.75, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
          double s = 0.0;
          for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) s += C[4 * a + b] * std::pow(v, a) * std::pow(u, b);
          EXPECT_NEAR(s, poly(c, i - 1 + u, r + v, 0, 0), 1e-12) << "k=" << k << " c=" << c;
        }
    }
  }
}

TEST(GeomEvalBicubicGrid, RefusesOtherFormsKindsAndPatches) {
  Grid g = grid(2, 2);
  double out[48];
  EXPECT_EQ(BiCubicSfLdp(1, g.blob.data(), 1, out), 0);
  EXPECT_EQ(BiCubicSfLdp(1, g.blob.data(), 2, out), 1);
  EXPECT_EQ(BiCubicSfLdp(1, g.blob.data(), 0, out), 1);
  g.blob[SGM_SURFACE_HEADER_LENGTH - 1] = 3;
  EXPECT_EQ(BiCubicSfLdp(0, g.blob.data(), 1, out), 1);
  g.blob[SGM_SURFACE_HEADER_LENGTH - 1] = 5;
  g.blob[0] = SGM_SURFACE_FORM_BSPLINE;
  EXPECT_EQ(BiCubicSfLdp(0, g.blob.data(), 1, out), 1);
}

// The grid's evaluation at seeded points of every patch gives the polynomials' point and first
// derivatives (by the grid's own parameters); a grid changed in place at the same address (its
// values scaled by -2) evaluates to its new surface, point after point on one patch and across
// patches, and so does the first grid again.
TEST(GeomEvalBicubicGrid, EvaluationFollowsAGridChangedInPlace) {
  // Spans of a quarter and a half: the single-precision parameters are exact.
  constexpr int A = 5, B = 3;
  const Grid first = grid(A, B), second = grid(A, B, -2.0);
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<int32_t> blob = first.blob;
    for (int n = 0; n < 40; ++n) {
      // Runs of points on one patch, then a change of grid in place.
      const bool mirrored = (n / 5) % 2 == 1;
      const std::vector<int32_t>& from = mirrored ? second.blob : first.blob;
      std::copy(from.begin(), from.end(), blob.begin());
      const double scale = mirrored ? -2.0 : 1.0;
      const int col = static_cast<int>(gen() % (A - 1)), row = static_cast<int>(gen() % (B - 1));
      const double s = unit(gen), t = unit(gen);
      const double u = (col + s) / (A - 1), v = (row + t) / (B - 1);
      double out[21] = {};
      int status = -1;
      SrfevlDblBicubicGrid(blob.data(), u, v, 1, out, &status);
      ASSERT_EQ(status, 0);
      for (int c = 0; c < 3; ++c) {
        const double U = col + s, V = row + t;
        const double want[3] = {scale * poly(c, U, V, 0, 0), scale * (A - 1) * poly(c, U, V, 1, 0),
                                scale * (B - 1) * poly(c, U, V, 0, 1)};
        const double got[3] = {out[c], out[6 + c], out[9 + c]};
        for (int d = 0; d < 3; ++d)
          EXPECT_NEAR(got[d], want[d], 1e-9 * (1.0 + std::fabs(want[d])))
              << seed << " " << n << " c=" << c << " d=" << d;
      }
    }
  }
}

}  // namespace
