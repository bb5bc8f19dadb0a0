/*
 * Does small-vector and row-major matrix arithmetic, forming sums of float products in long double
 * and rounding them once at the end. Transposes, identities and products live in private templates
 * shared by float and double; the functions taking values instantiate them, and the upper-case
 * by-reference entries unwrap their arguments and pass on. Curvilinear conversion has one private
 * routine that is given the angle unit, and the conversion of global points to a local frame
 * chains shift, matrix product and that routine. Nothing is kept between calls.
 */
#include "geom/math/mathvec.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// MathVecNormalize uses it twice: relative to the largest component when cleaning, and as the
// absolute length at or below which a vector is refused.
constexpr float kTiny = 1.1754944e-38f;  // 2 to the power -126
// Radians per degree; dividing an angle in radians by it gives degrees.
constexpr double kDegree = 0.017453292;

using Wide = long double;

}  // namespace

// The squares are summed in long double, so a component of 1e30, whose square does not fit a
// float, still gives a correct length.
float MathVecLength(const float v[3]) {
  const Wide s = Wide(v[0]) * v[0] + Wide(v[1]) * v[1] + Wide(v[2]) * v[2];
  return static_cast<float>(std::sqrt(s));
}

float MathVecDot(const float a[3], const float b[3]) {
  return static_cast<float>(Wide(a[0]) * b[0] + Wide(a[1]) * b[1] + Wide(a[2]) * b[2]);
}

// Vectors are packed as consecutive triples. Each result is completed in locals before it is
// stored, so out may be the same array as a or b.
void MathVecCrossN(const float* a, const float* b, float* out, int n) {
  for (int i = 0; i < n; ++i, a += 3, b += 3, out += 3) {
    const float x = static_cast<float>(Wide(a[1]) * b[2] - Wide(a[2]) * b[1]);
    const float y = static_cast<float>(Wide(a[2]) * b[0] - Wide(a[0]) * b[2]);
    const float z = static_cast<float>(Wide(a[0]) * b[1] - Wide(a[1]) * b[0]);
    out[0] = x, out[1] = y, out[2] = z;
  }
}

// Any n other than 1 prints a message and leaves out unwritten; there is no status to tell the
// caller.
void MathVecCross(const float a[3], const float b[3], float out[3], int n) {
  if (n != 1) {
    std::printf("Illegal use of MathVecCross... use MathVecCrossN instead....\n");
    return;
  }
  MathVecCrossN(a, b, out, 1);
}

void MathVecAdd(const float* a, const float* b, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

void MathVecSubN(const float* a, const float* b, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = a[i] - b[i];
}

void MathVecScale(float factor, int n, float* values) {
  for (int i = 0; i < n; ++i) values[i] *= factor;
}

// For (3, 4, 0) the largest magnitude is 4, the scaled vector (0.75, 1, 0) has length 1.25, and 4
// times that gives 5, so v becomes (0.6, 0.8, 0).
int MathVecNormalize(float v[3]) {
  const float largest = std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
  // Done ahead of both length tests, so a vector that is refused has been cleaned too.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i]) < largest * kTiny) v[i] = 0.0f;
  // Scaled by the largest magnitude so that squares neither overflow nor vanish.
  if (largest == 0.0f) return MATH_VECTOR_TOO_SHORT;
  // Must come after the zero test, as it divides by the largest magnitude.
  const Wide sx = Wide(v[0]) / largest, sy = Wide(v[1]) / largest, sz = Wide(v[2]) / largest;
  const Wide length = largest * std::sqrt(sx * sx + sy * sy + sz * sz);
  if (length <= kTiny) return MATH_VECTOR_TOO_SHORT;
  for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(v[i] / length);
  return 0;
}

// The matrix is stored by rows, so column j is read with a stride of `columns`. Without rows every
// mean is 0 and no division takes place.
void MathMatColumnMean(const float* matrix, int rows, int columns, float* out) {
  for (int j = 0; j < columns; ++j) {
    Wide sum = 0;
    for (int i = 0; i < rows; ++i) sum += matrix[static_cast<long>(i) * columns + j];
    out[j] = rows > 0 ? static_cast<float>(sum / rows) : 0.0f;
  }
}

float MathPointDistance(const float p[3], const float q[3]) {
  const Wide dx = Wide(p[0]) - q[0], dy = Wide(p[1]) - q[1], dz = Wide(p[2]) - q[2];
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Once the normal has unit length, its dot product with the offset from the plane point is the
// signed distance. The caller's normal stays normalised, and *distance is not written when the
// status is nonzero.
int MathPointPlaneDistance(const float point[3], const float planePoint[3], float normal[3], float* distance) {
  const int status = MathVecNormalize(normal);
  if (status) return status;
  const Wide d = (Wide(point[0]) - planePoint[0]) * normal[0] + (Wide(point[1]) - planePoint[1]) * normal[1] +
                 (Wide(point[2]) - planePoint[2]) * normal[2];
  *distance = static_cast<float>(std::fabs(d));
  return 0;
}

// The plane's normal is the cross product of the edges p1p2 and p1p3. It is not normalised; its
// length is divided out of the dot product instead.
void MathPointPlane3Distance(const float p1[3], const float p2[3], const float p3[3], const float point[3],
                             float* distance) {
  const Wide u[3] = {Wide(p2[0]) - p1[0], Wide(p2[1]) - p1[1], Wide(p2[2]) - p1[2]};
  const Wide v[3] = {Wide(p3[0]) - p1[0], Wide(p3[1]) - p1[1], Wide(p3[2]) - p1[2]};
  const Wide n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const Wide length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Collinear or repeated points give a zero normal, which would make the division below 0 / 0.
  if (length == 0) {
    *distance = 0.0f;
    return;
  }
  const Wide d =
      (n[0] * (Wide(point[0]) - p1[0]) + n[1] * (Wide(point[1]) - p1[1]) + n[2] * (Wide(point[2]) - p1[2])) / length;
  *distance = static_cast<float>(std::fabs(d));
}

// The comparison is strict, so a tolerance of 0 gives flag 0 even for identical points. The answer
// is in *flag; the return value is 0 either way.
int MathPointsCoincide(const float p[3], const float q[3], float tolerance, int* flag) {
  *flag = MathPointDistance(p, q) < tolerance ? 1 : 0;
  return 0;
}

// Only the sign of the dot product counts, so the normal need not have unit length. A point
// exactly on the plane gives 0.
int MathPointAbovePlane(const float point[3], const float planePoint[3], const float normal[3]) {
  const Wide d = (Wide(point[0]) - planePoint[0]) * normal[0] + (Wide(point[1]) - planePoint[1]) * normal[1] +
                 (Wide(point[2]) - planePoint[2]) * normal[2];
  return d > 0 ? 1 : 0;
}

namespace {

// Entry (i, j) of a goes to (j, i) of b, whose rows are `rows` long. The arrays must not overlap,
// since b is written while a is still being read.
template <class T>
void transpose(const T* a, T* b, int rows, int columns) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) b[static_cast<long>(j) * rows + i] = a[static_cast<long>(i) * columns + j];
}

// Visits only the entries above the diagonal, so each pair is exchanged once; a second exchange
// would undo the first.
template <class T>
void transposeSquare(T* a, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) std::swap(a[static_cast<long>(i) * n + j], a[static_cast<long>(j) * n + i]);
}

template <class T>
void identity(T* a, int n) {
  for (long i = 0; i < static_cast<long>(n) * n; ++i) a[i] = T(0);
  for (int i = 0; i < n; ++i) a[static_cast<long>(i) * n + i] = T(1);
}

// Computes c (l by n) from a (l by m) and b (m by n), with sums held in Acc and narrowed to T once
// per element. c must be separate from a and b, whose elements are read again for later results.
template <class T, class Acc>
void multiply(const T* a, const T* b, T* c, int l, int m, int n) {
  for (int i = 0; i < l; ++i)
    for (int j = 0; j < n; ++j) {
      Acc sum = 0;
      for (int k = 0; k < m; ++k) sum += Acc(a[static_cast<long>(i) * m + k]) * b[static_cast<long>(k) * n + j];
      c[static_cast<long>(i) * n + j] = static_cast<T>(sum);
    }
}

}  // namespace

void MathMatTransposeF(const float* a, float* b, int rows, int columns) { transpose(a, b, rows, columns); }
void MathMatTransposeD(const double* a, double* b, int rows, int columns) { transpose(a, b, rows, columns); }
void MathMatTransposeSqF(float* a, int n) { transposeSquare(a, n); }
void MathMatTransposeSqD(double* a, int n) { transposeSquare(a, n); }
void MathMatIdentity(float* a, int n) { identity(a, n); }
void MathMatIdentityD(double* a, int n) { identity(a, n); }
// Sums run in long double here, but in plain double in the double-precision counterpart.
void MathMatMultF(const float* a, const float* b, float* c, int l, int m, int n) {
  multiply<float, Wide>(a, b, c, l, m, n);
}
void MathMatMultDUnrolled(const double* a, const double* b, double* c, int l, int m, int n) {
  multiply<double, double>(a, b, c, l, m, n);
}
void MathMatAddF(const float* a, const float* b, float* c, int rows, int columns) {
  for (long i = 0; i < static_cast<long>(rows) * columns; ++i) c[i] = a[i] + b[i];
}

void MathVecSub(const int* n, const float* a, const float* b, float* c) { MathVecSubN(a, b, c, *n); }

namespace {

// Rectangular points in place to the frame type's coordinates, the angles
// divided by `unit` (1 for radians, kDegree for degrees).
void mathCurvilinear(float* points, const int* type, const int* n, double unit) {
  // Type 3 is spherical; every type other than 1 and 3 is handled as cylindrical.
  if (*type == 1 || *n < 1) return;
  for (int i = 0; i < *n; ++i) {
    float* p = points + 3 * static_cast<long>(i);
    // All three coordinates are read first because the results overwrite them.
    const double x = p[0], y = p[1], z = p[2];
    if (*type == 3) {
      const double rxy = std::sqrt(x * x + y * y);
      const double r = std::sqrt(rxy * rxy + z * z);
      // Theta is measured from the z axis and phi from x towards y: (0, 1, 0) gives r = 1 and, in
      // degrees, theta = phi = 90. Within 1e-6 of the origin or of the z axis the angle concerned
      // is set to 0, its direction being ill-defined there.
      const double theta = r < 1e-6 ? 0.0 : std::atan2(rxy, z) / unit;
      const double phi = rxy < 1e-6 ? 0.0 : std::atan2(y, x) / unit;
      p[0] = static_cast<float>(r), p[1] = static_cast<float>(theta), p[2] = static_cast<float>(phi);
    } else {
      // In degrees, (0, 2, 5) becomes (2, 90, 5); p[2] already holds z and is not touched.
      const double r = std::sqrt(x * x + y * y);
      const double theta = r < 1e-6 ? 0.0 : std::atan2(y, x) / unit;
      p[0] = static_cast<float>(r), p[1] = static_cast<float>(theta);
    }
  }
}

}  // namespace

int MathCoordConvert(float* points, const int* type, const int* n) {
  mathCurvilinear(points, type, n, kDegree);
  return 0;
}

void MathRectToCurvilinear(float* points, const int* type, const int* n) { mathCurvilinear(points, type, n, 1.0); }

// This entry and those down to MATH_MAT_ADD only dereference the sizes and forward, so the storage
// and overlap rules of the value forms apply to them. The 0 they return carries no information.
int MATH_MAT_TRANSPOSE(const float* a, float* b, const int* rows, const int* columns) {
  MathMatTransposeF(a, b, *rows, *columns);
  return 0;
}
int MATH_MAT_TRANSPOSE_DBL(const double* a, double* b, const int* rows, const int* columns) {
  MathMatTransposeD(a, b, *rows, *columns);
  return 0;
}
int MATH_MAT_TRANSPOSE_SQ(float* a, const int* n) {
  MathMatTransposeSqF(a, *n);
  return 0;
}
int MATH_MAT_TRANSPOSE_SQ_DBL(double* a, const int* n) {
  MathMatTransposeSqD(a, *n);
  return 0;
}
int MATH_MAT_IDENTITY(float* a, const int* n) {
  MathMatIdentity(a, *n);
  return 0;
}
int MATH_MAT_IDENTITY_DBL(double* a, const int* n) {
  MathMatIdentityD(a, *n);
  return 0;
}
int MATH_MAT_MULT(const float* a, const float* b, float* c, const int* l, const int* m, const int* n) {
  MathMatMultF(a, b, c, *l, *m, *n);
  return 0;
}
int MATH_MAT_MULT_DBL(const double* a, const double* b, double* c, const int* l, const int* m, const int* n) {
  MathMatMultDUnrolled(a, b, c, *l, *m, *n);
  return 0;
}
int MATH_MAT_ADD(const float* a, const float* b, float* c, const int* rows, const int* columns) {
  MathMatAddF(a, b, c, *rows, *columns);
  return 0;
}

// With origin (1, 0, 0), an identity matrix and type 2, the point (1, 2, 5) is shifted to (0, 2,
// 5) and ends as (2, 90, 5).
int MATH_GLOBAL_TO_LOCAL_POINTS(float* points, const float* origin, const float* matrix, const int* type,
                                const int* n) {
  const int three = 3, one = 1;
  for (int i = 0; i < *n; ++i) {
    float* p = points + 3 * static_cast<long>(i);
    // The product cannot be formed in place, so both intermediate points have their own storage.
    float shifted[3], local[3];
    MathVecSub(&three, p, origin, shifted);
    MathMatMultF(matrix, shifted, local, three, three, one);
    p[0] = local[0], p[1] = local[1], p[2] = local[2];
  }
  // The frames of the model interface and the loads give their angles in
  // degrees.
  MathCoordConvert(points, type, n);
  return 0;
}

int MathRealEqualDigits(const float* a, const float* b, const int* digits) {
  // Also settles two zeros, whose logarithm would otherwise be taken below.
  if (*a == *b) return 1;
  const double big = std::fmax(std::fabs(*a), std::fabs(*b));
  const double small = std::fmin(std::fabs(*a), std::fabs(*b));
  // Against a zero there is no relative difference, so the other value's own size decides: with 3
  // digits, 0.0005 counts as equal to 0 and 0.01 does not.
  if (small == 0.0) return std::log10(big) + *digits <= 0 ? 1 : 0;
  if ((*a < 0) != (*b < 0)) return 0;
  // Tests whether the difference relative to the larger magnitude is at most 10 to the power
  // -digits. 100 and 100.05 differ by about 0.0005 of their size, so they agree to 3 digits but
  // not to 4.
  return std::log10(big - small) - std::log10(big) + *digits <= 0 ? 1 : 0;
}

namespace {

// Components below tol times the largest magnitude, and those that are not
// numbers, become +0; the threshold is rounded to T.
template <class T>
void mathVecZeroSmall(int n, T tol, T* v) {
  if (n <= 0) return;
  T big = 0;
  // A NaN fails this comparison, so it cannot become the reference magnitude.
  for (int i = 0; i < n; ++i)
    if (std::fabs(v[i]) > big) big = std::fabs(v[i]);
  // With tol 0.001 and (1000, 0.5, -2) the threshold is 1, so 0.5 becomes 0 and -2 stays.
  const T threshold = static_cast<T>(tol * big);
  for (int i = 0; i < n; ++i)
    if (std::isnan(v[i]) || std::fabs(v[i]) < threshold) v[i] = T(0);
}

// Cleans, then divides by the length taken in double (or wider) precision.
template <class T, class W>
int mathVecCleanUnit(T tol, T* v) {
  // Cleaning first keeps a NaN component out of the length.
  mathVecZeroSmall<T>(3, tol, v);
  const W sum = static_cast<W>(v[0]) * v[0] + static_cast<W>(v[1]) * v[1] + static_cast<W>(v[2]) * v[2];
  const T length = static_cast<T>(std::sqrt(sum));
  // A vector of zeros or of NaNs only has length 0 after cleaning and returns here, before the
  // division.
  if (!(length > T(0))) return 1;
  for (int i = 0; i < 3; ++i) v[i] = static_cast<T>(v[i] / length);
  return 0;
}

}  // namespace

void MATH_VEC_ZERO_SMALL(const int* n, const float* tol, float* v) { mathVecZeroSmall<float>(*n, *tol, v); }
void MATH_VEC_ZERO_SMALL_DBL(const int* n, const double* tol, double* v) { mathVecZeroSmall<double>(*n, *tol, v); }

int MATH_VEC_CLEAN_UNIT(const float* tol, float* v) { return mathVecCleanUnit<float, double>(*tol, v); }
int MATH_VEC_CLEAN_UNIT_DBL(const double* tol, double* v) { return mathVecCleanUnit<double, long double>(*tol, v); }
