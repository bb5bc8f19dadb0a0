/*
 * Converts cubic curves, bicubic patches and tricubic solids between algebraic, Hermite, Bezier
 * and four-point form. Each conversion is a 4 by 4 matrix, made once by multiplying a to-algebraic
 * matrix by a from-algebraic one. The three converters look up the matrix by case number and apply
 * it along one, two or three directions, computing in double and rounding to float on output.
 */
#include "geom/math/cubicform.h"

namespace {

// Integer matrices of the conversions through the algebraic form, each with
// its divisor: from a form to algebraic, and from algebraic to a form.
struct CubicFormScaled {
  // Each entry of m is divided by this, which lets fractions be held as integers: -9 over 2 stands
  // for -4.5.
  int divisor;
  int m[4][4];
};

// Forms: 0 algebraic, 1 Hermite, 2 Bezier, 3 four-point.
const CubicFormScaled kCubicFormToAlgebraic[4] = {
    {1, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    {1, {{2, -3, 0, 1}, {-2, 3, 0, 0}, {1, -2, 1, 0}, {1, -1, 0, 0}}},
    {1, {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}}},
    {2, {{-9, 18, -11, 2}, {27, -45, 18, 0}, {-27, 36, -9, 0}, {9, -9, 2, 0}}},
};

// Row k belongs to the power t^3, t^2, t or 1, and the columns to the target's coefficients. In
// the four-point form t^3 gives 0, 1, 8, 27 over 27, its values at 0, 1/3, 2/3 and 1.
const CubicFormScaled kCubicFormFromAlgebraic[4] = {
    {1, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    {1, {{0, 1, 0, 3}, {0, 1, 0, 2}, {0, 1, 1, 1}, {1, 1, 0, 0}}},
    {3, {{0, 0, 0, 3}, {0, 0, 1, 3}, {0, 1, 2, 3}, {3, 3, 3, 3}}},
    {27, {{0, 1, 8, 27}, {0, 3, 12, 27}, {0, 9, 18, 27}, {27, 27, 27, 27}}},
};

// (from, to) form of each case 1 to 12.
const int kCubicFormCases[12][2] = {{1, 0}, {0, 1}, {2, 0}, {0, 2}, {3, 0}, {0, 3},
                                    {3, 1}, {1, 3}, {3, 2}, {2, 3}, {1, 2}, {2, 1}};

struct CubicFormTables {
  // Entry [c][m][j] is the weight of input coefficient m in output coefficient j for case c + 1.
  double t[12][4][4];
  CubicFormTables() {
    for (int c = 0; c < 12; ++c) {
      const CubicFormScaled& a = kCubicFormToAlgebraic[kCubicFormCases[c][0]];
      const CubicFormScaled& b = kCubicFormFromAlgebraic[kCubicFormCases[c][1]];
      for (int m = 0; m < 4; ++m) {
        for (int j = 0; j < 4; ++j) {
          long long sum = 0;  // exact, so one division gives the nearest double
          // Hermite to Bezier, m = 2 and j = 1: (1, -2, 1, 0) times (0, 0, 1, 3) sums to 1, and
          // over 1 * 3 gives the familiar third of the start tangent.
          for (int k = 0; k < 4; ++k) sum += static_cast<long long>(a.m[m][k]) * b.m[k][j];
          t[c][m][j] = static_cast<double>(sum) / (static_cast<double>(a.divisor) * b.divisor);
        }
      }
    }
  }
};

const CubicFormTables& cubicFormTables() {
  // Built on the first call and shared by later ones; the language guarantees a single
  // initialisation even with concurrent callers.
  static const CubicFormTables tables;
  return tables;
}

// The matrix of a case, or null (status -1 stored) for another case.
const double (*cubicFormMatrix(const int* kase, int* status))[4] {
  if (*kase < 1 || *kase > 12) {
    *status = FEM_CUBIC_STS_BAD_CASE;
    return nullptr;
  }
  *status = 0;
  return cubicFormTables().t[*kase - 1];
}

}  // namespace

// Indices m and j count from 0 and must lie in 0 to 3, as they are not checked; an unknown case
// yields 0.
double FemCubicFormEntry(int kase, int m, int j) {
  int status = 0;
  const double(*t)[4] = cubicFormMatrix(&kase, &status);
  return t ? t[m][j] : 0.0;
}

int FEM_SHAPE_BICUBIC_COEFFS(const float* input, const int* kase, const int* n, float* output, int* status) {
  const double(*t)[4] = cubicFormMatrix(kase, status);
  if (!t) return *status;
  for (int g = 0; g < *n; ++g) {
    // Input is read again for every output coefficient, so the two arrays must not overlap.
    const float* in = input + 4 * g;
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int m = 0; m < 4; ++m) sum += static_cast<double>(in[m]) * t[m][j];
      output[4 * g + j] = static_cast<float>(sum);
    }
  }
  return 0;
}

int FEM_SHAPE_CUBIC_COEFFS(const float* input, const int* kase, const int* n, float* output, int* status) {
  const double(*t)[4] = cubicFormMatrix(kase, status);
  if (!t) return *status;
  for (int g = 0; g < *n; ++g) {
    const float* x = input + 16 * g;
    // The patch becomes T' X T in two products. This one converts within each row of four and is
    // complete before any output of the group is written.
    double xt[4][4];  // X T
    for (int k = 0; k < 4; ++k) {
      for (int b = 0; b < 4; ++b) {
        double sum = 0.0;
        for (int m = 0; m < 4; ++m) sum += static_cast<double>(x[4 * k + m]) * t[m][b];
        xt[k][b] = sum;
      }
    }
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) {
        double sum = 0.0;
        // Indexing t as [k][a] applies the transpose, which converts across the rows.
        for (int k = 0; k < 4; ++k) sum += t[k][a] * xt[k][b];
        output[16 * g + 4 * a + b] = static_cast<float>(sum);
      }
    }
  }
  return 0;
}

int FEM_SHAPE_TENSOR_COEFFS(const float* input, const int* kase, const int* n, float* output, int* status) {
  const double(*t)[4] = cubicFormMatrix(kase, status);
  if (!t) return *status;
  for (int g = 0; g < *n; ++g) {
    // Coefficients are ordered with p slowest and r fastest, at 16p + 4q + r.
    const float* x = input + 64 * g;
    // One direction at a time: r, then q, then p.
    double s1[4][4][4], s2[4][4][4];
    // Three passes of 256 products each replace the 4096 that a direct sum over all 64 inputs per
    // output would take.
    for (int p = 0; p < 4; ++p)
      for (int q = 0; q < 4; ++q)
        for (int d = 0; d < 4; ++d) {
          double sum = 0.0;
          for (int r = 0; r < 4; ++r) sum += static_cast<double>(x[16 * p + 4 * q + r]) * t[r][d];
          s1[p][q][d] = sum;
        }
    for (int p = 0; p < 4; ++p)
      for (int b = 0; b < 4; ++b)
        for (int d = 0; d < 4; ++d) {
          double sum = 0.0;
          for (int q = 0; q < 4; ++q) sum += t[q][b] * s1[p][q][d];
          s2[p][b][d] = sum;
        }
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        for (int d = 0; d < 4; ++d) {
          double sum = 0.0;
          for (int p = 0; p < 4; ++p) sum += t[p][a] * s2[p][b][d];
          // Only this last pass rounds to float; the intermediate arrays stay in double so that
          // rounding does not build up between directions.
          output[64 * g + 16 * a + 4 * b + d] = static_cast<float>(sum);
        }
  }
  return 0;
}
