// Grid fitting numerics.
#include "loadsbcs/femeval/LbcGridFit.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "fem/femgridpatch.h"
#include "loadsbcs/femeval/LbcEvalSupport.h"
#include "materials/util/comp/matnull.h"

namespace {

// Supplies the steps of a least-squares fit of tensor-product patches to gridded values, for two
// or three parameters. Null records are filled by linear interpolation, basis rows are evaluated
// at the points' parameters, and the products A^T A and A^T B form the normal equations. Corner
// coefficients are imposed after those products, which overwrite their outputs, and before the
// solver, which destroys both matrices. The error routines then measure the fit from the solved
// coefficients. The routines share no state; data passes between them through the caller's arrays.
constexpr float kGridFitTiny = 1.0e-6f;

// The records of one line of a grid: count records, stride reals apart.
struct GridFitLine {
  float* first;
  int count;
  std::ptrdiff_t stride;
  int d;
  float* at(int index) const { return first + (index - 1) * stride; }  // 1-based
  bool isNull(int index) const { return MatIsNullReal(at(index)[0]); }
};

// The neighbours of index along the line: index -/+ 1, or -/+ 2 when the
// nearer one is null.
void gridFitNeighbours(const GridFitLine& line, int index, int* lower, int* upper) {
  *lower = index - 1;
  // At index 2 with record 1 null, lower becomes 0, which marks a missing neighbour. The range
  // test ahead of isNull keeps records outside the line from being read.
  if (*lower >= 1 && line.isNull(*lower)) *lower = index - 2;
  *upper = index + 1;
  if (*upper <= line.count && line.isNull(*upper)) *upper = index + 2;
}

// The interpolation at index between its neighbours into out; false when a
// neighbour lies outside the line.
bool gridFitInterpolate(const GridFitLine& line, int index, float* out) {
  int lower = 0, upper = 0;
  gridFitNeighbours(line, index, &lower, &upper);
  if (lower < 1 || upper > line.count) return false;
  // The weight follows the actual distance between the neighbours. With index 3, lower 2 and upper
  // 5 (record 4 null), w is 1/3, so out gets 2/3 of record 2 and 1/3 of record 5.
  const float w = static_cast<float>(index - lower) / static_cast<float>(upper - lower);
  const float* lo = line.at(lower);
  const float* hi = line.at(upper);
  for (int c = 0; c < line.d; ++c) out[c] = (1.0f - w) * lo[c] + w * hi[c];
  return true;
}

bool gridFitAnyNull(const float* values, long long records, int d) {
  for (long long r = 0; r < records; ++r)
    if (MatIsNullReal(values[r * d])) return true;
  return false;
}

// Evaluates the one-dimensional basis per direction, at most four values each, and multiplies them
// with the first direction running fastest. Point p is row p, so neighbouring columns lie points
// reals apart. With four functions in the first direction, i = 1 and j = 2 go to column 9. Columns
// stop at basisCount even when the product of the counts is larger.
void gridFitBasisRows(const float* params, int points, int dims, const int* orders, int basisCount, float* basis) {
  float b[3][4];
  int n[3] = {1, 1, 1};
  for (int p = 0; p < points; ++p) {
    for (int k = 0; k < dims; ++k) n[k] = FemGridBasis(params[p * dims + k], orders[k], b[k]);
    int column = 0;
    for (int kw = 0; kw < (dims == 3 ? n[2] : 1); ++kw)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0] && column < basisCount; ++i, ++column)
          basis[p + static_cast<std::ptrdiff_t>(column) * points] = b[0][i] * b[1][j] * (dims == 3 ? b[2][kw] : 1.0f);
  }
}

void gridFitFixOne(const float* record, int coefficient, int basisCount, int d, float* normal, float* rhs) {
  const int k = coefficient;
  MATH_IMPOSE_VALUE(normal, rhs, &k, &basisCount, &d, record);
}

// Keeps the largest squared distance and takes the root once at the end; with no points the result
// is 0.
void gridFitError(const float* coefficients, const int* description, int points, int dims, const float* params,
                  const float* values, int d, float* largest) {
  double worst = 0.0;
  float patch[16];
  for (int p = 0; p < points; ++p) {
    if (dims == 2)
      FemGridPatchEval2(coefficients, description, params + 2 * p, patch);
    else
      FemGridPatchEval3(coefficients, description, params + 3 * p, patch);
    double sum = 0.0;
    for (int c = 0; c < d && c < 16; ++c) {
      const double e = static_cast<double>(patch[c]) - values[static_cast<std::ptrdiff_t>(p) * d + c];
      sum += e * e;
    }
    if (sum > worst) worst = sum;
  }
  *largest = static_cast<float>(std::sqrt(worst));
}

}  // namespace

// The order of the tests matters. Exact equality goes first so that big - small is above 0 when
// its logarithm is taken, and the zero case goes before the sign test so that 0 can match a small
// negative value.
int LBC_REAL_EQUAL(const float* a, const float* b, const int* digits, const float* zeroToleranceRecord) {
  const float x = *a, y = *b;
  if (x == y) return 1;
  const float tolerance = zeroToleranceRecord[0];
  if (std::fabs(x) <= tolerance && std::fabs(y) <= tolerance) return 1;
  const float big = std::fmax(std::fabs(x), std::fabs(y));
  const float small = std::fmin(std::fabs(x), std::fabs(y));
  if (small <= 0.0f) return std::log10(big) + static_cast<float>(*digits) <= 0.0f ? 1 : 0;
  if ((x < 0.0f) != (y < 0.0f)) return 0;
  // The difference relative to the larger magnitude must be at most 10^-digits. With 3 digits,
  // 1000 and 1000.5 give about -0.3 - 3 + 3 and are equal; 1000 and 1002 give about 0.3 - 3 + 3
  // and are not.
  return std::log10(big - small) - std::log10(big) + static_cast<float>(*digits) <= 0.0f ? 1 : 0;
}

// Works in place, so a record filled earlier serves as a neighbour for later ones. On an edge with
// 20 at record 2, 50 at record 5 and nulls between, record 3 becomes 30 from records 2 and 5, and
// record 4 then becomes 40 from records 3 and 5.
void LBC_GRID_FILL_NULLS(float* values, const int* nu, const int* nv, const int* d, int* failure) {
  *failure = 0;
  const int n1 = *nu, n2 = *nv, dd = *d;
  if (n1 <= 0 || n2 <= 0 || dd <= 0) return;
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(n1) * dd;
  auto record = [&](int i, int j) { return values + (j - 1) * row + static_cast<std::ptrdiff_t>(i - 1) * dd; };
  auto alongFirst = [&](int j) { return GridFitLine{record(1, j), n1, dd, dd}; };
  auto alongSecond = [&](int i) { return GridFitLine{record(i, 1), n2, row, dd}; };
  // The edges; the corners stay as they are.
  for (int j = 1; j <= n2; ++j) {
    for (int i = 1; i <= n1; ++i) {
      float* r = record(i, j);
      if (!MatIsNullReal(r[0])) continue;
      const bool cornerColumn = i == 1 || i == n1;
      const bool cornerRow = j == 1 || j == n2;
      if (cornerRow && !cornerColumn) {
        // Fails, for example, at i = 2 when the corner at i = 1 is null. Records filled before the
        // failure keep their new values.
        if (!gridFitInterpolate(alongFirst(j), i, r)) {
          *failure = 1;
          return;
        }
      } else if (cornerColumn && !cornerRow) {
        if (!gridFitInterpolate(alongSecond(i), j, r)) {
          *failure = 1;
          return;
        }
      }
    }
  }
  // The interior: the mean of the interpolations along both indexes.
  std::vector<float> a(static_cast<std::size_t>(dd)), b(static_cast<std::size_t>(dd));
  for (int j = 2; j < n2; ++j) {
    for (int i = 2; i < n1; ++i) {
      float* r = record(i, j);
      if (!MatIsNullReal(r[0])) continue;
      // A record lacking a neighbour along either index stays null, and this does not set
      // *failure.
      if (!gridFitInterpolate(alongSecond(i), j, a.data()) || !gridFitInterpolate(alongFirst(j), i, b.data())) continue;
      for (int c = 0; c < dd; ++c) r[c] = 0.5f * (a[static_cast<std::size_t>(c)] + b[static_cast<std::size_t>(c)]);
    }
  }
}

// Fills the six faces through the two-index routine and then the interior. The faces handled first
// settle the edges they share with later ones, so those edges enter the later calls already
// filled. Null grid corners stay null.
void LBC_GRID_FILL_NULLS3(float* values, const int* nu, const int* nv, const int* nw, const int* d, int* failure) {
  *failure = 0;
  const int n1 = *nu, n2 = *nv, n3 = *nw, dd = *d;
  if (n1 <= 0 || n2 <= 0 || n3 <= 0 || dd <= 0) return;
  if (!gridFitAnyNull(values, static_cast<long long>(n1) * n2 * n3, dd)) return;
  const std::ptrdiff_t s1 = dd, s2 = static_cast<std::ptrdiff_t>(n1) * dd, s3 = s2 * n2;
  auto record = [&](int i, int j, int k) { return values + (i - 1) * s1 + (j - 1) * s2 + (k - 1) * s3; };
  // First and last faces of the third index, in place.
  for (int k : {1, n3}) {
    LBC_GRID_FILL_NULLS(record(1, 1, k), &n1, &n2, &dd, failure);
    if (*failure) return;
  }
  // The faces of the second and then of the first index, through a copy.
  std::vector<float> face;
  // The two-index routine expects rows that follow one another without gaps. These faces are not
  // laid out that way in values, so they are packed into a buffer, filled and written back.
  auto fillFace = [&](int fixedAxis, int fixed) {
    const int a = fixedAxis == 2 ? n1 : n2;  // fastest index of the face
    const int b = n3;
    face.assign(static_cast<std::size_t>(a) * b * dd, 0.0f);
    for (int q = 1; q <= b; ++q)
      for (int p = 1; p <= a; ++p) {
        const float* src = fixedAxis == 2 ? record(p, fixed, q) : record(fixed, p, q);
        for (int c = 0; c < dd; ++c) face[(static_cast<std::size_t>(q - 1) * a + (p - 1)) * dd + c] = src[c];
      }
    LBC_GRID_FILL_NULLS(face.data(), &a, &b, &dd, failure);
    // Returning before the write-back leaves this face of values unchanged; faces done earlier
    // keep their filled records.
    if (*failure) return;
    for (int q = 1; q <= b; ++q)
      for (int p = 1; p <= a; ++p) {
        float* dst = fixedAxis == 2 ? record(p, fixed, q) : record(fixed, p, q);
        for (int c = 0; c < dd; ++c) dst[c] = face[(static_cast<std::size_t>(q - 1) * a + (p - 1)) * dd + c];
      }
  };
  for (int j : {1, n2}) {
    fillFace(2, j);
    if (*failure) return;
  }
  for (int i : {1, n1}) {
    fillFace(1, i);
    if (*failure) return;
  }
  // Interior records: the mean of the three interpolations.
  std::vector<float> t1(static_cast<std::size_t>(dd)), t2(t1), t3(t1);
  for (int k = 2; k < n3; ++k)
    for (int j = 2; j < n2; ++j)
      for (int i = 2; i < n1; ++i) {
        float* r = record(i, j, k);
        if (!MatIsNullReal(r[0])) continue;
        if (!gridFitInterpolate(GridFitLine{record(1, j, k), n1, s1, dd}, i, t1.data()) ||
            !gridFitInterpolate(GridFitLine{record(i, 1, k), n2, s2, dd}, j, t2.data()) ||
            !gridFitInterpolate(GridFitLine{record(i, j, 1), n3, s3, dd}, k, t3.data()))
          continue;
        for (int c = 0; c < dd; ++c) {
          const std::size_t cc = static_cast<std::size_t>(c);
          r[c] = (t1[cc] + t2[cc] + t3[cc]) / 3.0f;
        }
      }
}

void LBC_GRID_BASIS(const float* params, const int* points, const int* nbu, const int* nbv, const int* basisCount,
                    float* basis) {
  const int orders[3] = {*nbu, *nbv, 1};
  gridFitBasisRows(params, *points, 2, orders, *basisCount, basis);
}

void LBC_GRID_BASIS3(const float* params, const int* points, const int* nbu, const int* nbv, const int* nbw,
                     const int* basisCount, float* basis) {
  const int orders[3] = {*nbu, *nbv, *nbw};
  gridFitBasisRows(params, *points, 3, orders, *basisCount, basis);
}

// The weights come out in the same order as the columns of gridFitBasisRows. With two functions
// per direction, i = 1, j = 0, k = 1 goes to 1 + 0 + 4 = 5.
void MATH_TENSOR_WEIGHTS3(const float* u, const float* v, const float* w, const int* nbu, const int* nbv,
                          const int* nbw, float* weights) {
  float bu[4], bv[4], bw[4];
  const int nu = FemGridBasis(*u, *nbu, bu), nv = FemGridBasis(*v, *nbv, bv), nw = FemGridBasis(*w, *nbw, bw);
  for (int k = 0; k < nw; ++k)
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) weights[i + j * nu + k * nu * nv] = bu[i] * bv[j] * bw[k];
}

// Sums in double and rounds once per entry to limit the rounding error in the normal equations.
// Both triangles are written, so the solver can read the full matrix.
void MATH_MAT_ATA(const float* a, const int* m, const int* n, float* ata) {
  const int rows = *m, cols = *n;
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < cols; ++i) {
      double sum = 0.0;
      for (int r = 0; r < rows; ++r)
        sum += static_cast<double>(a[r + static_cast<std::ptrdiff_t>(i) * rows]) *
               a[r + static_cast<std::ptrdiff_t>(j) * rows];
      ata[i + static_cast<std::ptrdiff_t>(j) * cols] = static_cast<float>(sum);
    }
}

void MATH_MAT_ATB(const float* a, const float* b, const int* m, const int* n, const int* k, float* atb) {
  const int rows = *m, cols = *n, rhs = *k;
  for (int c = 0; c < rhs; ++c)
    for (int i = 0; i < cols; ++i) {
      double sum = 0.0;
      for (int r = 0; r < rows; ++r)
        sum += static_cast<double>(a[r + static_cast<std::ptrdiff_t>(i) * rows]) *
               b[r + static_cast<std::ptrdiff_t>(c) * rows];
      atb[i + static_cast<std::ptrdiff_t>(c) * cols] = static_cast<float>(sum);
    }
}

// Takes the first two functions of each direction as belonging to its two ends: with nbu = 4 the
// corners are coefficients 1, 2, 5 and 6. The corner records must hold real values, since the null
// filling leaves corners as they are.
void LBC_FIX_CORNERS(const float* values, const int* nu, const int* nv, const int* d, const int* nbu,
                     const int* basisCount, float* normal, float* rhs) {
  const int n1 = *nu, n2 = *nv, dd = *d, nb = *nbu, count = *basisCount;
  auto record = [&](int i, int j) { return values + ((j - 1) * static_cast<std::ptrdiff_t>(n1) + (i - 1)) * dd; };
  gridFitFixOne(record(1, 1), 1, count, dd, normal, rhs);
  gridFitFixOne(record(n1, 1), 2, count, dd, normal, rhs);
  gridFitFixOne(record(1, n2), nb + 1, count, dd, normal, rhs);
  gridFitFixOne(record(n1, n2), nb + 2, count, dd, normal, rhs);
}

void LBC_FIX_CORNERS3(const float* values, const int* nu, const int* nv, const int* nw, const int* d, const int* nbu,
                      const int* nbv, const int* basisCount, float* normal, float* rhs) {
  const int n1 = *nu, n2 = *nv, n3 = *nw, dd = *d, nb = *nbu, layer = *nbu * *nbv, count = *basisCount;
  auto record = [&](int i, int j, int k) {
    return values + (((k - 1) * static_cast<std::ptrdiff_t>(n2) + (j - 1)) * n1 + (i - 1)) * dd;
  };
  for (int kk = 0; kk < 2; ++kk) {
    const int k = kk == 0 ? 1 : n3;
    // The second pass moves on by one layer of nbu * nbv coefficients: with 4 by 4, its corners
    // are coefficients 17, 18, 21 and 22.
    const int offset = kk * layer;
    gridFitFixOne(record(1, 1, k), offset + 1, count, dd, normal, rhs);
    gridFitFixOne(record(n1, 1, k), offset + 2, count, dd, normal, rhs);
    gridFitFixOne(record(1, n2, k), offset + nb + 1, count, dd, normal, rhs);
    gridFitFixOne(record(n1, n2, k), offset + nb + 2, count, dd, normal, rhs);
  }
}

// Rows are not moved; permutation holds the pivot order as 1-based row numbers. For rows (0, 2)
// and (3, 3) with b = (4, 9), scaling gives (0, 1) and (1, 1) with b = (2, 3). The second row
// becomes the first pivot, and x is (1, 2).
void MATH_SOLVE_SCALED_PIVOT(float* a, float* x, float* b, const int* n, const int* m, int* permutation,
                             int* singular) {
  const int size = *n, rhs = *m;
  auto A = [&](int r, int c) -> float& { return a[r + static_cast<std::ptrdiff_t>(c) * size]; };
  auto B = [&](int r, int c) -> float& { return b[r + static_cast<std::ptrdiff_t>(c) * size]; };
  *singular = 1;
  for (int i = 0; i < size; ++i) {
    float s = 0.0f;
    for (int c = 0; c < size; ++c) s = std::fmax(s, std::fabs(A(i, c)));
    // *singular is already 1, so an early return reports it; a and b may be partly changed by
    // then.
    if (s < kGridFitTiny) return;
    for (int c = 0; c < size; ++c) A(i, c) /= s;
    for (int c = 0; c < rhs; ++c) B(i, c) /= s;
    permutation[i] = i + 1;
  }
  for (int k = 0; k + 1 < size; ++k) {
    int best = k;
    float largest = std::fabs(A(permutation[k] - 1, k));
    for (int p = k + 1; p < size; ++p) {
      const float v = std::fabs(A(permutation[p] - 1, k));
      if (v > largest) largest = v, best = p;
    }
    if (largest < kGridFitTiny) return;
    std::swap(permutation[k], permutation[best]);
    const int pivot = permutation[k] - 1;
    for (int p = k + 1; p < size; ++p) {
      const int r = permutation[p] - 1;
      const float factor = A(r, k) / A(pivot, k);
      for (int c = k; c < size; ++c) A(r, c) -= factor * A(pivot, c);
      for (int c = 0; c < rhs; ++c) B(r, c) -= factor * B(pivot, c);
    }
  }
  // The elimination loop stops one step short of the end, so the last pivot is tested here. An
  // empty system counts as not singular.
  if (size > 0 && std::fabs(A(permutation[size - 1] - 1, size - 1)) < kGridFitTiny) return;
  *singular = 0;
  for (int c = 0; c < rhs; ++c)
    for (int k = size - 1; k >= 0; --k) {
      const int r = permutation[k] - 1;
      double sum = B(r, c);
      for (int q = k + 1; q < size; ++q)
        sum -= static_cast<double>(A(r, q)) * x[q + static_cast<std::ptrdiff_t>(c) * size];
      x[k + static_cast<std::ptrdiff_t>(c) * size] = static_cast<float>(sum / A(r, k));
    }
}

void LBC_FIT_ERROR(const float* coefficients, const int* description, const int* points, const float* params,
                   const float* values, const int* d, float* largest) {
  gridFitError(coefficients, description, *points, 2, params, values, *d, largest);
}

void LBC_FIT_ERROR3(const float* coefficients, const int* description, const int* points, const float* params,
                    const float* values, const int* d, float* largest) {
  gridFitError(coefficients, description, *points, 3, params, values, *d, largest);
}
