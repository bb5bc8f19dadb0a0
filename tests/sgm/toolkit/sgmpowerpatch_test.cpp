// The power-form patch family and the Bezier net and B-spline image of a
// bicubic Hermite grid against closed forms: the grid is built from
// bicubic polynomials, which the patches, the net and the B-spline
// reproduce exactly.
#include "sgm/toolkit/sgmpowerpatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geopowerform.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"

namespace sgmpowerpatch_test {
namespace {

// f = sum a[4g + k] x^(3 - k) y^(3 - g) and its partials, by the terms.
void closedForm(const float* a, int degree, double x, double y, double* out) {
  for (int i = 0; i < 6; ++i) out[i] = 0;
  // A lower degree keeps the cubic block's layout and skips its leading rows and columns: degree 2
  // starts at g = k = 1, so a[0..4], a[8] and a[12] play no part.
  const int low = 3 - degree;
  for (int g = low; g < 4; ++g)
    for (int k = low; k < 4; ++k) {
      const double c = a[4 * g + k];
      const int px = 3 - k, py = 3 - g;
      // Negative exponents must give 0. At x = 0 a term with px = 0 would otherwise multiply 0 by
      // pow(0, -1), which is infinite, and turn the whole sum into NaN.
      const auto pw = [](double b, int e) { return e < 0 ? 0.0 : std::pow(b, e); };
      out[0] += c * pw(x, px) * pw(y, py);
      out[1] += c * px * pw(x, px - 1) * pw(y, py);
      out[2] += c * py * pw(x, px) * pw(y, py - 1);
      out[3] += c * px * (px - 1) * pw(x, px - 2) * pw(y, py);
      out[4] += c * px * py * pw(x, px - 1) * pw(y, py - 1);
      out[5] += c * py * (py - 1) * pw(x, px) * pw(y, py - 2);
    }
}

using Derivs = void (*)(const float*, const float*, const float*, const int*, float*, float*, float*, float*, float*,
                        float*);
using Values = void (*)(const float*, const float*, const float*, const int*, float*);

TEST(PowerPatchFamily, AgainstTheTerms) {
  // Two blocks: a spread of coefficients, and a[0] = 1 alone.
  float blocks[32];
  // The values run from -1 to 1.5 in steps of 0.25, which float holds exactly, so the reference
  // sums use the same coefficients as the functions under test.
  for (int i = 0; i < 16; ++i) blocks[i] = 0.25f * static_cast<float>((i * 7) % 11) - 1.0f;
  for (int i = 0; i < 16; ++i) blocks[16 + i] = i == 0 ? 1.0f : 0.0f;
  const struct {
    int degree;
    Values values;
    Derivs derivs;
  } family[] = {{3, CUBIC_SEG_EVAL_WEIGHTED, POWER_PATCH_DERIVS_3},
                {2, POWER_PATCH_EVAL_2, POWER_PATCH_DERIVS_2},
                {1, POWER_PATCH_EVAL_1, POWER_PATCH_DERIVS_1}};
  const int n = 2;
  for (const auto& m : family)
    for (float x : {0.0f, 0.3f, 2.0f})
      for (float y : {1.0f, -0.5f}) {
        // Results are grouped by quantity, then by block: d[i][b] is partial i of block b, in
        // closedForm's order f, fx, fy, fxx, fxy, fyy.
        float v[2], d[6][2];
        m.values(blocks, &x, &y, &n, v);
        m.derivs(blocks, &x, &y, &n, d[0], d[1], d[2], d[3], d[4], d[5]);
        for (int b = 0; b < 2; ++b) {
          double ref[6];
          closedForm(blocks + 16 * b, m.degree, x, y, ref);
          // The bound is absolute near zero and relative for large values, since x = 2 makes some
          // terms far larger than others and the functions work in float.
          EXPECT_NEAR(v[b], ref[0], 1e-4 * (1 + std::fabs(ref[0]))) << m.degree << " " << x << " " << y;
          for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(d[i][b], ref[i], 1e-4 * (1 + std::fabs(ref[i])))
                << m.degree << " " << x << " " << y << " " << i;
        }
      }
  // x^3 y^3 at (2, 1): 8, 12, 24, 12, 36, 48; the lower degrees ignore it.
  const float x = 2, y = 1;
  const int one = 1;
  float d[6];
  POWER_PATCH_DERIVS_3(blocks + 16, &x, &y, &one, d, d + 1, d + 2, d + 3, d + 4, d + 5);
  const float expect[6] = {8, 12, 24, 12, 36, 48};
  // Exact equality is fair here because every term is a small integer that float represents: fx =
  // 3 * 4 * 1 = 12 and fxy = 9 * 4 * 1 = 36.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], expect[i]) << i;
  POWER_PATCH_DERIVS_2(blocks + 16, &x, &y, &one, d, d + 1, d + 2, d + 3, d + 4, d + 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], 0.0f) << i;
  // n = 0 writes nothing.
  const int zero = 0;
  float untouched = -3;
  POWER_PATCH_EVAL_1(blocks, &x, &y, &zero, &untouched);
  EXPECT_EQ(untouched, -3);
}

// A bicubic polynomial map of the global parameters (U, V) in [0, 1]^2.
void surfaceMap(double U, double V, int pu, int pv, double* out) {
  // x = U + U^2 V, y = V - 0.5 U V^3, z = U^3 - 2 V^2 + U V.
  const double x[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};  // [a][b]: V^a U^b
  const double y[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, -0.5, 0, 0}};
  const double z[4][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {-2, 0, 0, 0}, {0, 0, 0, 0}};
  const double(*coef[3])[4] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    double s = 0;
    // Starting at the derivative orders drops the terms that differentiate to zero and keeps both
    // exponents from going negative.
    for (int a = pv; a < 4; ++a)
      for (int b = pu; b < 4; ++b) {
        double f = coef[c][a][b];
        // Builds the factor that differentiation brings down: U^3 with pu = 1 gets 3 and leaves
        // U^2.
        for (int k = 0; k < pu; ++k) f *= b - k;
        for (int k = 0; k < pv; ++k) f *= a - k;
        s += f * std::pow(V, a - pv) * std::pow(U, b - pu);
      }
    out[c] = s;
  }
}

// Form 1003 kind 5 over A x B grid values U_i = i / (A - 1), V_j = j / (B - 1).
std::vector<int32_t> hermiteGrid(int A, int B) {
  const int hl = 28;
  // d0 counts in doubles and e1 in 32-bit words. For a 3 x 2 grid d0 = 68, so the points start at
  // word 2 * (68 - 3) = 130 and the derivative blocks at e1 = 172.
  const int d0 = (A + B + hl + 103) / 2;
  const int e1 = 2 * (d0 + 3 * A * B);
  // Floats per coordinate: two for each u segment, two for each v segment and four twists for each
  // cell. A 3 x 2 grid needs 8 + 6 + 8 = 22.
  const int S = 2 * (A - 1) * B + 2 * A * (B - 1) + 4 * (A - 1) * (B - 1);
  std::vector<int32_t> blob(e1 + 3 * S, 0);
  int32_t* w = blob.data();
  w[0] = 1003, w[1] = static_cast<int32_t>(blob.size()), w[5] = hl;
  const float one = 1.0f, unknown = -1.0f;
  std::memcpy(w + 6, &one, 4), std::memcpy(w + 11, &one, 4), std::memcpy(w + 16, &one, 4);
  std::memcpy(w + 19, &one, 4), std::memcpy(w + 21, &one, 4), std::memcpy(w + 26, &unknown, 4);
  w[hl - 1] = 5, w[hl] = A, w[hl + 1] = B;
  // Stores the float's bit pattern in an integer word; memcpy does this without breaking the
  // aliasing rules.
  const auto putF = [w](int at, double x) {
    const float f = static_cast<float>(x);
    std::memcpy(w + at, &f, 4);
  };
  const double du = 1.0 / (A - 1), dv = 1.0 / (B - 1);
  for (int i = 0; i < A; ++i) putF(hl + 2 + i, i * du);
  for (int j = 0; j < B; ++j) putF(hl + 2 + A + j, j * dv);
  double q[3];
  for (int row = 0; row < B; ++row)
    for (int col = 0; col < A; ++col) {
      surfaceMap(col * du, row * dv, 0, 0, q);
      // Points are doubles of two words each, with u running fastest, unlike the parameters and
      // derivatives, which are floats.
      for (int c = 0; c < 3; ++c) std::memcpy(w + 2 * (d0 - 3 + 3 * (row * A + col) + c), &q[c], 8);
    }
  for (int c = 0; c < 3; ++c) {
    const int block = e1 + c * S;
    // n counts from 1 within the block of coordinate c, hence the - 1.
    const auto value = [&](int n, double x) { putF(block + n - 1, x); };
    // u-derivative pairs per u segment, local to the segment's width.
    for (int r = 0; r < B; ++r)
      for (int i = 1; i < A; ++i) {
        const int s = r * (A - 1) + i;
        surfaceMap((i - 1) * du, r * dv, 1, 0, q);
        // The chain rule turns d/dU into the derivative over a segment's own 0 to 1 range. An
        // inner grid point is stored twice, as the end of one segment and the start of the next.
        value(2 * s - 1, q[c] * du);
        surfaceMap(i * du, r * dv, 1, 0, q);
        value(2 * s, q[c] * du);
      }
    const int vBase = 2 * (A - 1) * B;
    for (int i = 1; i <= A; ++i)
      for (int j = 1; j < B; ++j) {
        // The v pairs run column by column, whereas the u pairs above run row by row. Swapping the
        // two orders would go unnoticed on a 2 x 2 grid in the count, but not in the values.
        const int t = (i - 1) * (B - 1) + j;
        surfaceMap((i - 1) * du, (j - 1) * dv, 0, 1, q);
        value(vBase + 2 * t - 1, q[c] * dv);
        surfaceMap((i - 1) * du, j * dv, 0, 1, q);
        value(vBase + 2 * t, q[c] * dv);
      }
    const int tBase = vBase + 2 * A * (B - 1);
    for (int r = 0; r < B - 1; ++r)
      for (int i = 1; i < A; ++i) {
        const int row = tBase + 4 * (A - 1) * r;
        const double corners[4][2] = {
            {(i - 1) * du, r * dv}, {i * du, r * dv}, {(i - 1) * du, (r + 1) * dv}, {i * du, (r + 1) * dv}};
        // A row of cells stores all its lower corners first, then all its upper ones. With A = 3,
        // r = 0 and i = 2 the slots are 17, 18, 21 and 22, the last being the block's end.
        const int at[4] = {row + 2 * i - 1, row + 2 * i, row + 2 * (A - 1) + 2 * i - 1, row + 2 * (A - 1) + 2 * i};
        for (int k = 0; k < 4; ++k) {
          surfaceMap(corners[k][0], corners[k][1], 1, 1, q);
          // A mixed derivative is scaled once for each direction.
          value(at[k], q[c] * du * dv);
        }
      }
  }
  return blob;
}

// The point of a Bezier patch of 4 x 4 net points (row r along v) at (s, t).
void bezierPoint(const float* net, int columns, int col0, int row0, double s, double t, double* out) {
  const double bs[4] = {(1 - s) * (1 - s) * (1 - s), 3 * s * (1 - s) * (1 - s), 3 * s * s * (1 - s), s * s * s};
  const double bt[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t), t * t * t};
  for (int c = 0; c < 3; ++c) {
    out[c] = 0;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) out[c] += bt[r] * bs[k] * net[3 * ((row0 + r) * columns + col0 + k) + c];
  }
}

// Evaluates each cell's 4 x 4 part of the net by Bernstein weights and compares it with the source
// polynomial, including the cell borders at s or t = 0 and 1.
TEST(BicubicPatchPoints, NetReproducesTheGrid) {
  const int A = 3, B = 2;
  const std::vector<int32_t> blob = hermiteGrid(A, B);
  // Neighbouring patches share their border points, so each further cell adds three: 3 * (A - 1) +
  // 1.
  const int columns = 3 * A - 2, rows = 3 * B - 2;
  std::vector<float> net(3 * columns * rows + 3, -99.0f);
  ASSERT_EQ(BICUBIC_PATCH_POINTS(blob.data(), 0, 0, net.data()), 0);
  EXPECT_EQ(net[3 * columns * rows], -99.0f) << "7 x 4 points and no more";
  for (int j = 0; j < B - 1; ++j)
    for (int i = 0; i < A - 1; ++i)
      for (double s : {0.0, 0.3, 1.0})
        for (double t : {0.0, 0.6, 1.0}) {
          double p[3], q[3];
          bezierPoint(net.data(), columns, 3 * i, 3 * j, s, t, p);
          // Cell-local (s, t) goes back to global parameters: i = 1, s = 0.3 with A = 3 gives U =
          // 0.65.
          surfaceMap((i + s) / (A - 1), (j + t) / (B - 1), 0, 0, q);
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], q[c], 1e-5) << i << " " << j << " " << s << " " << t;
        }
}

TEST(BicubicPatchPoints, RefusesOtherBlobs) {
  std::vector<int32_t> blob = hermiteGrid(2, 2);
  std::vector<float> net(3 * 16, -1);
  // Word 27 is the kind, written by hermiteGrid at hl - 1. It is restored before the form word is
  // changed, so each call has just one reason to be refused.
  blob[27] = 3;
  EXPECT_EQ(BICUBIC_PATCH_POINTS(blob.data(), 0, 0, net.data()), 1);
  blob[27] = 5;
  blob[0] = 1001;
  EXPECT_EQ(BICUBIC_PATCH_POINTS(blob.data(), 0, 0, net.data()), 1);
  EXPECT_EQ(net[0], -1.0f);
}

TEST(BicubicSurfaceToBspline, ImageEvaluatesAsTheGrid) {
  // The unequal sizes would expose a mix-up of the u and v counts, which a square grid can hide.
  for (const auto& size : {std::pair<int, int>{2, 2}, {3, 2}, {4, 3}}) {
    const int A = size.first, B = size.second;
    const std::vector<int32_t> blob = hermiteGrid(A, B);
    std::vector<int32_t> result(BicubicBsplineCapacity(A, B) + 4, 0);
    const int option = 52054;
    int status = -1;
    BICUBIC_SURFACE_TO_BSPLINE(blob.data(), &option, result.data(), &status);
    ASSERT_EQ(status, 0) << A << " x " << B;
    EXPECT_EQ(result[0], 1001);
    EXPECT_EQ(result[2], option);
    for (double U : {0.0, 0.2, 0.5, 0.77, 1.0})
      for (double V : {0.0, 0.4, 0.9, 1.0}) {
        double r[SGM_SURFACE_RESULT_DOUBLES], q[3];
        int st = -1;
        SrfevlDbl(result.data(), U, V, 1, r, &st);
        ASSERT_EQ(st, 0);
        surfaceMap(U, V, 0, 0, q);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c], q[c], 1e-5) << A << " " << B << " " << U << " " << V;
        // The derivative is taken over the global U, so this also checks that the B-spline's
        // parameter spans the whole grid and not a single segment.
        surfaceMap(U, V, 1, 0, q);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[6 + c], q[c], 1e-4) << "d/dU " << U << " " << V;
      }
  }
}

}  // namespace
}  // namespace sgmpowerpatch_test
