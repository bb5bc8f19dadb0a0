// Curve evaluator records by type: point, line, circle or ellipse, conic,
// piecewise cubic Hermite and rational B-spline, the last two through
// per-piece polynomial caches.
#include "geom/eval/evrec/evcurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geom/eval/evrec/evbezier.h"

namespace {

// Turns a curve record into a point and up to three derivatives at one parameter. evcrve picks the
// evaluator by type: the analytic types compute straight from their data, while types 8 and 9
// locate the segment or span for the parameter, build its polynomial coefficients when needed and
// evaluate those. The caches live in the curve objects: marks holds the prepared order plus one, 0
// meaning nothing prepared, and current is the starting guess of the next search. Evaluation
// therefore writes to those objects, and a change to their control data leaves stale coefficients
// unless the marks are cleared.
inline void evcSet(double* d, const double* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }
inline void evcZero(double* d) { d[0] = d[1] = d[2] = 0.0; }
// d = c + a A + b B
inline void evcComb(double* d, const double* c, double a, const double* A, double b, const double* B) {
  for (int i = 0; i < 3; ++i) d[i] = c[i] + a * A[i] + b * B[i];
}
inline void evcLin(double* d, double a, const double* A, double b, const double* B) {
  for (int i = 0; i < 3; ++i) d[i] = a * A[i] + b * B[i];
}

// Type 5 block: start, end, C (2..4), unused, A (6..8), B (9..11).
void evcEllipse(const double* C, const double* A, const double* B, int order, double t, EvCurveResult* r) {
  // One sine and cosine serve every order, because differentiating turns the factor pair a
  // quarter: (c, s), (-s, c), (-c, -s), (s, -c). The centre enters the point only.
  const double s = std::sin(t), c = std::cos(t);
  evcComb(r->v[0], C, c, A, s, B);
  if (order < 1 || order > 3) return;
  evcLin(r->v[1], -s, A, c, B);
  if (order >= 2) evcLin(r->v[2], -c, A, -s, B);
  if (order >= 3) evcLin(r->v[3], s, A, -c, B);
}

// Rows of derivative level L of a B-spline span cache.
inline int evcLevelRows(int k, int L) { return std::max(k - L, 1); }

}  // namespace

// The masks are tested from the highest order down, so the first hit is the maximum. Mixed
// partials count by their u part: kEvSuuv gives 2 here but 1 in EvSurfOrderV. Both normals need
// the first partials, so their bits sit in the order 1 masks.
int EvSurfOrderU(EvSurfRequest r) {
  if (r & 0x040) return 3;
  if (r & 0x088) return 2;
  if (r & 0x515) return 1;
  return 0;
}

// For kEvSvv | kEvSuuu = 0x060 the mask 0x120 hits and gives 2, while EvSurfOrderU gives 3 for the
// same request.
int EvSurfOrderV(EvSurfRequest r) {
  if (r & 0x200) return 3;
  if (r & 0x120) return 2;
  if (r & 0x496) return 1;
  return 0;
}

void SinCosPair(double angle, double* sine, double* cosine) {
  *sine = std::sin(angle);
  *cosine = std::cos(angle);
}

void EvCurveType2(const void* data, int order, double, EvCurveResult* r) {
  const auto* P = static_cast<const double*>(data);
  evcSet(r->v[0], P);
  if (order != 0) evcZero(r->v[1]);
  if (order > 1) evcZero(r->v[2]);
  if (order > 2) evcZero(r->v[3]);
}

void EvCurveType3(const void* data, int order, double t, EvCurveResult* r) {
  const auto* d = static_cast<const double*>(data);
  for (int i = 0; i < 3; ++i) r->v[0][i] = d[i] + t * d[3 + i];
  if (order < 1 || order > 3) return;
  evcSet(r->v[1], d + 3);
  if (order >= 2) evcZero(r->v[2]);
  if (order >= 3) evcZero(r->v[3]);
}

void EvCurveType5(const void* data, int order, double t, EvCurveResult* r) {
  const auto* d = static_cast<const double*>(data);
  evcEllipse(d + 2, d + 6, d + 9, order, t, r);
}

void EvCurveType6(const void* data, int order, double t, EvCurveResult* r) {
  const auto* b = static_cast<const EvConicBlock*>(data);
  // The three kinds share one layout: a base point and two direction vectors, three reals each.
  const double *C = b->rest, *A = b->rest + 3, *B = b->rest + 6;
  const bool derivs = order >= 1 && order <= 3;
  switch (b->kind) {
    case 2:
      evcEllipse(C, A, B, order, t, r);
      break;
    case 3: {
      // Parabola C + t^2 A + t B, so the second derivative is the constant 2A and the third is
      // zero.
      evcComb(r->v[0], C, t * t, A, t, B);
      if (!derivs) return;
      evcLin(r->v[1], 2.0 * t, A, 1.0, B);
      if (order >= 2) evcLin(r->v[2], 2.0, A, 0.0, B);
      if (order >= 3) evcZero(r->v[3]);
      break;
    }
    case 4: {
      // Hyperbola branch C + a g A + t B with g = sqrt(t^2 + bb). With a = 2, bb = 9, t = 4, g is
      // 5 and the factor of A is 10, its first derivative 8 / 5 = 1.6. The derivatives divide by
      // g, so t and bb must not both be 0.
      const double a = b->reals[2], bb = b->reals[3];
      const double g = std::sqrt(t * t + bb);
      evcComb(r->v[0], C, a * g, A, t, B);
      if (!derivs) return;
      evcLin(r->v[1], a * t / g, A, 1.0, B);
      const double g3 = g * g * g;
      if (order >= 2) evcLin(r->v[2], a * (1.0 / g - t * t / g3), A, 0.0, B);
      if (order >= 3) evcLin(r->v[3], 3.0 * a * (t * t * t / (g3 * g * g) - t / g3), A, 0.0, B);
      break;
    }
    default:
      break;
  }
}

// Fills the 30 reals of segment i with Horner-ready coefficients in s = t - start: 12 for the
// point, 9 for the first derivative, 6 for the second, 3 for the third. Blocks above order m keep
// their old contents, which is why the mark records m.
void EvCurveType8Segment(EvPolyCurve* o, int i, int m) {
  o->marks[i] = m + 1;
  double* c = o->work30 + 30 * static_cast<size_t>(i);
  const double* b0 = o->records + 7 * static_cast<size_t>(i);
  const double* b1 = b0 + 7;
  // The length is a divisor below, so neighbouring records need distinct parameters.
  const double h = b1[0] - b0[0];
  const double h2 = h * h, h3 = h2 * h;
  for (int k = 0; k < 3; ++k) {
    const double P0 = b0[1 + k], P1 = b1[1 + k], T0 = b0[4 + k], T1 = b1[4 + k];
    // Cubic Hermite in power form. For P0 = 0, P1 = 1, zero tangents and h = 2, a3 = -0.25 and a2
    // = 0.75, which gives 3 - 2 = 1 at s = 2.
    const double a3 = (T0 + T1) / h2 + 2.0 * (P0 - P1) / h3;
    const double a2 = -(2.0 * T0 + T1) / h - 3.0 * (P0 - P1) / h2;
    c[k] = a3, c[3 + k] = a2, c[6 + k] = T0, c[9 + k] = P0;
    if (m >= 1) c[12 + k] = 3.0 * a3, c[15 + k] = 2.0 * a2, c[18 + k] = T0;
    if (m >= 2) c[21 + k] = 6.0 * a3, c[24 + k] = 2.0 * a2;
    if (m >= 3) c[27 + k] = 6.0 * a3;
  }
}

void EvCurveType8(EvPolyCurve* o, int order, double t, EvCurveResult* r) {
  const int n = o->count;
  const double* rec = o->records;
  const double tFirst = rec[0], tLast = rec[7 * (n - 1)];
  // Periodic curve: trunc rounds toward zero, so a parameter before the start still needs one
  // period added. With start 0 and span 10, 23 becomes 3 and -3 becomes 7.
  if (o->flag != 0 && o->span != 0.0) {
    const double q = std::trunc((t - tFirst) / o->span);
    t -= q * o->span;
    if (t < tFirst) t += o->span;
  }
  // Beyond either end, or with a single record, the curve continues as a straight line along the
  // end tangent, hence the zero higher derivatives.
  if (t < tFirst || t > tLast || n < 2) {
    const double* b = t > tLast ? rec + 7 * (n - 1) : rec;
    for (int k = 0; k < 3; ++k) r->v[0][k] = b[1 + k] + (t - b[0]) * b[4 + k];
    if (order < 1 || order > 3) return;
    evcSet(r->v[1], b + 4);
    if (order >= 2) evcZero(r->v[2]);
    if (order >= 3) evcZero(r->v[3]);
    return;
  }
  // The search walks from the last segment used, which is cheap for nearby parameters. The clamp
  // keeps a stale index inside 0 to n - 2.
  int i = std::clamp(o->current, 0, n - 2);
  while (i > 0 && t < rec[7 * i]) --i;
  while (i < n - 2 && t > rec[7 * (i + 1)]) ++i;
  o->current = i;
  const int need = std::clamp(order, 0, 3);
  // Rebuilds when the cached order is too low; a later request of lower order reuses the richer
  // cache.
  if (o->marks[i] == 0 || o->marks[i] - 1 < need) EvCurveType8Segment(o, i, need);
  const double* c = o->work30 + 30 * static_cast<size_t>(i);
  const double s = t - rec[7 * i];
  for (int k = 0; k < 3; ++k) {
    r->v[0][k] = c[9 + k] + s * (c[6 + k] + s * (c[3 + k] + s * c[k]));
    if (order != 0) r->v[1][k] = (c[12 + k] * s + c[15 + k]) * s + c[18 + k];
    if (order > 1) r->v[2][k] = c[21 + k] * s + c[24 + k];
    if (order > 2) r->v[3][k] = c[27 + k];
  }
}

// Prepares the span from knot i to knot i + 1 in the local parameter s from 0 to 1. Levels 0 to 3
// lie one after another in the span's work rows, and EvCurveType9 must step through them with the
// same row counts.
void EvCurveType9Span(EvBsplineCurveBlock* o, int i, int m) {
  EvBsplineCurve* c = o->curve;
  const int k = c->k, d = k - 1;
  EvBinomialRowsFill();
  double* rows = o->work + 4 * static_cast<size_t>(o->rows) * i;
  double* level[4];
  level[0] = rows;
  for (int L = 1; L < 4; ++L) level[L] = level[L - 1] + 4 * evcLevelRows(k, L - 1);
  BsplineSpanToBezier(d, c->knots + (i - d), c->points + 4 * (i - d), 1, level[0]);
  // Each derivative level is the scaled forward difference of the Bezier points one level below.
  // Past the degree a single zero row stands in.
  for (int L = 1; L <= m; ++L) {
    if (L > d) {
      for (int q = 0; q < 4; ++q) level[L][q] = 0.0;
      continue;
    }
    const double f = d - L + 1;
    for (int j = 0; j <= d - L; ++j)
      for (int q = 0; q < 4; ++q) level[L][4 * j + q] = f * (level[L - 1][4 * (j + 1) + q] - level[L - 1][4 * j + q]);
  }
  // This pass must wait until the differences are done, since they need the unscaled Bezier
  // points.
  for (int L = 0; L <= m; ++L) {
    const int e = d - L;
    if (e < 0) continue;
    double* b = level[L];
    for (int j = 0; j <= e; ++j)
      for (int q = 0; q < 4; ++q) b[4 * j + q] *= EvBinomialRows[e][j];
    // Degrees 1 to 4 go on to power form; higher ones stay as binomial-scaled Bernstein
    // coefficients. p descends because entry p needs the untouched entries below it. Points 1, 2,
    // 4 scale to 1, 4, 4 and become 1 + 2s + s^2.
    if (e >= 1 && e <= 4)
      for (int p = e; p >= 1; --p)
        for (int q = 0; q < 4; ++q) {
          double s = 0.0;
          for (int j = 0; j <= p; ++j) {
            const double sign = ((p - j) & 1) ? -1.0 : 1.0;
            s += sign * EvBinomialRows[e - j][p - j] * b[4 * j + q];
          }
          b[4 * p + q] = s;
        }
  }
  o->marks[i] = m + 1;
}

void EvCurveType9(EvBsplineCurveBlock* o, int order, double t, EvCurveResult* r) {
  EvBsplineCurve* c = o->curve;
  const int n = c->n, k = c->k, d = k - 1;
  const double* U = c->knots;
  // The period is 1 here: 2.3 becomes 0.3 and -0.25 becomes 0.75. Values within 1e-10 of a whole
  // number snap to 0, so rounding does not land on the far end.
  if (c->carried != 0) {
    double f = t - std::trunc(t);
    if (std::fabs(f) < 1e-10 || std::fabs(1.0 - f) < 1e-10)
      f = 0.0;
    else if (f < 0.0)
      f += 1.0;
    t = f;
  }
  int i;
  // Parameters outside the domain use the first or last span's polynomial, extended.
  if (t <= U[k - 1]) {
    i = k - 1;
  } else if (t > U[n - 1]) {
    i = n - 1;
  } else {
    // Interior spans are open on the left: U[i] < t <= U[i + 1]. A parameter on a knot takes the
    // span before it, and zero-length spans are never chosen.
    i = c->current;
    if (i < k - 1 || i > n) i = k - 1;
    while (i > k - 1 && t <= U[i]) --i;
    while (i < n - 1 && t > U[i + 1]) ++i;
  }
  c->current = i;
  const int need = std::clamp(order, 0, 3);
  if (o->marks[i] == 0 || o->marks[i] - 1 < need) EvCurveType9Span(o, i, need);
  const double h = U[i + 1] - U[i];
  const double s = (t - U[i]) / h;
  const double* rows = o->work + 4 * static_cast<size_t>(o->rows) * i;
  double A[4][4] = {};
  const int comps = c->polynomial ? 3 : 4;
  const double* level = rows;
  for (int L = 0; L <= need; ++L) {
    const int e = d - L;
    if (L < k) {
      double val[4] = {};
      if (e >= 1 && e <= 4) {
        for (int q = 0; q < comps; ++q) {
          double acc = level[4 * e + q];
          for (int j = e - 1; j >= 0; --j) acc = acc * s + level[4 * j + q];
          val[q] = acc;
        }
      } else if (s <= 0.5) {
        // Bernstein sum with the larger of s and 1 - s factored out, so the ratio stays at most 1
        // within the span and s = 1 does not divide by zero.
        const double rho = s / (1.0 - s), lead = std::pow(1.0 - s, e);
        for (int q = 0; q < comps; ++q) {
          double acc = level[4 * e + q];
          for (int j = e - 1; j >= 0; --j) acc = acc * rho + level[4 * j + q];
          val[q] = lead * acc;
        }
      } else {
        const double rho = (1.0 - s) / s, lead = std::pow(s, e);
        for (int q = 0; q < comps; ++q) {
          double acc = level[q];
          for (int j = 1; j <= e; ++j) acc = acc * rho + level[4 * j + q];
          val[q] = lead * acc;
        }
      }
      // The cached levels are derivatives in s; each order brings one factor 1 / h to return to t.
      const double scale = std::pow(h, -L);
      for (int q = 0; q < comps; ++q) A[L][q] = val[q] * scale;
    }
    level += 4 * evcLevelRows(k, L);
  }
  if (c->polynomial) {
    if (order < 0 || order > 3) return;
    for (int L = 0; L <= order; ++L) evcSet(r->v[L], A[L]);
    return;
  }
  // Quotient rule on homogeneous values: each order subtracts the weight's derivatives times the
  // lower results, so the orders must run upward. With A = 4, A' = 3, W = 2, W' = 1 the value is 2
  // and the derivative (3 - 2) / 2 = 0.5.
  const double W0 = A[0][3];
  double C[4][3];
  for (int q = 0; q < 3; ++q) C[0][q] = A[0][q] / W0;
  if (need >= 1)
    for (int q = 0; q < 3; ++q) C[1][q] = (A[1][q] - C[0][q] * A[1][3]) / W0;
  if (need >= 2)
    for (int q = 0; q < 3; ++q) C[2][q] = (A[2][q] - C[0][q] * A[2][3] - 2.0 * C[1][q] * A[1][3]) / W0;
  if (need >= 3)
    for (int q = 0; q < 3; ++q)
      C[3][q] = (A[3][q] - C[0][q] * A[3][3] - 3.0 * (C[1][q] * A[2][3] + C[2][q] * A[1][3])) / W0;
  for (int L = 0; L <= need; ++L) evcSet(r->v[L], C[L]);
}

void evcrve(EvCurveRecord* rec, int order, double t, EvCurveResult* r) {
  switch (rec->type) {
    case 2:
      return EvCurveType2(rec->data, order, t, r);
    case 3:
      return EvCurveType3(rec->data, order, t, r);
    case 5:
      return EvCurveType5(rec->data, order, t, r);
    case 6:
      return EvCurveType6(rec->data, order, t, r);
    case 8:
      return EvCurveType8(static_cast<EvPolyCurve*>(rec->data), order, t, r);
    case 9:
      return EvCurveType9(static_cast<EvBsplineCurveBlock*>(rec->data), order, t, r);
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "evcrve: Unknown curve type %d", rec->type);
      std::printf("%s\n", text);
      std::fflush(stdout);
      return;
    }
  }
}

void EvCurveByRef(EvCurveRecord* const* record, const int* order, const double* t, EvCurveResult* result) {
  evcrve(*record, *order, *t, result);
}
