// Natural splines and the piecewise-cubic fitting workers.
#include "geom/eval/numerics/cubicfit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/numerics/cubicforms.h"
#include "geom/math/hermite.h"
#include "geom/math/matrixinvert.h"
#include "utilities/memory/mempool.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Turns ordered points into Hermite cubic segments, by natural splines through them or by least
// squares. PWC_FIT_DISPATCH_KEEP cleans the points in place, then hands a long enough list to
// PWC_FIT_MULTI_SEGMENT; a shorter one first goes through PWC_FIT_FEW_POINTS, which samples a
// spline densely. The multi-segment fit cuts the list into index ranges, sets tangent directions
// at the cuts and calls PWC_FIT_SINGLE_SEGMENT for each range. While being fitted, a cubic is four
// power coefficients per coordinate, highest power first; it becomes a Hermite record at the end.
constexpr float kFitH[4][4] = {{2, -3, 0, 1}, {-2, 3, 0, 0}, {1, -2, 1, 0}, {1, -1, 0, 0}};

inline float fitPoly(const float* q, float t) { return ((q[0] * t + q[1]) * t + q[2]) * t + q[3]; }
inline float fitDist(const float* a, const float* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A pool block of n reals, released on scope exit.
struct FitPoolBlock {
  MemWordIndex index = 0;
  float* data = nullptr;
  // A failed allocation leaves data null, so users test data before touching the block.
  FitPoolBlock(int n, int zero) {
    if (MEM_ALLOC_REAL(&n, &zero, &index) == 0) data = reinterpret_cast<float*>(MemElementAddress(index));
  }
  ~FitPoolBlock() { MEM_FREE_REAL(&index); }
  FitPoolBlock(const FitPoolBlock&) = delete;
  FitPoolBlock& operator=(const FitPoolBlock&) = delete;
};

// One least-squares step: the cubic (three power records) through P1 and Pn
// with the free tangent terms fitted to the points at the parameters.
void fitLsqCubic(const float* P, int n, const int* startFlag, const float* T0, const int* endFlag, const float* T1,
                 const float* t, float cubic[12]) {
  // Basis functions: (Hermite index, direction or unit axis).
  struct Basis {
    int h;
    float dir[3];
  };
  // A given tangent direction leaves one unknown, its length; a free tangent has three, one per
  // axis. The system thus has 2 to 6 unknowns, which fit the fixed arrays G and r.
  std::vector<Basis> B;
  if (*startFlag != 0)
    B.push_back({2, {T0[0], T0[1], T0[2]}});
  else
    for (int a = 0; a < 3; ++a) B.push_back({2, {a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f}});
  if (*endFlag != 0)
    B.push_back({3, {T1[0], T1[1], T1[2]}});
  else
    for (int a = 0; a < 3; ++a) B.push_back({3, {a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f}});
  const int d = static_cast<int>(B.size());
  const float* P1 = P;
  const float* Pn = P + 3 * (n - 1);
  float G[64] = {}, r[8] = {};
  for (int j = 0; j < n; ++j) {
    const float tj = t[j];
    float hv[4];
    for (int h = 0; h < 4; ++h) hv[h] = fitPoly(kFitH[h], tj);
    float res[3];
    // The end points have fixed weights, so their share is taken off first and only the tangent
    // terms are fitted; the cubic therefore runs from P1 at 0 to Pn at 1.
    for (int c = 0; c < 3; ++c) res[c] = P[3 * j + c] - P1[c] * hv[0] - Pn[c] * hv[1];
    for (int a = 0; a < d; ++a) {
      const float ba = hv[B[a].h];
      r[a] += ba * (res[0] * B[a].dir[0] + res[1] * B[a].dir[1] + res[2] * B[a].dir[2]);
      for (int b = 0; b < d; ++b) {
        const float bb = hv[B[b].h];
        G[a + d * b] += ba * bb * (B[a].dir[0] * B[b].dir[0] + B[a].dir[1] * B[b].dir[1] + B[a].dir[2] * B[b].dir[2]);
      }
    }
  }
  int st = 0;
  MATRIX_INVERT(G, &d, nullptr, &st);
  float x[8] = {};
  // A singular Gram matrix (too few distinct points) leaves the tangent
  // terms at zero: the chord between the ends.
  if (st == 0)
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) x[a] += G[a + d * b] * r[b];
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) {
      // Adds the Hermite basis rows weighted by ends and tangents, which yields power coefficients
      // directly.
      float v = P1[c] * kFitH[0][i] + Pn[c] * kFitH[1][i];
      for (int a = 0; a < d; ++a) v += x[a] * B[a].dir[c] * kFitH[B[a].h][i];
      cubic[4 * c + i] = v;
    }
}

// Each point is compared with the curve at its own parameter, so the result can exceed the true
// distance to the cubic but not fall below it.
float fitMaxDeviation(const float* cubic, const float* P, int n, const float* t) {
  float e = 0.0f;
  for (int j = 0; j < n; ++j) {
    const float C[3] = {fitPoly(cubic, t[j]), fitPoly(cubic + 4, t[j]), fitPoly(cubic + 8, t[j])};
    e = std::fmax(e, fitDist(C, P + 3 * j));
  }
  return e;
}

// One Newton step per interior point towards (C - P) . C' = 0, the foot of the perpendicular. The
// end parameters are left alone because the ends are fixed. For C = 10 s, a point at 4 and s =
// 0.5, D is 1 and den 100, so s becomes 0.5 - 10 / 100 = 0.4.
void fitParamCorrect(const float* cubic, const float* P, int n, float* t) {
  for (int j = 1; j < n - 1; ++j) {
    const float s = t[j];
    float D[3], C1[3], C2[3];
    for (int c = 0; c < 3; ++c) {
      const float* q = cubic + 4 * c;
      D[c] = fitPoly(q, s) - P[3 * j + c];
      C1[c] = (3 * q[0] * s + 2 * q[1]) * s + q[2];
      C2[c] = 6 * q[0] * s + 2 * q[1];
    }
    const float den = C1[0] * C1[0] + C1[1] * C1[1] + C1[2] * C1[2] + D[0] * C2[0] + D[1] * C2[1] + D[2] * C2[2];
    if (den != 0.0f) t[j] = s - (C1[0] * D[0] + C1[1] * D[1] + C1[2] * D[2]) / den;
  }
}

}  // namespace

// Elimination without row exchanges, then back substitution. l is overwritten by the multipliers,
// d by the pivots and r by the solution; l[0] and u[n-1] are not read. On status 1 the arrays may
// be partly changed.
void TRIDIAG_SOLVE(float* l, float* d, const float* u, float* r, const int* np, const float* tol, int* status) {
  const int n = *np;
  *status = 0;
  if (n <= 0) return;
  auto tiny = [tol](float x) { return std::fabs(x) < *tol; };
  if (n == 1) {
    if (tiny(d[0])) {
      *status = 1;
      return;
    }
    r[0] /= d[0];
    return;
  }
  for (int i = 1; i < n; ++i) {
    if (tiny(d[i - 1])) {
      *status = 1;
      return;
    }
    const float m = l[i] / d[i - 1];
    l[i] = m;
    d[i] -= m * u[i - 1];
    r[i] -= m * r[i - 1];
  }
  if (tiny(d[n - 1])) {
    *status = 1;
    return;
  }
  r[n - 1] /= d[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    if (tiny(d[i])) {
      *status = 1;
      return;
    }
    r[i] = (r[i] - u[i] * r[i + 1]) / d[i];
  }
}

void NATURAL_SPLINE_COEFFS(const int* np, const float* y, float* l, float* u, float* d, float* r, float* power,
                           int* status) {
  const int n = *np;
  for (int i = 0; i < n; ++i) {
    l[i] = i > 0 ? 1.0f : 0.0f;
    u[i] = i < n - 1 ? 1.0f : 0.0f;
    d[i] = (i == 0 || i == n - 1) ? 2.0f : 4.0f;
  }
  r[0] = 3.0f * (y[1] - y[0]);
  for (int i = 1; i < n - 1; ++i) r[i] = 3.0f * (y[i + 1] - y[i - 1]);
  r[n - 1] = 3.0f * (y[n - 1] - y[n - 2]);
  const float tol = 1e-6f;
  TRIDIAG_SOLVE(l, d, u, r, np, &tol, status);
  if (*status != 0) return;
  for (int i = 0; i < n - 1; ++i) {
    float* q = power + 4 * i;
    q[0] = 2.0f * (y[i] - y[i + 1]) + r[i] + r[i + 1];
    q[1] = 3.0f * (y[i + 1] - y[i]) - 2.0f * r[i] - r[i + 1];
    q[2] = r[i];
    q[3] = y[i];
  }
}

void PWC_SPLINE_THROUGH_POINTS(const float* points, const int* np, const int* mp, float* segments, int* status) {
  const int n = *np, m = *mp;
  *status = 0;
  if (n < 2 || m < 1) {
    *status = 1;
    return;
  }
  FitPoolBlock y(n, 1), l(n, 1), u(n, 1), d(n, 1), r(n, 1), pw(4 * n, 1);
  if (!y.data || !l.data || !u.data || !d.data || !r.data || !pw.data) {
    *status = 1;
    return;
  }
  const int one = 1;
  for (int k = 0; k < m; ++k) {
    // Coordinates are solved one at a time in the same scratch arrays; NATURAL_SPLINE_COEFFS
    // refills them because the solver overwrites them.
    for (int i = 0; i < n; ++i) y.data[i] = points[static_cast<size_t>(i) * m + k];
    NATURAL_SPLINE_COEFFS(np, y.data, l.data, u.data, d.data, r.data, pw.data, status);
    if (*status != 0) return;
    for (int j = 0; j < n - 1; ++j)
      CUBIC_POWER_TO_HERMITE(pw.data + 4 * j, segments + 4 * (static_cast<size_t>(j) * m + k), &one);
  }
}

void PWC_LINES_THROUGH_POINTS(const float* points, const int* np, const int* mp, float* segments) {
  const int m = *mp;
  for (int j = 0; j + 1 < *np; ++j)
    HERMITE_LINE_FROM_POINTS(points + static_cast<size_t>(j) * m, points + static_cast<size_t>(j + 1) * m,
                             segments + 4 * static_cast<size_t>(j) * m, mp);
}

void POINTS_REMOVE_COINCIDENT(float* points, int* n, const float* tol) {
  for (int i = 1; i < *n;) {
    // After a removal i stays, so the next point is measured from the last one kept: with
    // tolerance 0.1, x = 0, 0.06, 0.12 loses 0.06 and keeps 0.12.
    if (fitDist(points + 3 * (i - 1), points + 3 * i) <= *tol) {
      std::copy(points + 3 * (i + 1), points + 3 * *n, points + 3 * i);
      --*n;
    } else {
      ++i;
    }
  }
}

void POINTS_REMOVE_COINCIDENT_KEEP(float* points, int* n, const int* segments, const float* tol) {
  for (int i = 1; i < *n;) {
    // Stops once another removal would leave fewer than 3 * segments + 1 points, so close points
    // can remain; for 2 segments the list is not cut below 7.
    if (*n - 1 < 3 * *segments + 1) return;
    if (fitDist(points + 3 * (i - 1), points + 3 * i) <= *tol) {
      std::copy(points + 3 * (i + 1), points + 3 * *n, points + 3 * i);
      --*n;
    } else {
      ++i;
    }
  }
}

void POINTS_CLEAN_FOR_FIT(float* points, int* n, const int* segments, const float* tol, int* status) {
  POINTS_REMOVE_COINCIDENT_KEEP(points, n, segments, tol);
  *status = *n < 2 ? 1 : 0;
}

void CUBIC_THROUGH_FOUR_SAMPLES_AT(const float* samples, const float* t1p, const float* t2p, float* cubic,
                                   int* status) {
  const float t1 = *t1p, t2 = *t2p;
  if (t1 < 0.0f || t1 > 1.0f || t2 < 0.0f || t2 > 1.0f) {
    *status = 1;
    return;
  }
  // Rows (0,0,0,1), (t1^3,t1^2,t1,1), (t2^3,t2^2,t2,1), (1,1,1,1), by columns.
  float A[16] = {0, t1 * t1 * t1, t2 * t2 * t2, 1, 0, t1 * t1, t2 * t2, 1, 0, t1, t2, 1, 1, 1, 1, 1};
  const int four = 4;
  const float pivotTolerance = 1e-6f;
  // The inverse replaces A. Equal parameters, or one at 0 or 1, repeat a row and make the matrix
  // singular; cubic is written only on status 0.
  MATRIX_INVERT(A, &four, &pivotTolerance, status);
  if (*status != 0) return;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) {
      float v = 0.0f;
      for (int j = 0; j < 4; ++j) v += A[i + 4 * j] * samples[4 * c + j];
      cubic[4 * c + i] = v;
    }
}

void CUBIC_THROUGH_FOUR_CHORD_POINTS(const float* samples, float* cubic, float* params) {
  float P[4][3];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) P[k][c] = samples[4 * c + k];
  const float d1 = fitDist(P[0], P[1]), d2 = fitDist(P[1], P[2]), d3 = fitDist(P[2], P[3]);
  const float L = d1 + d2 + d3;
  // The inner parameters are fractions of the chord length: chords 1, 2, 1 give 0.25 and 0.75.
  // When all four points coincide or the system is not solved, CUBIC_FROM_FOUR_POINTS supplies the
  // cubic.
  if (L != 0.0f) {
    params[0] = d1 / L, params[1] = (d1 + d2) / L;
    int st = 0;
    CUBIC_THROUGH_FOUR_SAMPLES_AT(samples, &params[0], &params[1], cubic, &st);
    if (st == 0) return;
  }
  const int three = 3;
  CUBIC_FROM_FOUR_POINTS(samples, cubic, &three);
}

void PWC_FIT_SINGLE_SEGMENT(const float* P, const int* np, const int* startFlag, const float* T0, const int* endFlag,
                            const float* T1, const int* maxIter, const float* tol, float* maxError, float* segment,
                            float* t) {
  const int n = *np;
  if (n >= 2) {
    float total = 0.0f;
    for (int j = 1; j < n; ++j) total += fitDist(P + 3 * (j - 1), P + 3 * j);
    float acc = 0.0f;
    t[0] = 0.0f;
    for (int j = 1; j < n; ++j) {
      acc += fitDist(P + 3 * (j - 1), P + 3 * j);
      // Points that all coincide have no length to share out, so they are spaced evenly.
      t[j] = total > 0.0f ? acc / total : static_cast<float>(j) / (n - 1);
    }
  }
  float cubic[12];
  fitLsqCubic(P, n, startFlag, T0, endFlag, T1, t, cubic);
  float e = fitMaxDeviation(cubic, P, n, t);
  // Each round moves the parameters towards the current cubic, then refits with them. It ends when
  // the largest error changes by less than tol, which means the fit has settled, not that the
  // error is within tol.
  for (int it = 0; it < *maxIter; ++it) {
    fitParamCorrect(cubic, P, n, t);
    if (UTL_CONTINUE_CHECK() == 0) return;
    fitLsqCubic(P, n, startFlag, T0, endFlag, T1, t, cubic);
    const float e2 = fitMaxDeviation(cubic, P, n, t);
    const bool settled = std::fabs(e - e2) < *tol;
    e = e2;
    if (settled) break;
  }
  *maxError = e;
  const int three = 3;
  CUBIC_POWER_TO_HERMITE(cubic, segment, &three);
}

void PWC_FIT_MULTI_SEGMENT(const float* P, const int* np, const int* countp, const int* startFlag,
                           const float* startTangent, const int* endFlag, const float* endTangent, const int* maxIter,
                           const float* tol, int* status, float* maxError, float* segments) {
  const int n = *np, count = *countp;
  *status = 1, *maxError = 0.0f;
  if (count < 1 || n < 2) return;
  std::vector<int> breaks(count + 1);
  // Breaks are spread by point index, not by length: 10 points in 3 segments give 0, 3, 6, 9.
  // Neighbouring ranges share their break point.
  for (int i = 0; i <= count; ++i) breaks[i] = static_cast<int>(std::lround(static_cast<double>(i) * (n - 1) / count));
  // With too few points two breaks fall together; status then stays 1 and nothing is fitted.
  for (int i = 0; i < count; ++i)
    if (breaks[i + 1] <= breaks[i]) return;
  // Tangent directions at the interior breaks.
  std::vector<float> tangents(3 * (count + 1), 0.0f);
  for (int i = 1; i < count; ++i) {
    const int b = breaks[i];
    if (n < 4) return;
    // The four-point window starts one before the break and is pushed back near the list's end:
    // for n = 10 and b = 8 it starts at 6, so b is its third point, with parameter params[1].
    const int first = std::clamp(b - 1, 0, n - 4);
    float samples[12], cubic[12], params[2];
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c) samples[4 * c + k] = P[3 * (first + k) + c];
    CUBIC_THROUGH_FOUR_CHORD_POINTS(samples, cubic, params);
    const int at = b - first;  // 0 .. 3
    const float s = at == 0 ? 0.0f : (at == 3 ? 1.0f : params[at - 1]);
    for (int c = 0; c < 3; ++c) {
      const float* q = cubic + 4 * c;
      tangents[3 * i + c] = (3 * q[0] * s + 2 * q[1]) * s + q[2];
    }
  }
  std::vector<float> work(n);
  float worst = 0.0f;
  for (int i = 0; i < count; ++i) {
    const int lo = breaks[i], m = breaks[i + 1] - lo + 1;
    // At an interior break both neighbours get the same tangent direction but fit its length
    // separately, so they share a tangent line, not a derivative.
    const int sFlag = i > 0 ? 1 : *startFlag, eFlag = i < count - 1 ? 1 : *endFlag;
    const float* sT = i > 0 ? &tangents[3 * i] : startTangent;
    const float* eT = i < count - 1 ? &tangents[3 * (i + 1)] : endTangent;
    float e = 0.0f;
    PWC_FIT_SINGLE_SEGMENT(P + 3 * lo, &m, &sFlag, sT, &eFlag, eT, maxIter, tol, &e, segments + 12 * i, work.data());
    // The worst range decides: an error beyond tol gives status 1 as well, with maxError telling
    // its size.
    worst = std::fmax(worst, e);
  }
  *maxError = worst;
  *status = worst <= *tol ? 0 : 1;
}

void PWC_FIT_FEW_POINTS(const float* P, const int* np, const int* count, const int* startFlag,
                        const float* startTangent, const int* endFlag, const float* endTangent, const int* maxIter,
                        const float* tol, float* dense, int* status, float* maxError, float* segments) {
  const int n = *np;
  *status = 0;
  if (n < 2) {
    *status = 1;
    return;
  }
  FitPoolBlock spline(12 * (n - 1), 0);
  if (spline.data == nullptr) {
    *status = 1;
    return;
  }
  const int three = 3;
  int st = 0;
  PWC_SPLINE_THROUGH_POINTS(P, np, &three, spline.data, &st);
  if (UTL_CONTINUE_CHECK() == 0) {
    *status = 1;
    return;
  }
  if (st != 0) PWC_LINES_THROUGH_POINTS(P, np, &three, spline.data);
  // Division rounded up, so the samples span at least 7 intervals for each segment wanted: n = 3
  // and a count of 2 give k = 7 and 15 samples.
  const int k = (7 * *count + n - 2) / (n - 1);
  int m = 0;
  for (int j = 0; j < n - 1; ++j) {
    // t = 1 is sampled on the last spline piece only; elsewhere the next piece's t = 0 is the same
    // point and would double it.
    const int last = j == n - 2 ? k : k - 1;
    for (int i = 0; i <= last; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(k);
      HERMITE_CUBIC_EVAL(spline.data + 12 * j, &t, &three, dense + 3 * m);
      ++m;
    }
  }
  PWC_FIT_MULTI_SEGMENT(dense, &m, count, startFlag, startTangent, endFlag, endTangent, maxIter, tol, status, maxError,
                        segments);
}

void PWC_FIT_FEW_POINTS_ENTRY(const float* P, const int* np, const int* count, const int* startFlag,
                              const float* startTangent, const int* endFlag, const float* endTangent,
                              const int* maxIter, const float* tol, int* status, float* maxError, float* segments) {
  const int n = *np;
  if (n < 2) {
    *status = 1;
    return;
  }
  // Must stay the same formula as in PWC_FIT_FEW_POINTS, which writes (n - 1) k + 1 points; the n
  // (k + 1) points allocated here cover that.
  const int k = (7 * *count + n - 2) / (n - 1);
  FitPoolBlock dense(n * (k + 1) * 3, 0);
  if (dense.data == nullptr) {
    *status = 1;
    return;
  }
  PWC_FIT_FEW_POINTS(P, np, count, startFlag, startTangent, endFlag, endTangent, maxIter, tol, dense.data, status,
                     maxError, segments);
}

void PWC_FIT_DISPATCH_KEEP(float* P, int* n, const int* count, const int* startFlag, const float* startTangent,
                           const int* endFlag, const float* endTangent, const int* maxIter, const float* tol,
                           float* maxError, float* segments, int* status) {
  *status = 0;
  int st = 0;
  POINTS_CLEAN_FOR_FIT(P, n, count, tol, &st);
  if (st != 0) {
    *status = 1;
    return;
  }
  // Cleaning does not cut a list below this limit, so one that starts with enough points stays on
  // the direct path.
  if (*n < 3 * *count + 1)
    PWC_FIT_FEW_POINTS_ENTRY(P, n, count, startFlag, startTangent, endFlag, endTangent, maxIter, tol, &st, maxError,
                             segments);
  else
    PWC_FIT_MULTI_SEGMENT(P, n, count, startFlag, startTangent, endFlag, endTangent, maxIter, tol, &st, maxError,
                          segments);
  // Status 1 means fewer than two points; 2 covers both a fit that could not be made and one
  // beyond tol.
  if (st != 0) *status = 2;
}
