// Line integrals across a trimmed surface.
#include "geom/eval/numerics/lineinteg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/numerics/sortdouble.h"
#include "geom/eval/geosurface.h"
#include "geom/math/hermite.h"
#include "geom/math/matrix4.h"

namespace {

constexpr int32_t kFormTrimmed = 1002;
constexpr int32_t kFormCompositeTrim = 1030;
constexpr int kCrossingWork = 1000;

// 9-point Gauss-Legendre rule on [-1, 1].
constexpr float kGaussX[9] = {-0.9681602395f, -0.8360311073f, -0.6133714327f, -0.3242534234f, 0.0f,
                              0.3242534234f,  0.6133714327f,  0.8360311073f,  0.9681602395f};
constexpr float kGaussW[9] = {0.0812743884f, 0.1806481607f, 0.2606106964f, 0.3123470770f, 0.3302393550f,
                              0.3123470770f, 0.2606106964f, 0.1806481607f, 0.0812743884f};

float realAt(const int32_t* w, int k) {
  float f;
  std::memcpy(&f, w + k, sizeof f);
  return f;
}

// Crossings of one Hermite cubic pair with the line fixed = c: the fixed
// coordinate's cubic is cut into monotone pieces, and a piece counts when c
// lies in its half-open value range, so that shared ends and turning points
// count once or twice, never once for a touch.
void segmentCrossings(const float* fixedCubic, const float* runCubic, double c, double tol, std::vector<double>& out) {
  double p[4];
  HermiteToPower(fixedCubic, p);  // a t^3 + b t^2 + c t + d
  const auto f = [&](double t) { return ((p[0] * t + p[1]) * t + p[2]) * t + p[3]; };
  double cuts[4] = {0.0};
  int nc = 1;
  // Turning points: 3a t^2 + 2b t + c = 0 inside (0, 1).
  const double A = 3 * p[0], B = 2 * p[1], C = p[2];
  double roots[2];
  int nr = 0;
  if (std::fabs(A) > 1e-14) {
    const double disc = B * B - 4 * A * C;
    if (disc > 0) {
      const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
      roots[nr++] = q / A;
      if (q != 0) roots[nr++] = C / q;
    }
  } else if (std::fabs(B) > 1e-14) {
    roots[nr++] = -C / B;
  }
  std::sort(roots, roots + nr);
  for (int i = 0; i < nr; ++i)
    if (roots[i] > 0.0 && roots[i] < 1.0) cuts[nc++] = roots[i];
  cuts[nc++] = 1.0;
  for (int i = 0; i + 1 < nc; ++i) {
    double t0 = cuts[i], t1 = cuts[i + 1];
    double f0 = f(t0), f1 = f(t1);
    if (!((f0 <= c && c < f1) || (f1 <= c && c < f0))) continue;
    // Bisection on the monotone piece.
    const bool rising = f1 > f0;
    double t = 0.5 * (t0 + t1);
    for (int it = 0; it < 200; ++it) {
      t = 0.5 * (t0 + t1);
      const double v = f(t);
      if (std::fabs(v - c) <= tol || t1 - t0 < 1e-15) break;
      if ((v < c) == rising)
        t0 = t;
      else
        t1 = t;
    }
    out.push_back(HermiteValue(runCubic, t));
  }
}

// The trimming data of a form-1002 blob; null for any other blob.
const int32_t* trimmedParent(const int32_t* blob) {
  if (!blob || blob[5] < 1 || blob[5] > blob[1]) return nullptr;
  if (blob[0] == kFormTrimmed) return blob + blob[5] - 1;
  if (blob[0] != kFormCompositeTrim) return nullptr;
  // A composite: the trimming data of its base trimmed surface, which the
  // composite's parameters run over.
  const long size = static_cast<long>(blob[1]) - (blob[5] - 1);
  const int32_t* data = blob + blob[5] - 1;
  const long cache = size > 5 ? data[5] : -1;
  if (cache < 0 || cache + 15 >= size) return nullptr;
  const long base = data[cache + 15];
  if (base < 0 || base + 5 >= size || data[base] != kFormTrimmed) return nullptr;
  const long trim = base + data[base + 5] - 1;
  if (data[base + 5] < 1 || trim + 6 >= size || data[base + 1] > size - base) return nullptr;
  return data + trim;
}

}  // namespace

void TRIM_ISO_LINE_CROSSINGS_DBL(const int32_t* parent, const int* direction, const double* value,
                                 const double* tolerance, const int* capacity, int* count, double* crossings,
                                 int* status) {
  *count = 0;
  *status = 0;
  const int loops = parent[0];
  const long end = static_cast<long>(parent[1]) - 1;  // the base surface starts here
  std::vector<double> found;
  long w = 6;
  for (int i = 0; i < loops; ++i) {
    if (w >= end) {
      *status = 1;
      return;
    }
    const int n = parent[w++];
    if (n < 0 || w + 12L * n > end) {
      *status = 1;
      return;
    }
    for (int s = 0; s < n; ++s, w += 12) TrimIsoSegmentCrossings(parent + w, *direction, *value, *tolerance, &found);
  }
  const int m = static_cast<int>(found.size());
  if (m % 2 != 0 || m > *capacity) {
    // With more crossings than room, count says how many there are.
    if (m % 2 == 0) *count = m;
    *status = 1;
    return;
  }
  std::copy(found.begin(), found.end(), crossings);
  SORT_DOUBLE(crossings, &m);
  *count = m;
}

void TrimIsoSegmentCrossings(const int32_t* segment, int direction, double value, double tolerance,
                             std::vector<double>* out) {
  const int fixed = direction == 1 ? 0 : 4, run = direction == 1 ? 4 : 0;
  float seg[12];
  std::memcpy(seg, segment, sizeof seg);
  segmentCrossings(seg + fixed, seg + run, value, std::max(tolerance * 1e-3, 1e-12), *out);
}

void TRIM_LINE_CROSSINGS(const int32_t* parent, const int* direction, const float* value, const float* tolerance,
                         const int* maxCount, int* count, float* crossings, int* status) {
  const double c = *value, tol = *tolerance;
  double work[kCrossingWork];
  const int capacity = kCrossingWork;
  int n = 0;
  TRIM_ISO_LINE_CROSSINGS_DBL(parent, direction, &c, &tol, &capacity, &n, work, status);
  *count = n;
  if (*status != 0) return;
  if (n > *maxCount) {
    *status = 2;
    return;
  }
  for (int i = 0; i < n; ++i) crossings[i] = static_cast<float>(work[i]);
}

namespace {

SrfLineFieldHooks gFieldHooks;

// The weight of a sample from the field at its transformed point; 0 and the
// weight, or the field's status.
struct FieldWeight {
  int fieldId = 0;
  const float* matrix = nullptr;
  int operator()(const float* evaluation, float* f) const {
    float point[3];
    std::copy(evaluation, evaluation + 3, point);
    const int one = 1;
    MATRIX4_SOLVE(point, &one, &one, matrix);
    if (!gFieldHooks.fieldValue) return 1;
    return gFieldHooks.fieldValue(fieldId, point, f);
  }
};

// Shared body: every crossing of the line, each sample evaluated at the caller's
// parameters of its point under the orientation code and weighted by the
// field when one is given.
int lineIntegrate(const int32_t* blob, const int* direction, const float* value, const int* breakCount,
                  const float* breaks, SrfLineIntegrand integrand, const int* components, float* sums,
                  const FieldWeight* field) {
  const int nc = *components;
  for (int j = 0; j < nc; ++j) sums[j] = 0.0f;
  const int32_t* parent = trimmedParent(blob);
  if (!parent) return 0;
  const bool alongV = *direction == 1;  // u fixed, v runs
  const float fFrom = realAt(parent, alongV ? 2 : 4), fTo = realAt(parent, alongV ? 3 : 5);
  const float lo = realAt(parent, alongV ? 4 : 2), hi = realAt(parent, alongV ? 5 : 3);
  const float L = hi - lo;
  const float cn = fTo != fFrom ? (*value - fFrom) / (fTo - fFrom) : 0.0f;
  // Every crossing of the line, however many: a list cut at a fixed count
  // would take the whole line, trimmed-away stretches and all.
  std::vector<double> work(kCrossingWork);
  int count = 0, status = 0;
  const double c = *value, tol = 0.005;
  for (;;) {
    const int capacity = static_cast<int>(work.size());
    TRIM_ISO_LINE_CROSSINGS_DBL(parent, direction, &c, &tol, &capacity, &count, work.data(), &status);
    if (status == 0 || count <= capacity || static_cast<size_t>(count) > (size_t{1} << 24)) break;
    work.resize(static_cast<size_t>(count));
  }
  std::vector<float> cross;
  if (status != 0 || count < 0 || count > static_cast<int>(work.size())) {
    // Without usable crossings the whole running range is taken.
    cross = {lo, hi};
    count = 2;
  } else {
    cross.assign(work.begin(), work.begin() + count);
  }
  const int code = blob[4] >= 0 && blob[4] <= 7 ? blob[4] : 0;
  std::vector<float> piece(static_cast<size_t>(nc)), values(static_cast<size_t>(nc));
  // Every break inside the interval bounds a piece, however many and however
  // near each other: a piece dropped or merged into its neighbour would leave
  // a span out of the integral.
  std::vector<float> bounds;
  for (int k = 0; k + 1 < count; k += 2) {
    const float a = cross[k], b = cross[k + 1];
    bounds.assign(1, a);
    for (int i = 0; i < *breakCount; ++i) {
      const float x = lo + L * breaks[i];
      if (x >= b) break;
      if (x >= a) bounds.push_back(x);
    }
    bounds.push_back(b);
    const int nb = static_cast<int>(bounds.size());
    for (int p = 0; p + 1 < nb; ++p) {
      const float x0 = bounds[p], x1 = bounds[p + 1], h = 0.5f * (x1 - x0);
      if (!(h > 0.0f)) continue;
      std::fill(piece.begin(), piece.end(), 0.0f);
      for (int g = 0; g < 9; ++g) {
        const float x = h * kGaussX[g] + 0.5f * (x0 + x1);
        const float xn = L != 0.0f ? (x - lo) / L : 0.0f;
        float u = alongV ? cn : xn, v = alongV ? xn : cn;
        if (code != 0) SrfevlCallerParams(code, &u, &v);
        float ev[21] = {};
        const int order = 1;
        int st = 0;
        SGM_SURFACE_EVALUATE(blob, &u, &v, &order, ev, &st);
        integrand(ev, values.data());
        float f = 1.0f;
        if (field) {
          if (const int fs = (*field)(ev, &f)) return fs;
        }
        for (int j = 0; j < nc; ++j) piece[j] += kGaussW[g] * values[j] * f;
      }
      for (int j = 0; j < nc; ++j) sums[j] += h * piece[j];
    }
  }
  if (L != 0.0f)
    for (int j = 0; j < nc; ++j) sums[j] /= L;
  return 0;
}

}  // namespace

void SrfLineIntegSetFieldHooks(const SrfLineFieldHooks& hooks) { gFieldHooks = hooks; }

const SrfLineFieldHooks& SrfLineIntegFieldHooks() { return gFieldHooks; }

void SRF_LINE_INTEG(const int32_t* blob, const int* direction, const float* value, const int* breakCount,
                    const float* breaks, SrfLineIntegrand integrand, const int* components, float* sums) {
  lineIntegrate(blob, direction, value, breakCount, breaks, integrand, components, sums, nullptr);
}

int SRF_LINE_INTEG_FIELD(const int32_t* blob, const int* direction, const float* value, const int* breakCount,
                         const float* breaks, SrfLineIntegrand integrand, const int* components, const int* field,
                         const float* matrix, float* sums) {
  const FieldWeight weight{*field, matrix};
  return lineIntegrate(blob, direction, value, breakCount, breaks, integrand, components, sums, &weight);
}
