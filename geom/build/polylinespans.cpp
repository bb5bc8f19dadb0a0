/*
 * Samples polyline curves between two parameters, giving the two ends and the vertices between
 * them. The six kernel entries differ only in which output arrays they hand to one common routine,
 * which works in rising order of the curve's own parameter, applies the blob's matrix and finally
 * turns the rows round if the caller's order falls. Two further entries look up the parameter
 * interval of a span and take evenly spaced points on a curve through the general evaluator.
 */
#include "geom/build/polylinespans.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "geom/math/paramcondition.h"

namespace {

// A null pointer means the output is not wanted. Per sample, points and chords take 3 reals,
// records 6 (point, then span vector) and params 1.
struct SpanOutputs {
  float* points = nullptr;
  float* chords = nullptr;
  float* records = nullptr;
  float* params = nullptr;
};

// A view of the polyline body: stride, count, the breakpoints, then the vertices. With stride 3
// and count 4 the breakpoints fill words 2 to 5 and vertex 2 starts at word 9, counting from 0.
struct Polyline {
  const int32_t* blob;
  const int32_t* body;
  int stride, count;
  float B(int i) const { return GeomBlobReal(body, i + 1); }  // i from 1
  void V(int j, float p[3]) const {
    for (int c = 0; c < 3; ++c) p[c] = GeomBlobReal(body, count + 2 + stride * (j - 1) + c);
  }
  // Span (from 1) and local position of parameter T.
  void locate(float T, int* j, float* s) const {
    *j = count - 1;
    // The strict comparison puts a parameter on an inner breakpoint into the span that starts
    // there, and one at or past the last breakpoint into the last span. With breakpoints 0, 1, 2,
    // 3, T = 1 gives span 2 at 0 and T = 3 gives span 3 at 1.
    for (int i = 2; i <= count; ++i)
      if (B(i) > T) {
        *j = i - 1;
        break;
      }
    *s = local(T, *j);
  }
  float local(float T, int j) const {
    const float len = B(j + 1) - B(j);
    // A span of no length gives 0 instead of a division by zero.
    return std::fabs(len) > 1e-20f ? (T - B(j)) / len : 0.0f;
  }
};

void placePoint(const int32_t* blob, float* p) {
  float m[12];
  GeomBlobGetReals(blob, GEOM_BLOB_MATRIX, m, 12);
  const float q[3] = {p[0], p[1], p[2]};
  // The matrix is 3 rows of 4 with the translation in the fourth column; q keeps the input because
  // p is overwritten row by row.
  for (int r = 0; r < 3; ++r) p[r] = m[4 * r] * q[0] + m[4 * r + 1] * q[1] + m[4 * r + 2] * q[2] + m[4 * r + 3];
}

void rotateVector(const int32_t* blob, float* d) {
  float m[12];
  GeomBlobGetReals(blob, GEOM_BLOB_MATRIX, m, 12);
  const float q[3] = {d[0], d[1], d[2]};
  // The translation is left out, since a difference of two points does not move with them.
  for (int r = 0; r < 3; ++r) d[r] = m[4 * r] * q[0] + m[4 * r + 1] * q[1] + m[4 * r + 2] * q[2];
}

void reverseRows(float* table, int columns, int rows) {
  const std::vector<float> ones(columns, 1.0f);
  if (columns > 1) {
    PARAM_LIST_REVERSE(&columns, &rows, table, ones.data());
  } else {
    std::reverse(table, table + rows);
  }
}

void spanCommon(float ta, float tb, const int32_t* blob, int capacity, const SpanOutputs& out, int* count) {
  *count = 0;
  // Breakpoints and vertices that reach past the blob give no points.
  if (blob[GEOM_BLOB_FORM] != SGM_CURVE_FORM_POLYLINE || !SgmCurveFormDataFits(blob)) return;
  const int32_t* body = blob + blob[GEOM_BLOB_BODY_START] - 1;
  const Polyline poly{blob, body, body[0], body[1]};
  if (poly.count < 2 || poly.stride < 3 || capacity < 1) return;
  const float w18 = GeomBlobReal(blob, GEOM_BLOB_RANGE), w19 = GeomBlobReal(blob, GEOM_BLOB_RANGE + 1);
  const bool backward = blob[GEOM_BLOB_DIRECTION] != 0;
  // For a range of 2 to 6, t = 0.25 is 3 on a forward curve and 5 on a backward one; normalised
  // undoes this.
  auto own = [&](float t) { return backward ? w19 + (w18 - w19) * t : w18 + (w19 - w18) * t; };
  auto normalised = [&](float T) { return backward ? (T - w19) / (w18 - w19) : (T - w18) / (w19 - w18); };
  const float Ta = own(ta), Tb = own(tb);
  const float lo = std::min(Ta, Tb), hi = std::max(Ta, Tb);
  const bool reversed = Tb < Ta;

  int ja = 0, jb = 0;
  float sa = 0, sb = 0;
  poly.locate(lo, &ja, &sa);
  poly.locate(hi, &jb, &sb);
  // An end on a breakpoint was placed at the start of the next span; moving it to the end of the
  // span before keeps that vertex from appearing twice. With breakpoints 0, 1, 2, 3 and a range of
  // 0.5 to 2, span 3 at 0 becomes span 2 at 1, giving three samples: 0.5, 1 and 2.
  while (sb == 0.0f && jb > 1) {
    --jb;
    sb = poly.local(hi, jb);
  }
  // When the capacity cuts the number, the last slot still takes the upper end and the inner
  // vertices just below it are dropped.
  const int m = std::min(jb - ja + 2, capacity);
  if (m < 1) return;

  auto endPoint = [&](int j, float s, float T, int slot) {
    float a[3], b[3], p[3], d[3];
    poly.V(j, a);
    poly.V(j + 1, b);
    // The vector is that of the whole span, not scaled by s.
    for (int c = 0; c < 3; ++c) d[c] = b[c] - a[c], p[c] = a[c] + s * d[c];
    if (out.points) std::copy(p, p + 3, out.points + 3 * slot);
    if (out.chords) std::copy(d, d + 3, out.chords + 3 * slot);
    if (out.records) std::copy(p, p + 3, out.records + 6 * slot), std::copy(d, d + 3, out.records + 6 * slot + 3);
    if (out.params) out.params[slot] = normalised(T);
  };
  endPoint(ja, sa, lo, 0);
  // The start point itself, so that the first inner chord begins there and not at the vertex
  // before it.
  float previous[3];
  poly.V(ja, previous);
  for (int c = 0; c < 3; ++c) {
    float b[3];
    poly.V(ja + 1, b);
    previous[c] += sa * (b[c] - previous[c]);
  }
  endPoint(jb, sb, hi, m - 1);
  for (int i = 1; i < m - 1; ++i) {
    const int j = ja + i;
    float v[3], before[3];
    poly.V(j, v);
    poly.V(j - 1, before);
    if (out.points) std::copy(v, v + 3, out.points + 3 * i);
    if (out.chords)
      for (int c = 0; c < 3; ++c) out.chords[3 * i + c] = v[c] - previous[c];
    // Records take the full span vector where chords take the step from the previous sample: on a
    // span from x = 0 to 4 entered at s = 0.25, the first inner vertex gets 4 here and 3 as its
    // chord.
    if (out.records)
      for (int c = 0; c < 3; ++c) out.records[6 * i + c] = v[c], out.records[6 * i + 3 + c] = v[c] - before[c];
    if (out.params) out.params[i] = normalised(poly.B(j));
    std::copy(v, v + 3, previous);
  }

  if (blob[GEOM_BLOB_TRANSFORM] != 0)
    for (int i = 0; i < m; ++i) {
      if (out.points) placePoint(blob, out.points + 3 * i);
      if (out.chords) rotateVector(blob, out.chords + 3 * i);
      if (out.records) placePoint(blob, out.records + 6 * i), rotateVector(blob, out.records + 6 * i + 3);
    }
  // The parameters are already in the caller's terms, so turning the rows round is enough to run
  // them from ta to tb.
  if (reversed) {
    if (out.points) reverseRows(out.points, 3, m);
    if (out.chords) reverseRows(out.chords, 3, m);
    if (out.records) reverseRows(out.records, 6, m);
    if (out.params) reverseRows(out.params, 1, m);
  }
  *count = m;
}

}  // namespace

void GEOM_SPAN_CHORD_KERNEL_E1(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* records, int* count) {
  SpanOutputs out;
  out.records = records;
  spanCommon(*ta, *tb, blob, *capacity, out, count);
}

void GEOM_SPAN_CHORD_KERNEL_E2(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* points, float* params, int* count) {
  SpanOutputs out;
  out.points = points, out.params = params;
  spanCommon(*ta, *tb, blob, *capacity, out, count);
}

void GEOM_SPAN_CHORD_KERNEL_E3(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* params, int* count) {
  SpanOutputs out;
  out.params = params;
  spanCommon(*ta, *tb, blob, *capacity, out, count);
}

void GEOM_SPAN_CHORD_KERNEL_E4(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* records, float* params, int* count) {
  SpanOutputs out;
  out.records = records, out.params = params;
  spanCommon(*ta, *tb, blob, *capacity, out, count);
}

void GEOM_SPAN_CHORD_KERNEL_E5(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* points, float* chords, int* count) {
  SpanOutputs out;
  out.points = points, out.chords = chords;
  spanCommon(*ta, *tb, blob, *capacity, out, count);
}

void GEOM_SPAN_CHORD_KERNEL_E6(const float* ta, const float* tb, const int32_t* blob, const int* capacity,
                               float* points, int* count) {
  SpanOutputs out;
  out.points = points;
  spanCommon(*ta, *tb, blob, *capacity, out, count);
}

void POLYLINE_SPAN_INTERVAL(const void*, const void*, const int32_t* blob, const int* m, const void*, float* interval,
                            int* count) {
  *count = 2;
  // A polyline whose breakpoints reach past the blob, or that has no span: the whole range.
  if (blob[GEOM_BLOB_FORM] != SGM_CURVE_FORM_POLYLINE || !SgmCurveFormDataFits(blob) ||
      blob[blob[GEOM_BLOB_BODY_START]] < 2) {
    interval[0] = 0.0f, interval[1] = 1.0f;
    return;
  }
  const int32_t* body = blob + blob[GEOM_BLOB_BODY_START] - 1;
  const int n = body[1];
  // A span number out of range is brought to the nearest valid one: with 4 breakpoints, 9 becomes
  // span 3, bounded by breakpoints 3 and 4.
  const int span = std::max(1, std::min(*m, n - 1));
  // The first span starts at 0 whatever its breakpoint holds.
  interval[0] = span == 1 ? 0.0f : GeomBlobReal(body, span + 1);
  interval[1] = GeomBlobReal(body, span + 2);
}

void CURVE_EVEN_POINTS(const float* t0, const float* t1, const int32_t* blob, const int* n, float* points) {
  // A single point has no step, and n - 1 would be a zero divisor.
  if (*n <= 1) return;
  const float step = (*t1 - *t0) / static_cast<float>(*n - 1);
  for (int i = 0; i < *n; ++i) {
    float r[12];
    int status = 0;
    // Each parameter is computed from t0 afresh, so rounding does not build up along the curve.
    SgmCurveEvaluate(blob, *t0 + static_cast<float>(i) * step, 0, r, &status);
    // A failed evaluation leaves that point's reals as the caller had them, and later points keep
    // their own places.
    if (status != 1) std::copy(r, r + 3, points + 3 * i);
  }
}
