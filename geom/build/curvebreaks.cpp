#include "geom/build/curvebreaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/build/surfacebreaks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "geom/math/blobheader.h"
#include "geom/math/breakpoints.h"

namespace {

constexpr float kBpMergeGap = 0.0001f;
// Knot differences up to this count as empty spans in the evaluator: the
// gap under which the lists of integration and search merge values.
constexpr float kBpSpanGap = 1e-6f;
constexpr float kBpMemberTol = 0.1f;
constexpr int kBpBundleForm = 117;

// Count word c (word H - 1) and m (word H) of a blob, and its data start; a count of the largest
// int reads as one less, so that the count of values it gives (one more) stays an int.
int bpCountC(const int32_t* b) { return std::min(b[b[GEOM_BLOB_BODY_START] - 1], INT32_MAX - 1); }
int bpCountM(const int32_t* b) { return std::min(b[b[GEOM_BLOB_BODY_START]], INT32_MAX - 1); }
float bpDataReal(const int32_t* b, int offset) { return GeomBlobReal(b, b[GEOM_BLOB_BODY_START] - 1 + offset); }

// The knot count of a B-spline blob (control points plus order); 0 when either count is negative
// or their sum is no int.
int bpKnotCount(const int32_t* b) {
  const long long c = bpCountC(b), m = bpCountM(b);
  return c < 0 || m < 0 || c + m > 0x7fffffff ? 0 : static_cast<int>(c + m);
}

// Stored values read into out, n of them from data offset `from` (offset 0
// is word H - 1); nothing for a count that does not fit the blob.
bool bpStoredFits(const int32_t* b, int from, int n) {
  const long long first = static_cast<long long>(b[GEOM_BLOB_BODY_START]) - 1 + from;
  return n >= 1 && first >= 0 && first + n <= b[GEOM_BLOB_LENGTH];
}
bool bpReadStored(const int32_t* b, int from, int n, float* out) {
  if (!bpStoredFits(b, from, n)) return false;
  for (int i = 0; i < n; ++i) out[i] = bpDataReal(b, from + i);
  return true;
}

// Values a..a+q-1 of the list mapped by x -> t0 + d (x - x1) / (xl - x1).
void bpMapSpan(float* v, int q, float t0, float d) {
  const float x1 = v[0], xl = v[q - 1], w = xl - x1;
  for (int i = 0; i < q; ++i) v[i] = w != 0.0f ? t0 + d * (v[i] - x1) / w : t0;
}
void bpMapUnit(float* v, int q, float t0, float d) {
  for (int i = 0; i < q; ++i) v[i] = t0 + d * v[i];
}

// The reals of a curve on a surface that its break points read: the break values and segments of
// a parameter-plane curve, or the constant value of an iso-parametric line.
bool bpOnSurfaceFinite(const int32_t* data) {
  const auto finite = [data](long long from, long long to) {
    for (long long i = from; i < to; ++i) {
      float f;
      std::memcpy(&f, data + i, sizeof f);
      if (!std::isfinite(f)) return false;
    }
    return true;
  };
  if (data[0] != 2) return finite(3, 4);
  const long long m = data[2];
  return m >= 1 && finite(3, m + 4 + 8 * m);
}

// Parameters of the samples of the curve within the tolerance, at most room; their count.
int bpSampledBreaks(const int32_t* blob, float tol, int room, float* out) {
  const float t0 = 0.0f, t1 = 1.0f;
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &tol, blob, &room, out, &n);
  return n;
}

}  // namespace

namespace {

// Sorts and drops every value within gap of its predecessor (GEOM_SAMPLE_TOLERANCE's rule).
void bpMerge(float* list, int* count, float gap) {
  const int n = *count;
  if (n < 2) return;
  std::sort(list, list + n);
  int kept = 1;
  if (n <= 1000) {
    float previous = list[0];
    for (int i = 1; i < n; ++i) {
      const float v = list[i];
      if (v - previous >= gap) list[kept++] = v;
      previous = v;
    }
  } else {
    for (int i = 1; i < n; ++i)
      if (list[i] - list[kept - 1] >= gap) list[kept++] = list[i];
  }
  *count = kept;
}

}  // namespace

void GEOM_SAMPLE_TOLERANCE(float* list, int* count) { bpMerge(list, count, kBpMergeGap); }

void FORM110_BREAK_POINTS(const int32_t* blob, const float* tol, const int* capacity, float* list, int* count) {
  list[0] = 0.0f, list[1] = 1.0f;
  *count = 2;
  // The curve's words and its carried surface lie inside the blob; a surface named by id carries
  // nothing to read.
  if (blob[GEOM_BLOB_FORM] != SGM_CURVE_FORM_ON_SURFACE || !SgmCurveFormDataFits(blob) || *capacity < 2) return;
  const int32_t* data = blob + blob[GEOM_BLOB_BODY_START] - 1;
  if ((data[0] != 1 && data[0] != 2) || !bpOnSurfaceFinite(data)) return;
  // The curve's own parameters (its segment break values, or the surface's parameter along an iso
  // line); the callers bring them onto the curve's range.
  CURVE_ON_SURFACE_BREAKPOINTS(blob, tol, capacity, list, count);
  if (*count < 2) list[0] = 0.0f, list[1] = 1.0f, *count = 2;
}

namespace {

void bpGeneral(const int32_t* record, const int* room, int* count, float* list, float gap) {
  *count = 0;
  const int n = record[0];
  if (n <= 0) return;
  int k = 0;  // 0-based list position
  for (int k0 = 1; k0 <= n; ++k0) {
    const float t0 = GeomBlobReal(record, k0), t1 = GeomBlobReal(record, k0 + 1), d = t1 - t0;
    const int32_t* M = record + record[n + 1 + k0] - 1;
    // The member writes from position k on; a list that cannot hold its joints holds nothing.
    const int left = *room - k;
    if (left < 2) {
      *count = 0;
      return;
    }
    float* v = list + k;
    int q = 0;
    // Whether the member's values fit the list: one whose values the list cannot hold gives its
    // two ends instead.
    bool fits = true;
    // The values the member stores: none when they reach past its blob.
    const auto stored = [&](int from, int wanted) {
      if (!bpStoredFits(M, from, wanted)) return 0;
      fits = wanted <= left;
      return fits && bpReadStored(M, from, wanted, v) ? wanted : 0;
    };
    switch (M[GEOM_BLOB_FORM]) {
      case SGM_CURVE_FORM_HERMITE:
      case SGM_CURVE_FORM_POWER:
        q = stored(1, bpCountC(M) + 1);
        if (q) bpMapSpan(v, q, t0, d);
        break;
      case kBpBundleForm:
        q = stored(2, bpCountC(M) + 1);
        if (q) bpMapSpan(v, q, t0, d);
        break;
      case SGM_CURVE_FORM_NURBS: {
        // Counts past the member's length give no break points (and no list of their size).
        if (!SgmCurveFormDataFits(M)) break;
        const int nk = bpKnotCount(M);
        // The collection gives the lower bound and at most every knot.
        fits = nk < left;
        if (!fits) break;
        std::vector<float> knots(static_cast<std::size_t>(std::max(nk, 1)));
        if (!bpReadStored(M, 4, nk, knots.data())) break;
        const float lo = GeomBlobReal(M, 18), hi = GeomBlobReal(M, 19);
        BREAKPOINT_COLLECT(&nk, knots.data(), &lo, &hi, &q, v);
        if (q) bpMapSpan(v, q, t0, d);
        break;
      }
      case SGM_CURVE_FORM_COMPOSITE:
        k0 = n;  // a nested composite ends the scan
        break;
      case SGM_CURVE_FORM_LINE:
      case SGM_CURVE_FORM_BEZIER:
        v[0] = t0, v[1] = t1, q = 2;
        break;
      case SGM_CURVE_FORM_POLYLINE:
        q = stored(2, bpCountM(M));
        bpMapUnit(v, q, t0, d);
        break;
      case SGM_CURVE_FORM_RATIONAL_BEZIER:
        q = stored(3, bpCountM(M) + 1);
        if (q) bpMapSpan(v, q, t0, d);
        break;
      case SGM_CURVE_FORM_ON_SURFACE: {
        const float tol = kBpMemberTol;
        const int cap = std::min(left, SGM_BREAKPOINTS_SAMPLED_MAX);
        FORM110_BREAK_POINTS(M, &tol, &cap, v, &q);
        bpMapUnit(v, q, t0, d);
        break;
      }
      case SGM_CURVE_FORM_DOUBLE_POLY: {
        // Only the count is read: one that reaches past the member's blob gives nothing.
        const int c = bpCountC(M);
        if (c < 1 || c >= M[GEOM_BLOB_LENGTH]) break;
        fits = c < left;
        if (!fits) break;
        const float step = d * (1.0f / static_cast<float>(c));
        for (int j = 0; j <= c; ++j) v[j] = t0 + step * static_cast<float>(j);
        q = c + 1;
        break;
      }
      case SGM_CURVE_FORM_POLY:
        q = stored(3, bpCountM(M));
        bpMapUnit(v, q, t0, d);
        break;
      default:
        q = bpSampledBreaks(M, kBpMemberTol, std::min(left, SGM_BREAKPOINTS_SAMPLED_MAX), v);
        bpMapUnit(v, q, t0, d);
        break;
    }
    if (!fits) v[0] = t0, v[1] = t1, q = 2;
    if (q > 0) {
      *count += k == 0 && *count == 0 ? q : q - 1;
      k += q - 1;
    }
  }
  bpMerge(list, count, gap);
}

}  // namespace

void BREAK_POINTS_GENERAL(const int32_t* record, const int* room, int* count, float* list) {
  bpGeneral(record, room, count, list, kBpMergeGap);
}

namespace {

// Steps 2 to 6 after a form's rule gave n values: normalised, mapped onto
// the trimmed range when `mapped`, sorted and merged.
void bpFinish(const int32_t* blob, bool mapped, int* count, float* list, float gap) {
  if (*count < 2) {
    list[0] = 0.0f, list[1] = 1.0f;
    *count = 2;
    return;
  }
  const float first = list[0], last = list[*count - 1];
  if (std::fabs(last - 1.0f) >= 1e-6f) {
    if (std::fabs(last) > 0.0f) {
      for (int i = 0; i < *count; ++i) list[i] = (list[i] - first) / (last - first);
    } else if (last == 0.0f) {
      list[0] = 0.0f, list[1] = 1.0f;
      *count = 2;
    }
  }
  // The range words lie inside the blob's header.
  if (mapped && blob[GEOM_BLOB_LENGTH] >= SGM_CURVE_HEADER_LENGTH) {
    const float t0 = GeomBlobReal(blob, 18), t1 = GeomBlobReal(blob, 19);
    const int reverse = blob[GEOM_BLOB_DIRECTION] != 0 ? 1 : 0;
    BREAKPOINTS_TO_RANGE(count, list, &t0, &t1, &reverse);
  }
  bpMerge(list, count, gap);
}

void bpCurve(const int32_t* blob, const float* tol, const int* room, int* count, float* list, float gap) {
  *count = 0;
  // The list holds at least the two ends; the header and the two count words at the data start
  // lie inside the blob.
  if (*room < 2 || blob[GEOM_BLOB_LENGTH] <= GEOM_BLOB_BODY_START || blob[GEOM_BLOB_BODY_START] < 1 ||
      blob[GEOM_BLOB_BODY_START] >= blob[GEOM_BLOB_LENGTH])
    return;
  bool stored = true;
  const int32_t* data = blob + blob[GEOM_BLOB_BODY_START] - 1;
  // The n values stored from data offset `from`: none when they reach past the blob or the list.
  const auto readStored = [&](int from, int n) { return n <= *room && bpReadStored(blob, from, n, list) ? n : 0; };
  switch (blob[GEOM_BLOB_FORM]) {
    case SGM_CURVE_FORM_HERMITE:
    case SGM_CURVE_FORM_POWER:
      *count = readStored(1, bpCountC(blob) + 1);
      break;
    case kBpBundleForm:
      *count = readStored(2, bpCountC(blob) + 1);
      break;
    case SGM_CURVE_FORM_NURBS: {
      // The collection gives the lower bound and at most every knot.
      const int nk = bpKnotCount(blob);
      if (!SgmCurveFormDataFits(blob) || nk >= *room) break;
      std::vector<float> knots(static_cast<std::size_t>(std::max(nk, 1)));
      if (bpReadStored(blob, 4, nk, knots.data())) {
        const float lo = 0.0f, hi = 1.0f;
        BREAKPOINT_COLLECT(&nk, knots.data(), &lo, &hi, count, list);
      }
      break;
    }
    case SGM_CURVE_FORM_COMPOSITE:
      // Members that reach past the composite give no break points of their own.
      if (SgmCurveFormDataFits(blob)) {
        bpGeneral(data, room, count, list, gap);
        break;
      }
      [[fallthrough]];
    case SGM_CURVE_FORM_LINE:
    case SGM_CURVE_FORM_BEZIER:
      list[0] = 0.0f, list[1] = 1.0f;
      *count = 2;
      stored = false;
      break;
    case SGM_CURVE_FORM_POLYLINE:
      *count = readStored(2, bpCountM(blob));
      break;
    case SGM_CURVE_FORM_RATIONAL_BEZIER:
      *count = readStored(3, bpCountM(blob) + 1);
      break;
    case SGM_CURVE_FORM_ON_SURFACE: {
      const int cap = std::min(*room, SGM_BREAKPOINTS_SAMPLED_MAX);
      FORM110_BREAK_POINTS(blob, tol, &cap, list, count);
      break;
    }
    case SGM_CURVE_FORM_DOUBLE_POLY: {
      // Only the count is read; a count past the blob or the list gives no breaks.
      const int n = bpCountC(blob);
      if (n >= 1 && n < blob[GEOM_BLOB_LENGTH] && n < *room) {
        const float step = 1.0f / static_cast<float>(n);
        for (int i = 0; i <= n; ++i) list[i] = static_cast<float>(i) * step;
        *count = n + 1;
      }
      break;
    }
    case SGM_CURVE_FORM_POLY:
      *count = readStored(3, bpCountM(blob));
      break;
    default:
      *count = bpSampledBreaks(blob, *tol, std::min(*room, SGM_BREAKPOINTS_SAMPLED_MAX), list);
      stored = false;
      break;
  }
  bpFinish(blob, stored && *count > 2, count, list, gap);
}

}  // namespace

void CURVE_BREAK_POINTS(const int32_t* blob, const float* tol, const int* room, int* count, float* list) {
  bpCurve(blob, tol, room, count, list, kBpMergeGap);
}

void CURVE_BREAK_POINTS_E1(const int32_t* blob, const float* tol, const int* room, int* count, float* list) {
  *count = 0;
  if (*room < 2) return;
  bool stored = false;
  if (blob[GEOM_BLOB_FORM] == SGM_CURVE_FORM_COMPOSITE) {
    if (!SgmCurveFormDataFits(blob)) {
      list[0] = 0.0f, list[1] = 1.0f;
      *count = 2;
      return;
    }
    BREAK_POINTS_GENERAL(blob + blob[GEOM_BLOB_BODY_START] - 1, room, count, list);
    stored = true;
  } else {
    *count = bpSampledBreaks(blob, *tol, std::min(*room, SGM_BREAKPOINTS_SAMPLED_MAX), list);
  }
  bpFinish(blob, stored && *count > 2, count, list, kBpMergeGap);
}

void CURVE_SPAN_BREAK_POINTS(const int32_t* blob, const float* tol, const int* room, int* count, float* list) {
  bpCurve(blob, tol, room, count, list, kBpSpanGap);
}

void CurveKnotBreaksDbl(const int32_t* blob, std::vector<double>* out) {
  out->clear();
  if (blob[GEOM_BLOB_LENGTH] < SGM_CURVE_HEADER_LENGTH || blob[GEOM_BLOB_FORM] != SGM_CURVE_FORM_NURBS ||
      !SgmCurveFormDataFits(blob))
    return;
  const int nk = bpKnotCount(blob);
  std::vector<float> knots(static_cast<std::size_t>(std::max(nk, 1)));
  if (nk < 2 || !bpReadStored(blob, 4, nk, knots.data())) return;
  // The evaluator's parameter: T = r0 + t (r1 - r0), or r1 + t (r0 - r1) when reversed.
  const double r0 = GeomBlobReal(blob, 18), r1 = GeomBlobReal(blob, 19);
  const bool reversed = blob[GEOM_BLOB_DIRECTION] != 0;
  const double d = reversed ? r0 - r1 : r1 - r0, from = reversed ? r1 : r0;
  if (!std::isfinite(d) || !std::isfinite(from) || d == 0.0) return;
  double last = -HUGE_VAL;
  for (int i = 0; i < nk; ++i) {
    const double x = knots[static_cast<std::size_t>(i)];
    // Knots out of order, or not numbers, bound no span.
    if (!std::isfinite(x) || x < last) continue;
    if (x - last <= kBpSpanGap && i > 0) continue;
    last = x;
    const double t = (x - from) / d;
    if (t > 0.0 && t < 1.0) out->push_back(t);
  }
  std::sort(out->begin(), out->end());
}
