// Spline curve forms: rational B-spline, rational Bezier segments and
// monomial polynomial segments.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/geocurvespline.h"
#include "geom/eval/geobsplinebasis.h"
#include "utilities/memory/mempool.h"

namespace {

double splineReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

int splineOrder(const int* n) { return *n < 0 ? 0 : (*n > 3 ? 3 : *n); }

// Scratch of the rational B-spline kernel: one block of the memory pool,
// 2000 words at first, replaced by one of the need plus 10 words when an
// evaluation needs more, and kept for later evaluations.
struct SplineNurbsScratch {
  bool allocated = false;
  MemWordIndex block = 0;
  MemWordIndex aligned = 0;
  int words = 2000;
  // The block's doubles, kept as an address too, so that the block held for
  // the life of the process is known to be in use.
  double* doubles = nullptr;
};

SplineNurbsScratch& splineNurbsScratchState() {
  static SplineNurbsScratch scratch;
  return scratch;
}

// The scratch block as doubles for an evaluation needing `need` words; null
// when the pool cannot give it.
double* splineNurbsScratch(int need) {
  SplineNurbsScratch& s = splineNurbsScratchState();
  if (s.allocated && need <= s.words) return reinterpret_cast<double*>(MemWordAddress(s.aligned, MEM_BASE_ADDRESS()));
  if (s.allocated) {
    MEM_FREE_REAL(&s.block);
    s.allocated = false;
  }
  if (need > s.words) s.words = need + 10;
  const int zero = 0;
  if (MEM_ALLOC_REAL(&s.words, &zero, &s.block) != 0) return nullptr;
  s.aligned = s.block;
  MEM_ALIGN_DOUBLE_INDEX(MEM_BASE_ADDRESS(), &s.aligned);
  s.allocated = true;
  s.doubles = reinterpret_cast<double*>(MemWordAddress(s.aligned, MEM_BASE_ADDRESS()));
  return s.doubles;
}

// r-th derivative of x^e.
double splinePowerDerivative(double x, int e, int r) {
  if (r > e) return 0.0;
  double f = 1.0;
  for (int q = 0; q < r; ++q) f *= e - q;
  return f * std::pow(x, e - r);
}

// Quotient rule for P = A / W up to the third derivative, in place over
// a[4] given w[4].
void splineQuotient(double* a, const double* w, int n) {
  const double p0 = a[0] / w[0];
  const double p1 = n >= 1 ? (a[1] - w[1] * p0) / w[0] : 0.0;
  const double p2 = n >= 2 ? (a[2] - 2.0 * w[1] * p1 - w[2] * p0) / w[0] : 0.0;
  const double p3 = n >= 3 ? (a[3] - 3.0 * w[1] * p2 - 3.0 * w[2] * p1 - w[3] * p0) / w[0] : 0.0;
  a[0] = p0, a[1] = p1, a[2] = p2, a[3] = p3;
}

// Segment j (1-based) of `count` segments whose breakpoints b1 .. b(count +
// 1) are words 3 .. count + 3 of data: the first whose end b(j + 1) is at or
// after t (closedEnd; else after t), the last when none is. Its length and
// the local parameter of t in it; false for a segment of zero length, which
// has no parameter to divide by.
bool splineSegment(const int32_t* data, int count, double t, bool closedEnd, int* j, double* delta, double* s) {
  *j = count;
  for (int i = 1; i <= count; ++i) {
    const double end = splineReal(data, 3 + i);
    if (closedEnd ? t <= end : t < end) {
      *j = i;
      break;
    }
  }
  const double start = splineReal(data, 2 + *j);
  *delta = splineReal(data, 3 + *j) - start;
  if (*delta == 0.0) return false;
  *s = (t - start) / *delta;
  return true;
}

// Writes the point and derivatives up to nd of a segment: a[c][r] is the
// r-th derivative of coordinate c in the local parameter, divided by
// delta^r for the curve's parameter.
void splineSegmentOut(const double (*a)[4], int nd, double delta, double* out) {
  double scale = 1.0;
  for (int r = 0; r <= nd; ++r) {
    for (int c = 0; c < 3; ++c) out[3 * r + c] = a[c][r] / scale;
    scale *= delta;
  }
}

}  // namespace

int NurbsCurveScratchWords() {
  const SplineNurbsScratch& s = splineNurbsScratchState();
  return s.allocated ? s.words : 0;
}

void NURBS_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  *status = 0;
  const int nc = data[0], k = data[1], d = data[2], w = data[3] == 1 ? 1 : 0;
  const int nd = splineOrder(n);
  if (k < 1 || nc < k || d < 1) {
    *status = 1;
    return;
  }
  const int32_t* knots = data + 4;
  // Span: the first non-empty [t_i, t_i+1) of the domain i = k..n that
  // holds t (t before it extrapolates the first, after it the last).
  const int span = sgmbsp::curveSpan(knots, nc, k, *t);
  if (span == 0) {
    *status = 1;
    return;
  }
  const int o = span - k;
  // Words: 6k^2 + 4 max(nd + 1, k) + 1, and at least the basis rows, their
  // work space and the sums below with a word for the alignment.
  const long long tables = 2LL * (11LL * k + 4LL * (d + 1)) + 1;
  const long long need = std::max(6LL * k * k + 4LL * std::max(nd + 1, k) + 1, tables);
  double* scratch = need > 0x3fffffff ? nullptr : splineNurbsScratch(static_cast<int>(need));
  if (scratch == nullptr) {
    *status = 1;
    return;
  }
  // ders[l * k + u]: l-th derivative of N_{o + 1 + u} at t.
  double* ders = scratch;
  double* work = ders + 4 * k;
  double* sums = work + 7 * k;  // sums[4 c + l], the weights' at c = d
  const int32_t* weights = data + 4 + nc + k;
  const int32_t* points = weights + w * nc;
  sgmbsp::withOrder(k, [&](auto order) {
    // Only knot differences of zero count as empty: a span narrower than
    // 1e-6 is a span of the curve, whose basis functions do not all vanish
    // on it (the recurrence's ratios stay within [0, 1] however narrow).
    sgmbsp::basisDers(knots, span - 1, order, *t, nd, 0.0, ders, work);
    std::fill(sums, sums + 4 * (d + 1), 0.0);
    for (int u = 0; u < order; ++u) {
      const double wt = w == 1 ? splineReal(weights, o + u) : 1.0;
      const int32_t* p = points + static_cast<size_t>(o + u) * d;
      for (int l = 0; l <= nd; ++l) {
        const double b = ders[l * order + u] * wt;
        sums[4 * d + l] += b;
        for (int c = 0; c < d; ++c) sums[4 * c + l] += b * splineReal(p, c);
      }
    }
  });
  const double* wsum = sums + 4 * d;
  // A weight sum of zero puts the point at infinity: no point.
  if (w == 1 && !(std::fabs(wsum[0]) > 1e-20)) {
    *status = 1;
    return;
  }
  for (int c = 0; c < d; ++c) {
    double* a = sums + 4 * c;
    if (w == 1) splineQuotient(a, wsum, nd);
    for (int l = 0; l <= nd; ++l) out[d * l + c] = a[l];
  }
}

void RATIONAL_BEZIER_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const int k = data[0], m = data[1], w = data[2] == 1 ? 1 : 0;
  if (k < 1 || m < 1 || k * (*n + 1) > 100) {
    *status = 1;
    return;
  }
  *status = 0;
  const int nd = splineOrder(n);
  int j = 0;
  double delta = 0.0, s = 0.0;
  if (!splineSegment(data, m, *t, true, &j, &delta, &s)) {
    *status = 1;
    return;
  }
  const int32_t* beta = data + m + 4;
  const int stride = 3 + w;
  const int32_t* pts = data + m + k + 4 + stride * (k - 1) * (j - 1);
  double sums[4][4] = {};  // row r: x, y, z, weight
  const int deg = k - 1;
  for (int i = 0; i < k; ++i) {
    const double b = splineReal(beta, i);
    for (int r = 0; r <= nd; ++r) {
      // d^r/ds^r [s^i (1 - s)^(deg - i)]
      double v = 0.0, binom = 1.0;
      for (int q = 0; q <= r; ++q) {
        const double sign = (r - q) % 2 == 0 ? 1.0 : -1.0;
        v += binom * splinePowerDerivative(s, i, q) * sign * splinePowerDerivative(1.0 - s, deg - i, r - q);
        binom = binom * (r - q) / (q + 1);
      }
      const double basis = b * v;
      const double wt = w == 1 ? splineReal(pts, stride * i + 3) : 1.0;
      for (int c = 0; c < 3; ++c) sums[r][c] += basis * wt * splineReal(pts, stride * i + c);
      sums[r][3] += basis * wt;
    }
  }
  double a[3][4], wv[4];
  for (int r = 0; r < 4; ++r) {
    wv[r] = sums[r][3];
    for (int c = 0; c < 3; ++c) a[c][r] = sums[r][c];
  }
  if (w == 1) {
    if (wv[0] == 0.0) {
      *status = 1;
      return;
    }
    for (int c = 0; c < 3; ++c) splineQuotient(a[c], wv, nd);
  }
  splineSegmentOut(a, nd, delta, out);
}

void POLY_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  *status = 0;
  const int k = data[0], nb = data[1], w = data[2] == 1 ? 1 : 0;
  const int nd = splineOrder(n);
  if (k < 1 || nb < 2) {
    *status = 1;
    return;
  }
  int j = 0;
  double delta = 0.0, s = 0.0;
  if (!splineSegment(data, nb - 1, *t, false, &j, &delta, &s)) {
    *status = 1;
    return;
  }
  const int32_t* coef = data + nb + 3 + (3 + w) * k * (j - 1);
  double a[4][4] = {};  // component, derivative
  for (int c = 0; c < 3 + w; ++c)
    for (int r = 0; r <= nd; ++r)
      for (int i = 0; i < k; ++i) a[c][r] += splinePowerDerivative(s, i, r) * splineReal(coef, c * k + i);
  if (w == 1) {
    // A weight sum of zero puts the point at infinity: no point.
    if (a[3][0] == 0.0) {
      *status = 1;
      return;
    }
    for (int c = 0; c < 3; ++c) splineQuotient(a[c], a[3], nd);
  }
  splineSegmentOut(a, nd, delta, out);
}

void DOUBLE_POLY_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  *status = 0;
  const int m = data[0];
  const int nd = splineOrder(n);
  if (m < 1) {
    *status = 1;
    return;
  }
  // The segment is chosen in double precision: a parameter far outside [0, 1] picks an end
  // segment, and one that is no number gives no point.
  if (!std::isfinite(*t)) {
    *status = 1;
    return;
  }
  const double jd = std::trunc(*t * m) + 1;
  const int j = jd < 1 ? 1 : jd > m ? m : static_cast<int>(jd);
  const double s = *t * m + 1 - j;
  const int pos = data[2 * j], k = data[2 * j + 1];
  if (pos < 1 || k < 1) {
    *status = 1;
    return;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data) + 8 * static_cast<size_t>(pos - 1);
  double scale = 1.0;
  for (int r = 0; r <= nd; ++r) {
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int i = 0; i < k; ++i) {
        double coefficient;
        std::memcpy(&coefficient, bytes + 8 * static_cast<size_t>(c * k + i), sizeof coefficient);
        v += splinePowerDerivative(s, i, r) * coefficient;
      }
      out[3 * r + c] = v * scale;
    }
    scale *= m;
  }
}

void DblArrayZeroFill(double* array, int count) {
  if (array == nullptr || count <= 0) return;
  std::fill(array, array + count, 0.0);
}

void ARRAY_ZERO_DOUBLE(double* array, const int* count) { DblArrayZeroFill(array, *count); }
