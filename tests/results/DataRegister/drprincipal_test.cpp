// Principal values and directions of real and complex symmetric tensors
// against closed forms: tensors built from known eigenvalues and hand-worked
// rotations, invariants, the equivalent stresses and the Mohr circle.
#include "results/DataRegister/drprincipal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

constexpr double prtPi = 3.14159265358979323846;

// The tensor (xx, yy, zz, xy, yz, zx) of Q^T diag(l) Q: Q's rows are the
// principal directions.
void prtTensor(const double q[3][3], const double l[3], float t[6]) {
  double a[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) a[i][j] += q[k][i] * l[k] * q[k][j];
  const float v[6] = {float(a[0][0]), float(a[1][1]), float(a[2][2]), float(a[0][1]), float(a[1][2]), float(a[0][2])};
  for (int k = 0; k < 6; ++k) t[k] = v[k];
}

// Rotation about z by a, then about x by b: rows are the rotated axes.
void prtRotation(double a, double b, double q[3][3]) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double rz[3][3] = {{ca, sa, 0}, {-sa, ca, 0}, {0, 0, 1}};
  const double rx[3][3] = {{1, 0, 0}, {0, cb, sb}, {0, -sb, cb}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      q[i][j] = 0;
      for (int k = 0; k < 3; ++k) q[i][j] += rx[i][k] * rz[k][j];
    }
}

// |T d - l d| for direction d.
double prtResidual(const float t[6], const float* d, float l) {
  const double a[3][3] = {{t[0], t[3], t[5]}, {t[3], t[1], t[4]}, {t[5], t[4], t[2]}};
  double r = 0;
  for (int i = 0; i < 3; ++i) {
    double s = -double(l) * d[i];
    for (int j = 0; j < 3; ++j) s += a[i][j] * d[j];
    r += s * s;
  }
  return std::sqrt(r);
}

TEST(MathJacobi3, DiagonalIsSortedWithAxesAsRows) {
  const float m[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2};
  float v[3], r[9];
  MathJacobi3(m, v, r);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], 1.0f);
  // Rows: the y, z and x axes, up to sign.
  const int axis[3] = {1, 2, 0};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::fabs(r[3 * k + c]), c == axis[k] ? 1.0 : 0.0, 1e-7) << k << c;
}

TEST(MathJacobi3, TinyDiagonalStillRotates) {
  // All diagonal entries below 1e-15: the threshold is 1e-30, so a coupling
  // of 1e-20 is resolved into the values +-1e-20.
  const float m[9] = {0, 1e-20f, 0, 1e-20f, 0, 0, 0, 0, 0};
  float v[3];
  MathJacobi3(m, v, nullptr);
  EXPECT_NEAR(v[0], 1e-20, 1e-26);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_NEAR(v[2], -1e-20, 1e-26);
}

TEST(MathJacobiN, SixBySixOfKnownSpectrum) {
  // Two uncoupled 3x3 blocks with spectra (4, 1, 1) and (6, 3, 0).
  float m[36] = {};
  const float b1[9] = {2, 1, 1, 1, 2, 1, 1, 1, 2};    // 4, 1, 1
  const float b2[9] = {3, 0, -3, 0, 3, 0, -3, 0, 3};  // 6, 3, 0
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m[6 * i + j] = b1[3 * i + j];
      m[6 * (i + 3) + j + 3] = b2[3 * i + j];
    }
  float v[6], r[36];
  MathJacobiN(m, 6, v, r);
  const float want[6] = {6, 4, 3, 1, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[k], want[k], 1e-5) << k;
  // Each row is a unit eigenvector of its value.
  for (int k = 0; k < 6; ++k) {
    double norm = 0, res = 0;
    for (int i = 0; i < 6; ++i) {
      double s = -double(v[k]) * r[6 * k + i];
      for (int j = 0; j < 6; ++j) s += m[6 * i + j] * r[6 * k + j];
      res += s * s;
      norm += double(r[6 * k + i]) * r[6 * k + i];
    }
    EXPECT_NEAR(norm, 1.0, 1e-6) << k;
    EXPECT_LT(std::sqrt(res), 1e-5) << k;
  }
  float untouched[2] = {-1, -1};
  MathJacobiN(m, 7, untouched, nullptr);
  EXPECT_EQ(untouched[0], -1.0f);
}

TEST(MathPrincipal3D, KnownTensorsGiveTheirValuesAndDirections) {
  struct Case {
    double l[3];
    double a, b;
  } cases[] = {
      {{300, 120, -80}, 0.5236, 0.7854},  // distinct
      {{50, 50, -20}, 1.1, 0.3},          // two equal
      {{7, 7, 7}, 0.4, 0.9},              // all equal
      {{100, 0, -100}, 0.7854, 0.0},      // pure shear in the xy plane
      {{1e-3, -2e-3, -5e-3}, 2.0, 1.0},   // small
  };
  for (const Case& c : cases) {
    double q[3][3];
    prtRotation(c.a, c.b, q);
    float t[6], v[3], d[9];
    prtTensor(q, c.l, t);
    MathPrincipal3D(t, v, d);
    const double scale = std::fabs(c.l[0]) + std::fabs(c.l[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.l[k], 2e-6 * scale) << c.l[0] << " " << k;
    EXPECT_GE(v[0], v[1]);
    EXPECT_GE(v[1], v[2]);
    // Unit, orthogonal, right-handed directions that satisfy T d = l d.
    for (int k = 0; k < 3; ++k) {
      EXPECT_LT(prtResidual(t, d + 3 * k, v[k]), 1e-5 * scale) << k;
      for (int m = 0; m < 3; ++m) {
        const double dot =
            double(d[3 * k]) * d[3 * m] + double(d[3 * k + 1]) * d[3 * m + 1] + double(d[3 * k + 2]) * d[3 * m + 2];
        EXPECT_NEAR(dot, k == m ? 1.0 : 0.0, 1e-6);
      }
    }
    const double det =
        d[0] * (d[4] * d[8] - d[5] * d[7]) - d[1] * (d[3] * d[8] - d[5] * d[6]) + d[2] * (d[3] * d[7] - d[4] * d[6]);
    EXPECT_NEAR(det, 1.0, 1e-6);
    // Distinct values: the directions are the rows of Q up to sign.
    if (c.l[0] != c.l[1] && c.l[1] != c.l[2])
      for (int k = 0; k < 3; ++k) {
        const double dot = q[k][0] * d[3 * k] + q[k][1] * d[3 * k + 1] + q[k][2] * d[3 * k + 2];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-6) << k;
      }
  }
}

TEST(MathPrincipal3D, InvariantsAndEquivalentStresses) {
  const float t[6] = {120, -40, 65, 30, -25, 55};
  float v[3];
  MathPrincipal3DValues(t, 0, v, nullptr);
  const double xx = t[0], yy = t[1], zz = t[2], xy = t[3], yz = t[4], zx = t[5];
  const double i1 = xx + yy + zz;
  const double i2 = xx * yy + yy * zz + zz * xx - xy * xy - yz * yz - zx * zx;
  const double i3 = xx * (yy * zz - yz * yz) - xy * (xy * zz - yz * zx) + zx * (xy * yz - yy * zx);
  EXPECT_NEAR(double(v[0]) + v[1] + v[2], i1, 1e-3);
  EXPECT_NEAR(double(v[0]) * v[1] + double(v[1]) * v[2] + double(v[2]) * v[0], i2, 1e-1);
  EXPECT_NEAR(double(v[0]) * v[1] * v[2], i3, 5.0);
  // Von Mises from the components and from the principal values.
  const double vmComponents = std::sqrt(0.5 * ((xx - yy) * (xx - yy) + (yy - zz) * (yy - zz) + (zz - xx) * (zz - xx)) +
                                        3 * (xy * xy + yz * yz + zx * zx));
  const double vmPrincipal =
      std::sqrt(0.5 * ((v[0] - v[1]) * (v[0] - v[1]) + (v[1] - v[2]) * (v[1] - v[2]) + (v[2] - v[0]) * (v[2] - v[0])));
  EXPECT_NEAR(vmPrincipal, vmComponents, 1e-4 * vmComponents);
  // Pure shear tau: principal values tau, 0, -tau; Tresca 2 tau, von Mises sqrt(3) tau.
  const float shear[6] = {0, 0, 0, 0, 0, 80};
  MathPrincipal3DValues(shear, 0, v, nullptr);
  EXPECT_NEAR(v[0], 80, 1e-4);
  EXPECT_NEAR(v[1], 0, 1e-4);
  EXPECT_NEAR(v[2], -80, 1e-4);
  EXPECT_NEAR(v[0] - v[2], 160, 1e-4);
}

TEST(MathPrincipal2D, MohrCircle) {
  struct Case {
    float xx, yy, xy;
    float v1, v2, degrees;
  } cases[] = {
      {2, 0, 0, 2, 0, 0},   {0, 2, 0, 2, 0, 90}, {3, 1, 1, 2 + std::sqrt(2.0f), 2 - std::sqrt(2.0f), 22.5f},
      {0, 0, 5, 5, -5, 45}, {4, 4, 0, 4, 4, 0},  // isotropic: the angle is 0
  };
  for (const Case& c : cases) {
    const float t[6] = {c.xx, c.yy, 9, c.xy, 0, 0};
    float v[3], d[9];
    MathPrincipal2D(t, v, d);
    EXPECT_NEAR(v[0], c.v1, 1e-6);
    EXPECT_NEAR(v[1], c.v2, 1e-6);
    EXPECT_EQ(v[2], 9.0f);
    const double th = c.degrees * prtPi / 180;
    const float want[9] = {
        float(std::cos(th)), float(std::sin(th)), 0, float(-std::sin(th)), float(std::cos(th)), 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(d[k], want[k], 1e-6) << c.xx << " " << k;
    float only[2];
    MathPrincipal2DValues(t, 0, only, nullptr);
    EXPECT_EQ(only[0], v[0]);
    EXPECT_EQ(only[1], v[1]);
  }
}

using prtC = std::complex<double>;

// H z - l z for the Hermitian matrix of a complex tensor.
double prtHermitianResidual(const float* t, int n, const DrComplex* z, float l) {
  const int idx3[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
  const int idx2[2][2] = {{0, 3}, {3, 1}};
  double r = 0;
  for (int i = 0; i < n; ++i) {
    prtC s = -double(l) * prtC(z[i].re, z[i].im);
    for (int j = 0; j < n; ++j) {
      const int k = n == 3 ? idx3[i][j] : idx2[i][j];
      prtC h(t[2 * k], i == j ? 0.0 : t[2 * k + 1]);
      if (i > j) h = std::conj(h);
      s += h * prtC(z[j].re, z[j].im);
    }
    r += std::norm(s);
  }
  return std::sqrt(r);
}

TEST(MathPrincipal3DComplex, HermitianTensors) {
  // H = [[2, i, 0], [-i, 2, 0], [0, 0, 5]]: 5, 3, 1 with (0,0,1), (1,-i,0)/sqrt2, (1,i,0)/sqrt2.
  const float known[12] = {2, 0.5f, 2, -7, 5, 0, 0, 1, 0, 0, 0, 0};
  // A general Hermitian tensor: the values sum to the trace and multiply to det H.
  const float general[12] = {10, 0, -4, 0, 3, 0, 2, 1.5f, -1, 2, 0.5f, -3};
  for (const float* t : {known, general}) {
    DrComplex v[3], d[9];
    MathPrincipal3DComplex(t, v, d);
    EXPECT_GE(v[0].re, v[1].re);
    EXPECT_GE(v[1].re, v[2].re);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(v[k].im, 0.0f);
      double norm = 0;
      for (int c = 0; c < 3; ++c) norm += std::norm(prtC(d[3 * k + c].re, d[3 * k + c].im));
      EXPECT_NEAR(norm, 1.0, 1e-6);
      EXPECT_LT(prtHermitianResidual(t, 3, d + 3 * k, v[k].re), 1e-5 * 20);
    }
    const prtC h[3][3] = {{prtC(t[0], 0), prtC(t[6], t[7]), prtC(t[10], t[11])},
                          {prtC(t[6], -t[7]), prtC(t[2], 0), prtC(t[8], t[9])},
                          {prtC(t[10], -t[11]), prtC(t[8], -t[9]), prtC(t[4], 0)}};
    const prtC det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                     h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                     h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    EXPECT_NEAR(double(v[0].re) + v[1].re + v[2].re, double(t[0]) + t[2] + t[4], 1e-4);
    EXPECT_NEAR(double(v[0].re) * v[1].re * v[2].re, det.real(), 1e-3 * std::abs(det));
  }
  DrComplex v[3];
  MathPrincipal3DComplex(known, v, nullptr);
  EXPECT_NEAR(v[0].re, 5, 1e-6);
  EXPECT_NEAR(v[1].re, 3, 1e-6);
  EXPECT_NEAR(v[2].re, 1, 1e-6);
  float re[3], im[3] = {9, 9, 9};
  MathPrincipal3DValues(known, 1, re, im);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(re[k], v[k].re);
    EXPECT_EQ(im[k], 0.0f);
  }
}

TEST(MathPrincipal2DComplex, HermitianInPlaneTensor) {
  // H = [[1, 2i], [-2i, 1]]: 3 and -1.
  const float t[12] = {1, 0, 1, 0, 42, 42, 0, 2, 0, 0, 0, 0};
  DrComplex v[2], d[6];
  MathPrincipal2DComplex(t, v, d);
  EXPECT_NEAR(v[0].re, 3, 1e-6);
  EXPECT_NEAR(v[1].re, -1, 1e-6);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(v[k].im, 0.0f);
    EXPECT_EQ(d[3 * k + 2].re, 0.0f);
    EXPECT_EQ(d[3 * k + 2].im, 0.0f);
    EXPECT_LT(prtHermitianResidual(t, 2, d + 3 * k, v[k].re), 1e-5);
  }
  float re[2], im[2];
  MathPrincipal2DValues(t, 1, re, im);
  EXPECT_NEAR(re[0], 3, 1e-6);
  EXPECT_NEAR(re[1], -1, 1e-6);
  EXPECT_EQ(im[0], 0.0f);
}

}  // namespace
