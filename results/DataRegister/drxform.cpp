/*
 * Carries out frame changes on caller-owned arrays, with one template per operation that serves
 * both float and double. The small overloads at the top choose the library routine for the type,
 * and most exported functions only forward to a template. Inversion and the conversion to
 * curvilinear coordinates exist in float alone and are written out in place. The matrix builders
 * clear their result first, so it must not overlap an input. The last function turns an element
 * list into a message.
 */
#include "results/DataRegister/drxform.h"

#include <algorithm>

#include "geom/math/mathvec.h"
#include "results/DataRegister/drmatrix.h"
#include "results/util/resarith.h"
#include "results/util/resmatrix.h"
#include "utilities/blt/refstring.h"

namespace {

void xfMult(const float* a, const float* b, float* c, int r, int k, int n) { MathMatMultColsF(a, b, c, r, k, n); }
void xfMult(const double* a, const double* b, double* c, int r, int k, int n) { MathMatMultColsD(a, b, c, r, k, n); }
void xfToRect(float* p, const int* type, const int* count) { MathCurvilinearToRect(p, type, count); }
void xfToRect(double* p, const int* type, const int* count) { MathCurvilinearToRectD(p, type, count); }
void xfAdd(const int* n, const float* a, const float* b, float* c) { MathVecAdd(n, a, b, c); }
void xfAdd(const int* n, const double* a, const double* b, double* c) { MathVecAddD(n, a, b, c); }
void xfTransposeSq(float* a) {
  const int three = 3;
  MATH_MAT_TRANSPOSE_SQ(a, &three);
}
void xfTransposeSq(double* a) {
  const int three = 3;
  MATH_MAT_TRANSPOSE_SQ_DBL(a, &three);
}
void xfMatMult(const float* a, const float* b, float* c, const int* n, const int* m, const int* k) {
  MathMatMult(a, b, c, n, m, k);
}
void xfMatMult(const double* a, const double* b, double* c, const int* n, const int* m, const int* k) {
  MathMatMultD(a, b, c, n, m, k);
}

template <class T>
void xfPoints(T* points, const T* origin, const T* rotation, const int* type, const int* count) {
  if (*count <= 0) return;
  // Rotation and origin apply to rectangular coordinates only, so the whole list is converted
  // before the loop.
  xfToRect(points, type, count);
  const int three = 3;
  for (int i = 0; i < *count; ++i) {
    T* p = points + 3 * static_cast<long>(i);
    // The product is written back over p, so it has to read from a copy; otherwise later
    // components would use values already replaced.
    const T copy[3] = {p[0], p[1], p[2]};
    xfMult(rotation, copy, p, 3, 3, 1);
    if (origin) xfAdd(&three, p, origin, p);
  }
}

template <class T>
void xfFrameToFrame(const T* originA, const T* rotationA, const T* originB, T* rotationB, T* result) {
  std::fill(result, result + 16, T(0));
  result[15] = T(1);
  // This changes the caller's array, so a second call with the same array would turn it back and
  // give another matrix. Rotation A must be a different array, or it would be transposed too.
  xfTransposeSq(rotationB);
  T m[9];
  xfMult(rotationA, rotationB, m, 3, 3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) result[4 * r + c] = m[3 * r + c];
  const T minusA[3] = {-originA[0], -originA[1], -originA[2]};
  T t[3];
  xfMult(minusA, m, t, 1, 3, 3);
  // The translation goes into words 3, 7 and 11, as suits row vectors, whereas the other builders
  // use words 12 to 14. With identity rotations, origin A (1, 0, 0) and origin B (0, 2, 0) it is
  // (-1, 2, 0), which carries origin A onto origin B.
  for (int k = 0; k < 3; ++k) result[4 * k + 3] = t[k] + originB[k];
}

template <class T>
void xfGlobalToFrame(const T* origin, const T* rotation, T* result) {
  std::fill(result, result + 16, T(0));
  result[15] = T(1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) result[4 * c + r] = rotation[3 * r + c];
  const int three = 3, one = 1;
  T t[3];
  // Unlike xfMult, this product takes the column-stored rotation as its transpose. With frame axes
  // (0, 1, 0), (-1, 0, 0), (0, 0, 1) and origin (1, 2, 3), t is (2, -1, 3) and words 12 to 14
  // become -2, 1, -3.
  xfMatMult(rotation, origin, t, &three, &three, &one);
  for (int k = 0; k < 3; ++k) result[12 + k] = -t[k];
}

template <class T>
void xfFrameToGlobal(const T* origin, const T* rotation, T* result) {
  std::fill(result, result + 16, T(0));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) result[4 * j + i] = rotation[3 * j + i];
  for (int k = 0; k < 3; ++k) result[12 + k] = origin[k];
  result[15] = T(1);
}

}  // namespace

void DR_XFORM_POINTS(float* points, const float* rotation, const int* type, const int* count) {
  // The type is spelled out because T cannot be deduced from a null origin.
  xfPoints<float>(points, nullptr, rotation, type, count);
}
void DR_XFORM_POINTS_D(double* points, const double* rotation, const int* type, const int* count) {
  xfPoints<double>(points, nullptr, rotation, type, count);
}
void DR_XFORM_POINTS_ORIGIN(float* points, const float* origin, const float* rotation, const int* type,
                            const int* count) {
  xfPoints<float>(points, origin, rotation, type, count);
}
void DR_XFORM_POINTS_ORIGIN_D(double* points, const double* origin, const double* rotation, const int* type,
                              const int* count) {
  xfPoints<double>(points, origin, rotation, type, count);
}

void DR_FRAME_TO_FRAME_MATRIX(const float* originA, const float* rotationA, const float* originB, float* rotationB,
                              float* result) {
  xfFrameToFrame(originA, rotationA, originB, rotationB, result);
}
void DR_FRAME_TO_FRAME_MATRIX_D(const double* originA, const double* rotationA, const double* originB,
                                double* rotationB, double* result) {
  xfFrameToFrame(originA, rotationA, originB, rotationB, result);
}

void DR_GLOBAL_TO_FRAME_MATRIX(const float* origin, const float* rotation, float* result) {
  xfGlobalToFrame(origin, rotation, result);
}
void DR_GLOBAL_TO_FRAME_MATRIX_D(const double* origin, const double* rotation, double* result) {
  xfGlobalToFrame(origin, rotation, result);
}

// Holds only for a rigid matrix: a scaled or sheared block is not inverted by its transpose.
void DR_INVERT_FRAME_MATRIX(const float* matrix, float* result) {
  std::fill(result, result + 16, 0.0f);
  result[15] = 1.0f;
  float block[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      result[4 * i + j] = matrix[i + 4 * j];
      // The block keeps the column order of the matrix, since MathMatMult itself supplies the
      // transpose, as in xfGlobalToFrame.
      block[i + 3 * j] = matrix[i + 4 * j];
    }
  const int three = 3, one = 1;
  float t[3];
  MathMatMult(block, matrix + 12, t, &three, &three, &one);
  for (int k = 0; k < 3; ++k) result[12 + k] = -t[k];
}

void DR_FRAME_TO_GLOBAL_MATRIX(const float* origin, const float* rotation, float* result) {
  xfFrameToGlobal(origin, rotation, result);
}
void DR_FRAME_TO_GLOBAL_MATRIX_D(const double* origin, const double* rotation, double* result) {
  xfFrameToGlobal(origin, rotation, result);
}

void DR_POINTS_TO_CURVILINEAR(float* points, const int* type, const float* origin, float* rotation, const int* count) {
  xfTransposeSq(rotation);
  MathGlobalToLocalPointsRad(points, origin, rotation, type, count);
  if (*type != 2 && *type != 3) return;
  // Word 0 of a point is never an angle. A cylindrical point has one angle, in word 1, and its
  // word 2 stays a length; a spherical point has angles in words 1 and 2. An angle of 1.5707964
  // becomes 90.
  const int angles = *type == 3 ? 2 : 1;
  for (int i = 0; i < *count; ++i)
    for (int a = 1; a <= angles; ++a) {
      float& angle = points[3 * static_cast<long>(i) + a];
      angle = static_cast<float>(angle * 180.0f / 3.1415927f);
    }
}

int DR_REPORT_ENTITY_MESSAGE(const int* count, const int* ids) {
  constexpr int kTextSize = 256;
  char text[kTextSize];
  const int entityClass = 11, size = kTextSize, report = 1;
  int status = 0;
  // The text is built even for an empty list, so a failure here ends the call before the
  // no-elements message.
  ResUtlGeometryText(&entityClass, count, ids, &size, text, &report, &status);
  if (status != 0) return status;
  const int type = 1, application = 1000000;
  const int code = *count > 1 ? 1000141 : *count == 1 ? 1000140 : 1000160;
  // With no elements the built text is passed over and a single blank is sent, with length 1.
  if (*count < 1)
    (void)MSG_TO_FORM(&code, &type, &application, nullptr, nullptr, " ", 1);
  else
    (void)MSG_TO_FORM(&code, &type, &application, nullptr, nullptr, text, kTextSize);
  return 0;
}
