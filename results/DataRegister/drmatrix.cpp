/*
 * Multiplies matrices stored by rows or by columns, moves points into a local frame, and finds
 * element nodes and unit-square edges from parametric coordinates. The column-stored products swap
 * operands and dimensions and hand the work to the row-major routines of geom/math. The point
 * conversions build on the single-precision one: the points are shifted and rotated one by one,
 * then the whole array is converted in place to the coordinates of the frame type.
 */
#include "results/DataRegister/drmatrix.h"

#include "geom/math/mathvec.h"
#include "results/DataRegister/drsingle.h"

// Stored by columns, C = A B is, read by rows, C' = B' A'.
void MathMatMultColsF(const float* a, const float* b, float* c, int rows, int inner, int columns) {
  MathMatMultF(b, a, c, columns, inner, rows);
}

void MathMatMultColsD(const double* a, const double* b, double* c, int rows, int inner, int columns) {
  MathMatMultDUnrolled(b, a, c, columns, inner, rows);
}

void MathMatMultRowsF(const float* a, const float* b, float* c, int rows, int inner, int columns) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      // Products are summed in double and narrowed once at the end through DrSingle, so rounding
      // and the single-precision limits apply to the finished sum, not to each term.
      double sum = 0.0;
      for (int k = 0; k < inner; ++k)
        sum += double(a[static_cast<long>(i) * inner + k]) * b[static_cast<long>(k) * columns + j];
      c[static_cast<long>(i) * columns + j] = DrSingle(sum);
    }
}

void MathMatMultRowsD(const double* a, const double* b, double* c, int rows, int inner, int columns) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      double sum = 0.0;
      for (int k = 0; k < inner; ++k)
        sum += a[static_cast<long>(i) * inner + k] * b[static_cast<long>(k) * columns + j];
      c[static_cast<long>(i) * columns + j] = sum;
    }
}

void MathVecSubD(const int* n, const double* a, const double* b, double* c) {
  for (int i = 0; i < *n; ++i) c[i] = a[i] - b[i];
}

namespace {
// Points moved to the frame's origin and turned into its axes.
void mathPointsIntoFrame(float* points, const float* origin, const float* matrix, int count) {
  const int three = 3, one = 1;
  for (int i = 0; i < count; ++i) {
    float* p = points + 3 * static_cast<long>(i);
    // The difference needs its own buffer: the product uses all three components for each output,
    // so reading from p while writing to p would mix old and new values.
    float shifted[3];
    MathVecSub(&three, p, origin, shifted);
    MathMatMultColsF(matrix, shifted, p, three, three, one);
  }
}
}  // namespace

void MathGlobalToLocalPoints(float* points, const float* origin, const float* matrix, const int* type,
                             const int* count) {
  mathPointsIntoFrame(points, origin, matrix, *count);
  // Must follow the rotation, because it converts the rectangular coordinates of the local frame.
  MathCoordConvert(points, type, count);
}

void MathGlobalToLocalPointsRad(float* points, const float* origin, const float* matrix, const int* type,
                                const int* count) {
  mathPointsIntoFrame(points, origin, matrix, *count);
  MathRectToCurvilinear(points, type, count);
}

void MathGlobalToLocalPointsRadP(float* points, const float* origin, const float* matrix, int type, int count) {
  MathGlobalToLocalPointsRad(points, origin, matrix, &type, &count);
}

namespace {

// Node numbers by position index (0-based here): 1D [order][i1], 2D
// [i2][i1], 3D [i3][i2][i1].
const int drNodes1[3][4] = {{1, 2}, {1, 3, 2}, {1, 3, 4, 2}};
// The last coordinate picks the outermost index: (u, v) = (0, 1) gives index {0, 1}, so
// drNodes2Order2[1][0] = 4, while (1, 0) gives node 2.
const int drNodes2Order2[2][2] = {{1, 2}, {4, 3}};
const int drNodes2Order3[3][3] = {{1, 5, 2}, {8, 9, 6}, {4, 7, 3}};
const int drNodes2Order4[4][4] = {{1, 5, 6, 2}, {12, 13, 14, 7}, {11, 16, 15, 8}, {4, 10, 9, 3}};
const int drNodes3Order2[2][2][2] = {{{1, 2}, {4, 3}}, {{5, 6}, {8, 7}}};
const int drNodes3Order3[3][3][3] = {{{1, 9, 2}, {12, 22, 10}, {4, 11, 3}},
                                     {{13, 26, 14}, {24, 21, 25}, {16, 27, 15}},
                                     {{5, 17, 6}, {20, 23, 18}, {8, 19, 7}}};

}  // namespace

int MathParamNodeLookup(const float* coordinates, int* node, const int* dimension, const int* order) {
  static const float positions[3][4] = {{0.0f, 1.0f}, {0.0f, 0.5f, 1.0f}, {0.0f, 0.33f, 0.67f, 1.0f}};
  const int d = *dimension, n = *order;
  if (d < 1 || d > 3 || n < 2 || n > 4 || (d == 3 && n > 3)) return 1;
  const int digits = 2;
  int index[3] = {0, 0, 0};
  for (int k = 0; k < d; ++k) {
    int found = -1;
    // Row n - 2 holds the n positions of that order; with n = 3 the coordinate 0.5 stops at i = 1.
    for (int i = 0; i < n && found < 0; ++i)
      if (MathRealEqualDigits(&coordinates[k], &positions[n - 2][i], &digits)) found = i;
    if (found < 0) return 1;
    index[k] = found;
  }
  if (d == 1) {
    *node = drNodes1[n - 2][index[0]];
  } else if (d == 2) {
    *node = n == 2   ? drNodes2Order2[index[1]][index[0]]
            : n == 3 ? drNodes2Order3[index[1]][index[0]]
                     : drNodes2Order4[index[1]][index[0]];
  } else {
    *node = n == 2 ? drNodes3Order2[index[2]][index[1]][index[0]] : drNodes3Order3[index[2]][index[1]][index[0]];
  }
  return 0;
}

int MathParamEdgeClassify(const int* n, const float* points, const int* leading, int* edge, int* direction,
                          float* orientation) {
  auto set = [&](int e, int dir, float sign) {
    *edge = e;
    *direction = dir;
    *orientation = sign;
    return 0;
  };
  const long ld = *leading;
  // A single point is compared exactly, u before v, so a corner goes to a u edge: (0, 0) gives
  // edge 4 and (1, 1) edge 2. A point inside the square gives edge 0.
  if (*n == 1) {
    const float u = points[0], v = points[1];
    if (u == 0.0f) return set(4, 2, -1.0f);
    if (u == 1.0f) return set(2, 2, 1.0f);
    if (v == 0.0f) return set(1, 1, 1.0f);
    if (v == 1.0f) return set(3, 1, -1.0f);
    return set(0, 1, 1.0f);
  }
  // The first value repeated in each coordinate.
  bool repeated[2] = {false, false};
  float value[2] = {0.0f, 0.0f};
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < *n && !repeated[c]; ++i)
      for (int j = i + 1; j < *n; ++j)
        if (points[i * ld + c] == points[j * ld + c]) {
          repeated[c] = true;
          value[c] = points[i * ld + c];
          break;
        }
  // Three corners such as (0, 0), (1, 0), (1, 1) repeat both u = 1 and v = 0, so no single edge is
  // chosen.
  if (repeated[0] && repeated[1]) return set(0, 1, 1.0f);
  // Points (0, 0) and (0.5, 0) share v = 0: edge 1, direction u, orientation +1.
  if (repeated[1]) return value[1] == 0.0f ? set(1, 1, 1.0f) : set(3, 1, -1.0f);
  if (repeated[0]) return value[0] == 0.0f ? set(4, 2, -1.0f) : set(2, 2, 1.0f);
  return set(2, 2, 1.0f);
}
