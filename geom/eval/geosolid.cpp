/*
 * Evaluates points and partial derivatives of solids given as maps from (u, v, w) to space, and
 * inverts such maps for a given point. SolevlDbl is the common path: it clamps the parameters,
 * carries them into the base solid's ranges, picks an evaluator by the base form, then rescales
 * the derivatives and applies the blob's matrix. The evaluators share one layout of eleven
 * vectors, and the order decides how many are written. The inverse search calls SolevlDbl
 * repeatedly, taking Newton steps while the derivatives are independent and steps with one
 * parameter held otherwise. The Bezier cell evaluator keeps a basis cache between calls.
 */
#include "geom/eval/geosolid.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geom/eval/evalshims.h"
#include "geom/eval/geobasis.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geohermseq.h"
#include "geom/eval/geosurface.h"

namespace {

// Multi-indices (powers of u, v, w) of the eleven result vectors.
constexpr int kSolidSlotIndex[11][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                        {0, 1, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 1}};

// The word's bits are copied into a float, because reading it through a float pointer would break
// the aliasing rules; widening to double loses nothing.
double solidReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// A NaN fails both comparisons and comes back unchanged.
double solidClamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// Result vectors written for an order.
int solidVectorCount(int order) {
  // The order is a level of the layout, not a derivative degree: 0 gives the point, 1 adds the
  // first derivatives, 2 the mixed seconds (7 vectors), 3 the pure seconds (10), and 4 or more the
  // uvw derivative (11).
  if (order <= 0) return 1;
  if (order >= 4) return 11;
  return 3 * order + 1;
}

// Slot of a multi-index, -1 for one outside the layout.
int solidSlotOf(int a, int b, int c) {
  for (int s = 0; s < 11; ++s)
    if (kSolidSlotIndex[s][0] == a && kSolidSlotIndex[s][1] == b && kSolidSlotIndex[s][2] == c) return s;
  return -1;
}

// Cubic Bernstein values and their first three derivatives at s.
void solidBernstein(double s, double rows[4][4]) { BezierBasisDbl(s, 4, &rows[0][0]); }

// Basis cache of the Bezier cell: per direction the parameter the basis was
// computed for, the derivative count it holds and the basis.
struct SolidBezierCache {
  bool initialised = false;
  double param[3] = {};
  int count[3] = {};
  double basis[3][4][4] = {};
};
// The one instance, shared by all calls of SolevlDblForm2001 whatever cell they evaluate; that
// works because the basis depends on the parameters alone, not on the cell's control values.
SolidBezierCache solidBezierCache;

// One term of the transfinite solid: a blend factor in each of the
// variables of `blend` (1 - x when the flag is 0, x when 1) times a
// geometric part g given in the eleven-slot layout, zero in the blended
// variables. Adds sign times its derivatives to out for nv vectors.
void solidAddTerm(const bool blend[3], const int which[3], const double x[3], const double* g, double sign, int nv,
                  double* out) {
  // For a blend in u with flag 0, the factor 1 - u has derivative -1, so the u slot receives -sign
  // times g's point and the uv slot -sign times g's v derivative. The uu slot receives nothing,
  // since the factor is linear.
  for (int s = 0; s < nv; ++s) {
    const int* idx = kSolidSlotIndex[s];
    double coef = sign;
    int free[3] = {idx[0], idx[1], idx[2]};
    for (int d = 0; d < 3 && coef != 0.0; ++d) {
      if (!blend[d]) continue;
      if (idx[d] >= 2)
        coef = 0.0;
      else if (idx[d] == 1)
        coef *= which[d] ? 1.0 : -1.0;
      else
        coef *= which[d] ? x[d] : 1.0 - x[d];
      // The blend factor has used up this variable's derivative, so g is read with power 0 there.
      // Lowering powers of a slot to 0 gives another slot of the layout, so the lookup below
      // cannot return -1.
      free[d] = 0;
    }
    if (coef == 0.0) continue;
    const int gs = solidSlotOf(free[0], free[1], free[2]);
    for (int c = 0; c < 3; ++c) out[3 * s + c] += coef * g[3 * gs + c];
  }
}

// Maps a surface result (point, normal, d/dp, d/dq, d2/dp2, d2/dq2,
// d2/dpdq) into the eleven-slot layout, p and q being solid variables pa
// and qa; an edge line along one of them has the other below 0.
void solidFromSurface(const double* s, int pa, int qa, double* g) {
  // Slots that the surface does not supply must be zero, since solidAddTerm may read them. The
  // surface normal at s + 3 is not carried over.
  std::memset(g, 0, sizeof(double) * 33);
  auto put = [&](int a, int b, int c, const double* v) {
    const int slot = solidSlotOf(a, b, c);
    for (int k = 0; k < 3; ++k) g[3 * slot + k] = v[k];
  };
  put(0, 0, 0, s);
  int e[3] = {0, 0, 0};
  if (pa >= 0) {
    e[pa] = 1;
    put(e[0], e[1], e[2], s + 6);
    e[pa] = 2;
    put(e[0], e[1], e[2], s + 12);
    e[pa] = 0;
  }
  if (qa >= 0) {
    e[qa] = 1;
    put(e[0], e[1], e[2], s + 9);
    e[qa] = 2;
    put(e[0], e[1], e[2], s + 15);
    e[qa] = 0;
  }
  if (pa >= 0 && qa >= 0) {
    e[pa] = e[qa] = 1;
    put(e[0], e[1], e[2], s + 18);
  }
}

void solidCross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double solidDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit vector n of V with its first two derivatives from V, V', V''.
void solidUnit(const double* V, const double* V1, const double* V2, double* n, double* n1, double* n2) {
  // Differentiating V = len n twice gives these formulas: a is the first derivative of len and b
  // the second. For V = (2, 0, 0), V' = (0, 2, 0), V'' = (-2, 0, 0) they give a = 0, n' = (0, 1,
  // 0), b = 0 and n'' = (-1, 0, 0). V must not be zero; the sweep tests its length before each
  // call.
  const double len = std::sqrt(solidDot(V, V));
  for (int c = 0; c < 3; ++c) n[c] = V[c] / len;
  const double a = solidDot(n, V1);
  for (int c = 0; c < 3; ++c) n1[c] = (V1[c] - a * n[c]) / len;
  const double b = solidDot(n, V2) + solidDot(V1, n1);
  for (int c = 0; c < 3; ++c) n2[c] = (V2[c] - 2.0 * a * n1[c] - b * n[c]) / len;
}

// Sizes the stack arrays of the loft evaluator, which refuses a larger section count before it
// fills them.
constexpr int kSolidLoftMaxSections = 25;

// 0-based span of x among n breakpoints stored from word `first` of data:
// the span search of the piecewise-cubic evaluators (zero-length spans are
// skipped except at the end; a value on an inner breakpoint starts the span
// there; beyond the ends the end spans).
int solidFindSpan(const int32_t* data, int first, int n, double x) {
  // The search works in single precision and counts spans from 1; a result below 1 is taken as the
  // first span.
  const float t = static_cast<float>(x);
  const int span = FIND_SPAN(&n, data + first, &t);
  return span < 1 ? 0 : span - 1;
}

}  // namespace

void SolevlDblForm2001(const int32_t* data, double u, double v, double w, int order, double* result, int* status) {
  *status = 0;
  // Rows of the basis needed: value plus up to three derivatives, so order 0 asks for 1 and order
  // 3 or more for 4.
  const int g = order + 1 < 1 ? 1 : (order + 1 > 4 ? 4 : order + 1);
  const double p[3] = {solidClamp01(u), solidClamp01(v), solidClamp01(w)};
  SolidBezierCache& cache = solidBezierCache;
  for (int d = 0; d < 3; ++d) {
    // A parameter within 5e-6 of the cached one reuses that basis, provided it was stored for at
    // least as many rows. The comparison is with the parameter the basis was computed for, not the
    // last one asked, so a run of tiny steps cannot drift away from it.
    if (cache.initialised && std::fabs(p[d] - cache.param[d]) < 5e-6 && cache.count[d] >= g) continue;
    solidBernstein(p[d], cache.basis[d]);
    cache.param[d] = p[d];
    cache.count[d] = g;
  }
  cache.initialised = true;
  const int nv = solidVectorCount(order);
  for (int s = 0; s < nv; ++s) {
    const int* idx = kSolidSlotIndex[s];
    const double(*bu)[4] = cache.basis[0];
    const double(*bv)[4] = cache.basis[1];
    const double(*bw)[4] = cache.basis[2];
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) {
          const double fjk = bv[idx[1]][j] * bw[idx[2]][k];
          // Control values lie coordinate by coordinate, 64 each, with u running fastest, then v,
          // then w: c = 1, k = 0, j = 2, i = 3 is word 64 + 8 + 3 = 75. A derivative slot only
          // changes which basis row each direction uses.
          for (int i = 0; i < 4; ++i) sum += solidReal(data, 64 * c + 16 * k + 4 * j + i) * bu[idx[0]][i] * fjk;
        }
      result[3 * s + c] = sum;
    }
  }
}

void SolevlDblForm2004(const int32_t* data, double u, double v, double w, int order, double* result, int* status) {
  *status = 0;
  const int n = data[0];
  if (n < 2 || n > kSolidLoftMaxSections) return void(*status = 1);
  const int32_t* sections[kSolidLoftMaxSections];
  double params[kSolidLoftMaxSections];
  // Section blobs follow the n parameters back to back, each holding its own length in words at
  // index 1, so they can only be found by walking from the first.
  const int32_t* at = data + 1 + n;
  for (int i = 0; i < n; ++i) {
    params[i] = solidReal(data, 1 + i);
    sections[i] = at;
    at += at[1];
  }
  // Span l: sections l - 1 and l bound w.
  const int l = 1 + solidFindSpan(data, 1, n, w);
  const double delta = params[l] - params[l - 1];
  const double t = delta != 0.0 ? (w - params[l - 1]) / delta : 0.0;
  // Order 2 already needs the sections' mixed uv derivative, which the surface record holds last,
  // so anything above 1 asks for surface order 3.
  const int surfaceOrder = order > 1 ? 3 : order;
  double s[kSolidLoftMaxSections][SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  // When only the point is wanted and w falls on a section, that section's own point is the
  // answer, and the other sections need not be evaluated. A span of zero length has t = 0 and so
  // takes section l - 1.
  if (order <= 0 && (std::fabs(t) < 0.00001 || std::fabs(1.0 - t) < 0.00001)) {
    const int at0 = std::fabs(t) < 0.00001 ? l - 1 : l;
    SrfevlDbl(sections[at0], u, v, 0, s[0], &st);
    if (st == 1) return void(*status = 1);
    std::memcpy(result, s[0], sizeof(double) * 3);
    return;
  }
  double points[3 * kSolidLoftMaxSections];
  for (int i = 0; i < n; ++i) {
    // Every section contributes its point, because the tangents are formed from the whole
    // sequence, but only the two around w are asked for derivatives.
    const bool bounding = i == l - 1 || i == l;
    std::memset(s[i], 0, sizeof s[i]);
    SrfevlDbl(sections[i], u, v, bounding ? surfaceOrder : 0, s[i], &st);
    if (st == 1) return void(*status = 1);
    std::memcpy(points + 3 * i, s[i], sizeof(double) * 3);
  }
  double given[3 * kSolidLoftMaxSections] = {}, tangents[3 * kSolidLoftMaxSections];
  double work[7 * kSolidLoftMaxSections];
  int flags[kSolidLoftMaxSections] = {};
  PointSequenceTangentsShim(points, given, tangents, flags, n, work);
  double matrix[12];
  HermiteSegmentFromEndsShim(points + 3 * (l - 1), tangents + 3 * (l - 1), points + 3 * l, tangents + 3 * l, matrix);
  // Cubic Hermite basis and its first two derivatives at t.
  const double h[3][4] = {
      {2 * t * t * t - 3 * t * t + 1, -2 * t * t * t + 3 * t * t, t * t * t - 2 * t * t + t, t * t * t - t * t},
      {6 * t * t - 6 * t, -6 * t * t + 6 * t, 3 * t * t - 4 * t + 1, 3 * t * t - 2 * t},
      {12 * t - 6, -12 * t + 6, 6 * t - 4, 6 * t - 2}};
  const double* a = s[l - 1];
  const double* b = s[l];
  const int nv = solidVectorCount(order);
  double out[33] = {};
  // The point and the w and ww derivatives come from the cubic through the sections; those
  // involving u or v come from a linear blend of the two bounding sections. With u derivatives 2
  // and 4, t = 0.25 and dw = 0.5, the u slot gets 2.5 and the uw slot (4 - 2) / 0.5 = 4.
  for (int c = 0; c < 3; ++c) {
    double hv[3];
    for (int k = 0; k < 3; ++k)
      hv[k] = h[k][0] * matrix[4 * c] + h[k][1] * matrix[4 * c + 1] + h[k][2] * matrix[4 * c + 2] +
              h[k][3] * matrix[4 * c + 3];
    // Keeps the divisions below defined for a span of zero length.
    const double dw = delta != 0.0 ? delta : 1.0;
    out[c] = hv[0];
    out[9 + c] = hv[1] / dw;                            // w
    out[27 + c] = hv[2] / (dw * dw);                    // ww
    out[3 + c] = (1 - t) * a[6 + c] + t * b[6 + c];     // u
    out[6 + c] = (1 - t) * a[9 + c] + t * b[9 + c];     // v
    out[12 + c] = (1 - t) * a[18 + c] + t * b[18 + c];  // uv
    out[21 + c] = (1 - t) * a[12 + c] + t * b[12 + c];  // uu
    out[24 + c] = (1 - t) * a[15 + c] + t * b[15 + c];  // vv
    out[15 + c] = (b[6 + c] - a[6 + c]) / dw;           // uw
    out[18 + c] = (b[9 + c] - a[9 + c]) / dw;           // vw
    out[30 + c] = (b[18 + c] - a[18 + c]) / dw;         // uvw
  }
  std::memcpy(result, out, sizeof(double) * 3 * nv);
}

void SolevlDblForm2006(const int32_t* data, double u, double v, double w, int order, double* result, int* status) {
  *status = 0;
  // Faces need their mixed derivative from order 2 on, hence 3. An edge varies in one variable
  // only, so the mixed slots of order 2 need just its first derivative, and the pure seconds of
  // order 3 its second.
  const int faceOrder = order <= 0 ? 0 : (order == 1 ? 1 : 3);
  const int edgeOrder = order <= 0 ? 0 : (order <= 2 ? 1 : 2);
  const int32_t* faces[6];
  const int32_t* at = data;
  for (auto& f : faces) {
    f = at;
    at += at[1];
  }
  const int32_t* corners = at;
  const int nv = solidVectorCount(order);
  const double x[3] = {u, v, w};
  // The solid is the sum of its six blended faces, minus the twelve edges counted twice, plus the
  // eight corners. At u = v = w = 0 three faces, three edges and one corner have weight 1, giving
  // 3 - 3 + 1 = 1 times the corner point when the pieces agree there.
  double out[33] = {};
  double s[SGM_SURFACE_RESULT_DOUBLES];
  double g[33];
  // One face or edge evaluation, then its term: the face over (pa, qa) at
  // the solid parameters, one of them below 0 for an edge line.
  auto term = [&](int face, double sp, double sq, int pa, int qa, const bool blend[3], const int which[3],
                  double sign) {
    int st = 0;
    // solidFromSurface copies every derivative of the record, so those a lower order leaves
    // unwritten must read as zero.
    std::memset(s, 0, sizeof s);
    SrfevlDbl(faces[face], sp, sq, pa < 0 || qa < 0 ? edgeOrder : faceOrder, s, &st);
    if (st == 1) return false;
    solidFromSurface(s, pa, qa, g);
    solidAddTerm(blend, which, x, g, sign, nv, out);
    return true;
  };
  const bool bu[3] = {true, false, false}, bv[3] = {false, true, false}, bw[3] = {false, false, true};
  const bool buw[3] = {true, false, true}, buv[3] = {true, true, false}, bvw[3] = {false, true, true};
  for (int side = 0; side < 2; ++side) {
    // Face u = side over (v, w) and its four edges.
    const int face = side;
    // Only the flags of blended variables are read; the zeros in the other places have no effect.
    const int ws[3] = {side, 0, 0};
    if (!term(face, v, w, 1, 2, bu, ws, 1.0)) return void(*status = 1);
    for (int e = 0; e < 2; ++e) {
      const int wh[3] = {side, 0, e};
      if (!term(face, v, e, 1, -1, buw, wh, -1.0)) return void(*status = 1);
    }
    for (int e = 0; e < 2; ++e) {
      // Both edges are taken for either side; side 1 just adds them in the reverse order, v = 1
      // before v = 0.
      const int ee = side == 0 ? e : 1 - e;
      const int wh[3] = {side, ee, 0};
      if (!term(face, ee, w, -1, 2, buv, wh, -1.0)) return void(*status = 1);
    }
  }
  for (int side = 0; side < 2; ++side) {
    // Face v = side over (w, u) and its edges at w = 0 and w = 1.
    const int face = 2 + side;
    const int ws[3] = {0, side, 0};
    if (!term(face, w, u, 2, 0, bv, ws, 1.0)) return void(*status = 1);
    for (int e = 0; e < 2; ++e) {
      const int wh[3] = {0, side, e};
      if (!term(face, e, u, -1, 0, bvw, wh, -1.0)) return void(*status = 1);
    }
  }
  // No edges are subtracted for the two w faces, as each edge has already been taken from a face
  // above.
  for (int side = 0; side < 2; ++side) {
    const int ws[3] = {0, 0, side};
    if (!term(4 + side, u, v, 0, 1, bw, ws, 1.0)) return void(*status = 1);
  }
  // Corners are stored going round the w = 0 face, v before u, then round w = 1 the same way; the
  // third corner is therefore (1, 1, 0).
  static constexpr int kCornerAt[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                          {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
  const bool ball[3] = {true, true, true};
  // A corner is a constant, so g holds a point alone and all derivatives come from the three blend
  // factors.
  for (int k = 0; k < 8; ++k) {
    std::memset(g, 0, sizeof g);
    for (int c = 0; c < 3; ++c) g[c] = solidReal(corners, 3 * k + c);
    solidAddTerm(ball, kCornerAt[k], x, g, 1.0, nv, out);
  }
  std::memcpy(result, out, sizeof(double) * 3 * nv);
}

void SolevlDblForm2008(const int32_t* data, double u, double v, double w, int order, double* result, int* status) {
  *status = 0;
  const int kind = data[0];
  const double O[3] = {solidReal(data, 1), solidReal(data, 2), solidReal(data, 3)};
  // Kind 0 stores nine more words, three axis vectors of the profile, between the origin and the
  // end scale k, which moves k and the profile blob along. The path follows the profile, found
  // through the profile's own length word.
  const double k = solidReal(data, kind == 0 ? 13 : 4);
  const int32_t* profile = data + (kind == 0 ? 14 : 5);
  const int32_t* path = profile + profile[1];
  double S[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(profile, u, v, 3, S, &st);
  if (st == 1) return void(*status = 1);
  // Profile part q(p) indexed by (u, v) derivative: 0 point, 1 u, 2 v,
  // 3 uv, 4 uu, 5 vv; frame vectors e[axis][w derivative].
  double q[6][3];
  // Maps the q numbering to vectors of the surface record, where vector 1 is the normal and is
  // skipped.
  const int from[6] = {0, 2, 3, 6, 4, 5};
  double e[3][3][3] = {};
  double curve[24] = {};
  if (kind == 0) {
    CrvevlDbl(path, w, 13, curve, &st);
    if (st > 0) return void(*status = st);
    const double* C = curve;
    // The curve result is read as the point and three derivatives, then from double 12 on as a
    // reference vector A with its first two derivatives.
    const double* A = curve + 12;
    // Stands in when A is shorter than 0.001. Its remaining entries are zero, so it acts as a
    // constant direction along the path.
    double fixed[12] = {0.1234567, 0.9876543, 0.2468975};
    if (solidDot(A, A) < 1e-6) A = fixed;
    // Without a path derivative there is no tangent to normalise.
    if (std::sqrt(solidDot(C + 3, C + 3)) < 1e-6) return void(*status = 1);
    double T[3], T1[3], T2[3];
    solidUnit(C + 3, C + 6, C + 9, T, T1, T2);
    double V[3], V1[3], V2[3], tmp[3];
    // T, N and B form the moving frame: N is the unit vector of A x T and B is T x N. The product
    // rule supplies each cross product's derivatives, hence the factor 2 on the mixed terms of the
    // second ones. If A is parallel to T, the cross product vanishes and the evaluation fails.
    solidCross(A, T, V);
    if (std::sqrt(solidDot(V, V)) < 1e-6) return void(*status = 1);
    solidCross(A + 3, T, V1);
    solidCross(A, T1, tmp);
    for (int c = 0; c < 3; ++c) V1[c] += tmp[c];
    solidCross(A + 6, T, V2);
    solidCross(A + 3, T1, tmp);
    for (int c = 0; c < 3; ++c) V2[c] += 2.0 * tmp[c];
    solidCross(A, T2, tmp);
    for (int c = 0; c < 3; ++c) V2[c] += tmp[c];
    double N[3], N1[3], N2[3];
    solidUnit(V, V1, V2, N, N1, N2);
    double B[3], B1[3], B2[3], t2[3];
    solidCross(T, N, B);
    solidCross(T1, N, B1);
    solidCross(T, N1, tmp);
    for (int c = 0; c < 3; ++c) B1[c] += tmp[c];
    solidCross(T2, N, B2);
    solidCross(T1, N1, tmp);
    solidCross(T, N2, t2);
    for (int c = 0; c < 3; ++c) B2[c] += 2.0 * tmp[c] + t2[c];
    const double* frame[3][3] = {{T, T1, T2}, {N, N1, N2}, {B, B1, B2}};
    for (int a = 0; a < 3; ++a)
      for (int d = 0; d < 3; ++d) std::memcpy(e[a][d], frame[a][d], sizeof e[a][d]);
    for (int i = 0; i < 6; ++i) {
      const double* sv = S + 3 * from[i];
      double rel[3];
      // The origin is constant, so it is taken off the point only and not off the derivatives.
      for (int c = 0; c < 3; ++c) rel[c] = sv[c] - (i == 0 ? O[c] : 0.0);
      for (int a = 0; a < 3; ++a) {
        const double E[3] = {solidReal(data, 4 + 3 * a), solidReal(data, 5 + 3 * a), solidReal(data, 6 + 3 * a)};
        q[i][a] = solidDot(E, rel);
      }
    }
  } else {
    CrvevlDbl(path, w, 3, curve, &st);
    if (st > 0) return void(*status = st);
    // Here the frame is the fixed coordinate axes, whose w derivatives stay at the zeros set
    // above, so the profile is moved and scaled without turning.
    for (int a = 0; a < 3; ++a) e[a][0][a] = 1.0;
    for (int i = 0; i < 6; ++i)
      for (int c = 0; c < 3; ++c) q[i][c] = S[3 * from[i] + c] - (i == 0 ? O[c] : 0.0);
  }
  // P = C(w) + s(w) sum_a q_a(u, v) e_a(w), s = 1 + w (k - 1).
  const double sd[3] = {1.0 + w * (k - 1.0), k - 1.0, 0.0};
  const int nv = solidVectorCount(order);
  for (int slot = 0; slot < nv; ++slot) {
    const int a = kSolidSlotIndex[slot][0], b = kSolidSlotIndex[slot][1], c3 = kSolidSlotIndex[slot][2];
    const int qi =
        a == 0 && b == 0 ? 0 : (a == 1 && b == 0 ? 1 : (a == 0 && b == 1 ? 2 : (a == 1 ? 3 : (a == 2 ? 4 : 5))));
    double out[3] = {0.0, 0.0, 0.0};
    // The path depends on w alone, so it adds nothing to a slot with a u or v derivative.
    if (a == 0 && b == 0)
      for (int c = 0; c < 3; ++c) out[c] = curve[3 * c3 + c];
    // Leibniz rule for scale times frame vector: the ww slot sums s e'' + 2 s' e' + s'' e, whose
    // last term drops out as s'' is 0.
    for (int j = 0; j <= c3; ++j) {
      const double coef = (j == 1 && c3 == 2 ? 2.0 : 1.0) * sd[j];
      if (coef == 0.0) continue;
      for (int ax = 0; ax < 3; ++ax)
        for (int c = 0; c < 3; ++c) out[c] += coef * q[qi][ax] * e[ax][c3 - j][c];
    }
    std::memcpy(result + 3 * slot, out, sizeof out);
  }
}

void BLOCK_SOLID_EVAL_DBL(const int32_t* data, const double* u, const double* v, const double* w, const int* n,
                          double* out, int* status) {
  const double a = solidReal(data, 0), b = solidReal(data, 1), c = solidReal(data, 2);
  const int nv = solidVectorCount(*n);
  std::memset(out, 0, sizeof(double) * 3 * nv);
  out[0] = *u * a, out[1] = *v * b, out[2] = *w * c;
  // The first derivatives are the block's edge vectors, one along each axis; the slots above them
  // keep the zeros set above.
  if (nv > 1) out[3] = a, out[7] = b, out[11] = c;
  *status = 0;
}

void TRICUBIC_GRID_EVAL_DBL(const int32_t* data, const double* u, const double* v, const double* w, const int* n,
                            double* out, int* status) {
  const int count[3] = {data[0], data[1], data[2]};
  const double x[3] = {*u, *v, *w};
  int cell[3];
  double delta[3], local[3];
  int first = 3;
  for (int d = 0; d < 3; ++d) {
    if (count[d] < 2) return void(*status = 1);
    // The three breakpoint lists lie one after another, so the start of each follows from the
    // counts before it; after the loop, first is where the cells begin.
    cell[d] = solidFindSpan(data, first, count[d], x[d]);
    const double b0 = solidReal(data, first + cell[d]);
    delta[d] = solidReal(data, first + cell[d] + 1) - b0;
    if (std::fabs(delta[d]) <= 1e-20) return void(*status = 1);
    local[d] = (x[d] - b0) / delta[d];
    first += count[d];
  }
  // Cells run fastest in u. With 3, 4 and 2 breakpoints there are 2 x 3 x 1 cells, and cell (1, 2,
  // 0) has index 1 + 2 * 2 = 5. The cells start at word 3 + 9 = 12, so its data is at 12 + 192 * 5
  // = 972.
  const int index = cell[0] + (count[0] - 1) * (cell[1] + (count[1] - 1) * cell[2]);
  // Local parameters outside 0..1, from a point beyond the grid, are clamped by the callee.
  SolevlDblForm2001(data + first + 192 * index, local[0], local[1], local[2], *n, out, status);
  if (*status != 0) return;
  const int nv = solidVectorCount(*n);
  // The cell's derivatives are in local parameters; each power of a variable costs one division by
  // that span's length, so uu over a span of 0.5 is divided by 0.25.
  for (int s = 1; s < nv; ++s) {
    double f = 1.0;
    for (int d = 0; d < 3; ++d)
      for (int k = 0; k < kSolidSlotIndex[s][d]; ++k) f *= delta[d];
    for (int c = 0; c < 3; ++c) out[3 * s + c] /= f;
  }
}

namespace {

using SolidFormEval = void (*)(const int32_t*, double, double, double, int, double*, int*);

// The by-value evaluator of a solid form; null for a form the dispatcher
// does not evaluate.
SolidFormEval solidFormEval(int32_t form) {
  // A new form needs a row here with an evaluator of this signature, and its code must lie in the
  // range that SolevlDbl accepts. The primitive form has no row because SolevlDbl handles it
  // before the lookup.
  static constexpr struct {
    int32_t form;
    SolidFormEval eval;
  } kForms[] = {{SGM_SOLID_FORM_BEZIER_CELL, SolevlDblForm2001},   {SGM_SOLID_FORM_BLOCK, SolevlDblForm2003Shim},
                {SGM_SOLID_FORM_CELL_GRID, SolevlDblForm2013Shim}, {SGM_SOLID_FORM_LOFT, SolevlDblForm2004},
                {SGM_SOLID_FORM_REVOLVED, SolevlDblForm2005},      {SGM_SOLID_FORM_SCREW, SolevlDblForm2007},
                {SGM_SOLID_FORM_THICKENED, SolevlDblForm2009},     {SGM_SOLID_FORM_SURFACE_BY_ID, SolevlDblForm2014},
                {SGM_SOLID_FORM_SIX_FACES, SolevlDblForm2006},     {SGM_SOLID_FORM_SWEEP, SolevlDblForm2008}};
  for (const auto& f : kForms)
    if (f.form == form) return f.eval;
  return nullptr;
}

}  // namespace

void SolevlDbl(const int32_t* blob, double u, double v, double w, int order, double* result, int* status) {
  *status = 0;
  u = solidClamp01(u), v = solidClamp01(v), w = solidClamp01(w);
  if (blob[0] < SGM_SOLID_FORM_FIRST || blob[0] > SGM_SOLID_FORM_LAST) return void(*status = 1);
  // Code 1 exchanges u and v, 25 reverses w, 24 does both and 0 neither.
  const int code = blob[4];
  if (code != 0 && code != 1 && code != 24 && code != 25) return void(*status = 1);
  const double r[3] = {solidReal(blob, 19) - solidReal(blob, 18), solidReal(blob, 21) - solidReal(blob, 20),
                       solidReal(blob, 23) - solidReal(blob, 22)};
  const bool swap = code == 1 || code == 24;
  const bool backw = code == 24 || code == 25;
  // x places the caller's parameters in the base's order and f holds the derivative of the mapped
  // base parameter for each caller parameter. With code 1 and ranges 0..2 and 0..1, u = 0.2 and v
  // = 0.7 give q1 = 1.4 and q2 = 0.2, and f starts 1, 2 because v drives the longer range.
  const double x[3] = {swap ? v : u, swap ? u : v, backw ? 1.0 - w : w};
  const double f[3] = {swap ? r[1] : r[0], swap ? r[0] : r[1], backw ? -r[2] : r[2]};
  const int32_t* base = blob;
  // Ranges, code and matrix are read from the blob itself, while the form and its data come from
  // the base solid found here.
  if (GeomEvalBaseSolid(blob, &base) != 0) return void(*status = 1);
  const double q1 = solidReal(blob, 18) + x[0] * r[0];
  const double q2 = solidReal(blob, 20) + x[1] * r[1];
  const double q3 = solidReal(blob, 22) + x[2] * r[2];
  // Word 5 holds the position of the form's data counted from 1.
  const int32_t* data = base + (base[5] - 1);
  double local[33] = {};
  if (base[0] == SGM_SOLID_FORM_PRIMITIVE) {
    std::printf("!!!SgmEvalPrimitiveSolid stub:  Stub should never be executed!!!\n");
    *status = 1;
  } else {
    const SolidFormEval eval = solidFormEval(base[0]);
    if (eval == nullptr) return void(*status = 1);
    eval(data, q1, q2, q3, order, local, status);
  }
  if (*status > 0) return;
  // Codes 1 and 24 exchange the u and v places.
  static constexpr int kSwapSource[11] = {0, 2, 1, 3, 4, 6, 5, 8, 7, 9, 10};
  const int nv = solidVectorCount(order);
  for (int s = 0; s < nv; ++s) {
    // With the swap, the caller's uw derivative is the base's vw derivative. Reversing w makes
    // f[2] negative, which flips slots with a single w and leaves ww unchanged.
    const int src = swap ? kSwapSource[s] : s;
    const int* idx = kSolidSlotIndex[s];
    double scale = 1.0;
    for (int d = 0; d < 3; ++d)
      for (int p = 0; p < idx[d]; ++p) scale *= f[d];
    for (int c = 0; c < 3; ++c) result[3 * s + c] = local[3 * src + c] * scale;
  }
  // A zero here means there is no matrix to apply, so the result stands as it is.
  if (blob[3] == 0) return;
  for (int s = 0; s < nv; ++s) {
    double out[3];
    for (int row = 0; row < 3; ++row) {
      const int at = 6 + 4 * row;
      out[row] = solidReal(blob, at) * result[3 * s] + solidReal(blob, at + 1) * result[3 * s + 1] +
                 solidReal(blob, at + 2) * result[3 * s + 2];
      // The matrix is stored by rows of four from word 6 on; its fourth column is a translation
      // and so moves the point but not the derivatives.
      if (s == 0) out[row] += solidReal(blob, at + 3);
    }
    std::memcpy(result + 3 * s, out, sizeof out);
  }
}

void SgmSolidEvaluate(const int32_t* blob, float u, float v, float w, int order, float* result, int* status) {
  double work[SGM_SOLID_RESULT_DOUBLES] = {};
  SolevlDbl(blob, u, v, w, order, work, status);
  // A negative order still runs the evaluation and reports its status but writes no result.
  // Otherwise only the vectors the order asks for are written.
  if (*status > 0 || order < 0) return;
  const int vectors = solidVectorCount(order);
  for (int i = 0; i < 3 * vectors; ++i) result[i] = static_cast<float>(work[i]);
}

int SGM_SOLID_EVALUATE(const int32_t* blob, const float* u, const float* v, const float* w, const int* order,
                       float* result, int* status) {
  SgmSolidEvaluate(blob, *u, *v, *w, *order, result, status);
  // The return value carries no error; callers must look at *status.
  return 0;
}

namespace {

// Moves the two parameters other than `dir` (0, 1, 2) to the nearest point
// of the iso-parametric surface through p[dir] by damped Gauss-Newton steps
// on the solid's first derivatives.
void solidIsoSurfaceStep(const int32_t* blob, int dir, const double* target, double* p) {
  // The free parameters follow dir cyclically, so dir = 1 leaves a = 2 and b = 0.
  const int a = (dir + 1) % 3, b = (dir + 2) % 3;
  for (int it = 0; it < 20; ++it) {
    double r[SGM_SOLID_RESULT_DOUBLES];
    int st = 0;
    SolevlDbl(blob, p[0], p[1], p[2], 1, r, &st);
    if (st != 0) return;
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = target[c] - r[c];
    const double* da = r + 3 * (1 + a);
    const double* db = r + 3 * (1 + b);
    const double aa = solidDot(da, da), ab = solidDot(da, db), bb = solidDot(db, db);
    const double ga = solidDot(da, d), gb = solidDot(db, d);
    const double det = aa * bb - ab * ab;
    double sa = 0.0, sb = 0.0;
    // The determinant is compared with the squared lengths' product, so the test depends on the
    // angle between the derivatives and not on the model's size. The tiny constant keeps the bound
    // above zero when both derivatives vanish.
    if (det > 1e-12 * (aa * bb + 1e-300)) {
      sa = (bb * ga - ab * gb) / det;
      sb = (aa * gb - ab * ga) / det;
    } else {
      // Collapsed iso-surface direction: step along the longer derivative.
      if (aa >= bb && aa > 0.0)
        sa = ga / aa;
      else if (bb > 0.0)
        sb = gb / bb;
    }
    const double na = solidClamp01(p[a] + sa), nb = solidClamp01(p[b] + sb);
    // Judged after clamping, so a parameter pushed against the end of its range counts as still
    // and the loop can stop.
    const bool moved = std::fabs(na - p[a]) > 1e-12 || std::fabs(nb - p[b]) > 1e-12;
    p[a] = na, p[b] = nb;
    if (!moved) return;
  }
}

// Solves J x = d for J with columns c0, c1, c2; false when J is singular
// relative to the lengths of its columns.
bool solidSolve3(const double* c0, const double* c1, const double* c2, const double* d, double* x) {
  // Cramer's rule with each minor determinant written as a cross product of two columns.
  double k12[3], k20[3], k01[3];
  solidCross(c1, c2, k12);
  solidCross(c2, c0, k20);
  solidCross(c0, c1, k01);
  const double det = solidDot(c0, k12);
  const double scale = std::sqrt(solidDot(c0, c0)) * std::sqrt(solidDot(c1, c1)) * std::sqrt(solidDot(c2, c2));
  // Written as a negated greater-than so that a NaN determinant is rejected too.
  if (!(std::fabs(det) > 1e-6 * scale) || scale == 0.0) return false;
  x[0] = solidDot(d, k12) / det;
  x[1] = solidDot(d, k20) / det;
  x[2] = solidDot(d, k01) / det;
  return true;
}

double solidLength(const double* a) { return std::sqrt(solidDot(a, a)); }

void solidXyzToUvw(const float* point, const int32_t* blob, float* u, float* v, float* w, float* result,
                   bool adaptive) {
  const double target[3] = {point[0], point[1], point[2]};
  double p[3] = {*u, *v, *w};
  bool reset = false;
  // The negated form also sends a NaN start to the centre. reset records that the centre has been
  // tried, so no second pass starts from there.
  if (!(p[0] >= 0.0 && p[0] <= 1.0 && p[1] >= 0.0 && p[1] <= 1.0 && p[2] >= 0.0 && p[2] <= 1.0)) {
    p[0] = p[1] = p[2] = 0.5;
    reset = true;
  }
  // The closest iterate is kept across both passes, since neither a Newton step nor clamping is
  // bound to reduce the distance. If the very first evaluation fails, the zeros set here are what
  // the caller receives.
  double bestDist = 10000.0, best[3] = {0.0, 0.0, 0.0}, bestPoint[3] = {0.0, 0.0, 0.0};
  double tol = 1e-6;
  bool first = true;
  auto finish = [&](const double* params, const double* at) {
    *u = static_cast<float>(params[0]), *v = static_cast<float>(params[1]), *w = static_cast<float>(params[2]);
    for (int c = 0; c < 3; ++c) result[c] = static_cast<float>(at[c]);
  };
  for (int pass = 0; pass < 2; ++pass) {
    bool usedIso = false;
    for (int i = 1; i <= 25; ++i) {
      double r[SGM_SOLID_RESULT_DOUBLES];
      int st = 0;
      SolevlDbl(blob, p[0], p[1], p[2], 1, r, &st);
      if (st != 0) break;
      double d[3];
      for (int c = 0; c < 3; ++c) d[c] = r[c] - target[c];
      const double dist = solidLength(d);
      if (dist <= tol) return finish(p, r);
      const double dsum = solidLength(r + 3) + solidLength(r + 6) + solidLength(r + 9);
      // Set once, after the first iterate was tested against 1e-6. For a target 100 from the
      // origin, g = 0.001 and dsum = 30 the sum is 0.001 + 0.00001 + 0.00003 = 0.00104, below the
      // cap of 3. The cap keeps the tolerance small next to the solid's own extent.
      if (first && adaptive) {
        const float g = SgmGeoTolOrFallback();
        tol = std::fmax(std::fmin(1e-5 * solidLength(target) + 0.01 * g + 1e-6 * dsum, 0.1 * dsum), 1e-6);
      }
      first = false;
      if (dist < bestDist) {
        bestDist = dist;
        std::memcpy(best, p, sizeof best);
        std::memcpy(bestPoint, r, sizeof bestPoint);
      }
      double step[3];
      if (solidSolve3(r + 3, r + 6, r + 9, d, step)) {
        // d is point minus target, so the solved step is subtracted.
        for (int c = 0; c < 3; ++c) p[c] = solidClamp01(p[c] - step[c]);
        continue;
      }
      // Singular derivatives: steps on iso-parametric surfaces, only in the
      // degenerate direction when exactly one derivative collapses and the
      // others are independent.
      int degenerate = 0, which = -1;
      for (int k = 0; k < 3; ++k)
        if (solidLength(r + 3 * (k + 1)) < tol) ++degenerate, which = k;
      bool parallel = false;
      for (int k = 0; k < 3; ++k)
        for (int m = k + 1; m < 3; ++m) {
          const double lk = solidLength(r + 3 * (k + 1)), lm = solidLength(r + 3 * (m + 1));
          // Collapsed derivatives have no usable direction and are left out of the angle test.
          if (lk < tol || lm < tol) continue;
          const double cosv = solidDot(r + 3 * (k + 1), r + 3 * (m + 1)) / (lk * lm);
          if (std::fabs(std::fabs(cosv) - 1.0) < 0.0001) parallel = true;
        }
      // The call holds the collapsed parameter and moves the other two. From iteration 22 on, or
      // when the derivatives are parallel, each parameter is held in turn instead, each run
      // starting where the last one ended.
      if (degenerate == 1 && !parallel && i < 22) {
        solidIsoSurfaceStep(blob, which, target, p);
      } else {
        for (int k = 0; k < 3; ++k) solidIsoSurfaceStep(blob, k, target, p);
      }
      usedIso = true;
    }
    // A second pass from the centre is made only when this one met singular derivatives and did
    // not itself start there.
    if (reset || !usedIso) break;
    p[0] = p[1] = p[2] = 0.5;
    reset = true;
  }
  finish(best, bestPoint);
}

}  // namespace

void SOLID_XYZ_TO_UVW(const float* point, const int32_t* blob, float* u, float* v, float* w, float* result) {
  // The tolerance adapts to the size of the target and the solid.
  solidXyzToUvw(point, blob, u, v, w, result, true);
}

void SOLID_XYZ_TO_UVW_E2(const float* point, const int32_t* blob, float* u, float* v, float* w, float* result) {
  // Keeps the fixed distance tolerance of 1e-6.
  solidXyzToUvw(point, blob, u, v, w, result, false);
}

void BEZIER_SOLID_EVAL(const float* cell, const float* u, const float* v, const float* w, const int* order,
                       float* result, int* status) {
  *status = 0;
  const double p[3] = {solidClamp01(*u), solidClamp01(*v), solidClamp01(*w)};
  // Stops at ten vectors: unlike solidVectorCount, no order gives the uvw derivative here.
  const int nv = *order <= 0 ? 1 : (*order == 1 ? 4 : (*order == 2 ? 7 : 10));
  double basis[3][4][4];
  // Computes its basis afresh, so it neither reads nor changes the cache of SolevlDblForm2001,
  // though the control values are laid out the same way.
  for (int d = 0; d < 3; ++d) solidBernstein(p[d], basis[d]);
  for (int s = 0; s < nv; ++s) {
    const int* idx = kSolidSlotIndex[s];
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) {
          const double fjk = basis[1][idx[1]][j] * basis[2][idx[2]][k];
          for (int i = 0; i < 4; ++i) sum += cell[64 * c + 16 * k + 4 * j + i] * basis[0][idx[0]][i] * fjk;
        }
      result[3 * s + c] = static_cast<float>(sum);
    }
  }
}

void SolidPinnedIsoSteps(const int32_t* blob, const int* selector, const float* pinned, const float* point,
                         const float* start, float* result) {
  // The selector counts from 1; values outside 1..3 take the nearest end.
  const int dir = *selector < 1 ? 0 : (*selector > 3 ? 2 : *selector - 1);
  double p[3] = {start[0], start[1], start[2]};
  // The pinned value is returned as given, without clamping, while the two free start values are
  // first brought into 0..1.
  p[dir] = *pinned;
  for (int d = 0; d < 3; ++d)
    if (d != dir) p[d] = solidClamp01(p[d]);
  const double target[3] = {point[0], point[1], point[2]};
  solidIsoSurfaceStep(blob, dir, target, p);
  for (int d = 0; d < 3; ++d) result[d] = static_cast<float>(p[d]);
}
