// Curve evaluation: dispatcher, analytic forms and the single-precision
// front.
#include "geom/eval/geocurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geom/eval/evrec/evrecordeval.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geobasis.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geocurveforms.h"

namespace {

// Reads word i, counted from 0, as a single-precision real and widens it; the bits are copied
// because the same array also holds integers.
double curveReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// Clears derivative rows first..n, three values each; nothing is written when n is below first.
void curveZeroFrom(double* out, int first, int n) {
  for (int k = first; k <= n; ++k) out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = 0.0;
}

// Rows 0..3 of the cubic bases at s: value, first, second, third
// derivative of each of the four functions.
void curveHermiteRows(double s, double rows[4][4]) { HermiteBasisDbl(s, 4, &rows[0][0]); }

// The columns keep the order of CubicPowerTermsDbl, cubic term first, so the segments combined
// with them must store the cubic coefficient first. CubicSegmentEval reverses the columns for its
// constant-first data.
void curvePowerRows(double s, double rows[4][4]) { CubicPowerTermsDbl(s, 4, &rows[0][0]); }

// out[3k + c] = scale^k * sum_j rows[k][j] * segment[4c + j] for k = 0..n.
void curveCombine(const int32_t* segment, const double rows[4][4], int n, double scale, double* out) {
  // f holds scale^k. There are only four rows and n is not limited here, so callers must pass n <=
  // 3.
  double f = 1.0;
  for (int k = 0; k <= n; ++k) {
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int j = 0; j < 4; ++j) v += rows[k][j] * curveReal(segment, 4 * c + j);
      out[3 * k + c] = v * f;
    }
    f *= scale;
  }
}

// 1-based span of x among the m + 1 breakpoints starting at word `first`:
// the first i with x <= b(i + 1), else m.
int curveSpan(const int32_t* data, int first, int m, double x) {
  // Breakpoint i + 1 lies at data[first + i]. A joint belongs to the span on its left: with 0,
  // 0.5, 1, x = 0.5 gives 1 and x = 0.6 gives 2. An x below the first breakpoint gives 1, one
  // above the last gives m.
  for (int i = 1; i <= m; ++i)
    if (x <= curveReal(data, first + i)) return i;
  return m;
}

// The data part of a blob: word (word 5 - 1).
const int32_t* curveData(const int32_t* blob) { return blob + blob[5] - 1; }

}  // namespace

// The data is the start point and the end point, three reals each. t is not limited to 0..1, so
// the line runs on past its ends. The status is left as the caller set it.
void LINE_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int*) {
  for (int c = 0; c < 3; ++c) {
    const double a = curveReal(data, c), b = curveReal(data, 3 + c);
    out[c] = a + *t * (b - a);
    if (*n >= 1) out[3 + c] = b - a;
  }
  curveZeroFrom(out, 2, *n);
}

// An arc in a plane of constant z, its angle running linearly from t0 to t1. Every derivative with
// respect to t gains one more factor dt, so an angle range of 2 multiplies the third derivative by
// 8.
void ARC_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const double z = curveReal(data, 0), x0 = curveReal(data, 1), y0 = curveReal(data, 2), r = curveReal(data, 3);
  const double t0 = curveReal(data, 4), t1 = curveReal(data, 5);
  const double dt = t1 - t0, theta = t0 + *t * dt;
  const double c = std::cos(theta), s = std::sin(theta);
  out[0] = x0 + r * c;
  out[1] = y0 + r * s;
  out[2] = z;
  if (*n >= 1) out[3] = -r * dt * s, out[4] = r * dt * c, out[5] = 0.0;
  if (*n >= 2) out[6] = -r * dt * dt * c, out[7] = -r * dt * dt * s, out[8] = 0.0;
  if (*n >= 3) {
    const double dt3 = dt * dt * dt;
    out[9] = r * dt3 * s, out[10] = -r * dt3 * c, out[11] = 0.0;
  }
  *status = 0;
}

// Evaluates the conic in its own axes first, as lx and ly with their derivatives, then turns the
// result into x and y at a constant z. Kind 1 uses cosine and sine, kind 2 secant and tangent,
// kind 3 a quadratic in each coordinate. Another kind sets status 1 and leaves out untouched.
void CONIC_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const int kind = data[0];
  if (kind < 1 || kind > 3) {
    *status = 1;
    return;
  }
  // Local x', y' and their derivatives with respect to t.
  double lx[4] = {}, ly[4] = {};
  double rc, rs;
  if (kind == 3) {
    const double s0 = curveReal(data, 2), s1 = curveReal(data, 3);
    // The quadratic and linear coefficients of x and y come first; the two constants follow as a
    // pair.
    const double cx2 = curveReal(data, 4), cx1 = curveReal(data, 5), cy2 = curveReal(data, 6), cy1 = curveReal(data, 7);
    const double cx0 = curveReal(data, 8), cy0 = curveReal(data, 9);
    rc = curveReal(data, 10), rs = curveReal(data, 11);
    const double ds = s1 - s0, s = s0 + *t * ds;
    lx[0] = cx0 + cx1 * s + cx2 * s * s, ly[0] = cy0 + cy1 * s + cy2 * s * s;
    lx[1] = (cx1 + 2.0 * cx2 * s) * ds, ly[1] = (cy1 + 2.0 * cy2 * s) * ds;
    // lx[3] and ly[3] keep their initial zeros, the true third derivative of a quadratic.
    lx[2] = 2.0 * cx2 * ds * ds, ly[2] = 2.0 * cy2 * ds * ds;
  } else {
    const double a = curveReal(data, 2), b = curveReal(data, 3);
    const double t0 = curveReal(data, 4), t1 = curveReal(data, 5);
    const double x0 = curveReal(data, 6), y0 = curveReal(data, 7);
    rc = curveReal(data, 8), rs = curveReal(data, 9);
    const double d = t1 - t0, th = t0 + *t * d;
    if (kind == 1) {
      const double c = std::cos(th), s = std::sin(th);
      lx[0] = x0 + a * c, ly[0] = y0 + b * s;
      lx[1] = -a * s * d, ly[1] = b * c * d;
      lx[2] = -a * c * d * d, ly[2] = -b * s * d * d;
      lx[3] = a * s * d * d * d, ly[3] = -b * c * d * d * d;
    } else {
      const double sec = 1.0 / std::cos(th), tn = std::tan(th);
      // Derivatives of sec and tan with respect to the angle, orders 0..3.
      const double dsec[4] = {sec, sec * tn, sec * (sec * sec + tn * tn),
                              sec * tn * tn * tn + 5.0 * sec * sec * sec * tn};
      const double dtan[4] = {tn, sec * sec, 2.0 * sec * sec * tn, 2.0 * std::pow(sec, 4) + 4.0 * sec * sec * tn * tn};
      // The sign of this word chooses the local axis that takes the secant: x when negative,
      // otherwise y.
      const bool secInX = curveReal(data, 10) < 0.0;
      double f = 1.0;
      for (int k = 0; k < 4; ++k) {
        lx[k] = (secInX ? a * dsec[k] : a * dtan[k]) * f;
        ly[k] = (secInX ? b * dtan[k] : b * dsec[k]) * f;
        f *= d;
      }
      // The centre is added after the loop, so it shifts the position and no derivative.
      lx[0] += x0, ly[0] += y0;
    }
  }
  const double z = curveReal(data, 1);
  for (int k = 0; k <= *n && k <= 3; ++k) {
    // Position and derivatives share the same turn. With rc = 0 and rs = 1 the local point (1, 0)
    // goes to (0, -1).
    out[3 * k] = rc * lx[k] + rs * ly[k];
    out[3 * k + 1] = rc * ly[k] - rs * lx[k];
    out[3 * k + 2] = k == 0 ? z : 0.0;
  }
  *status = 0;
}

// The data is the vertex stride, the vertex count, one breakpoint per vertex, then the vertices.
// Words of a vertex after its first three are skipped.
void POLYLINE_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const int stride = data[0], count = data[1];
  if (count < 2 || stride < 3) {
    *status = 1;
    return;
  }
  // A t beyond the last breakpoint keeps this last span and is extrapolated along it.
  int i = count - 1;  // 1-based span
  for (int k = 1; k <= count - 1; ++k)
    if (*t <= curveReal(data, 1 + k + 1)) {
      i = k;
      break;
    }
  const double bi = curveReal(data, 1 + i), bj = curveReal(data, 2 + i);
  const int32_t* vi = data + count + 2 + stride * (i - 1);
  const int32_t* vj = vi + stride;
  const double delta = bj - bi;
  if (!(delta != 0.0)) {
    *status = 1;
    return;
  }
  for (int c = 0; c < 3; ++c) {
    const double a = curveReal(vi, c), b = curveReal(vj, c);
    // With breakpoints 0, 0.25, 1 and t = 0.4, span 2 is used at (0.4 - 0.25) / 0.75 = 0.2 of its
    // length.
    out[c] = a + ((*t - bi) / delta) * (b - a);
    if (*n >= 1) out[3 + c] = (b - a) / delta;
  }
  curveZeroFrom(out, 2, *n);
  *status = 0;
}

// The data is the span count m, m + 1 breakpoints and 12 coefficients per span. Each span has its
// own parameter from 0 to 1, hence the factor 1 / delta for each derivative.
void HERMITE_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const int m = data[0];
  if (m < 1) {
    *status = 1;
    return;
  }
  const int i = curveSpan(data, 1, m, *t);
  const double bi = curveReal(data, i), delta = curveReal(data, i + 1) - bi;
  // Written as a negated comparison so that a NaN length is refused along with a too short one.
  if (!(std::fabs(delta) >= 1e-10)) {
    *status = 1;
    return;
  }
  double rows[4][4];
  curveHermiteRows((*t - bi) / delta, rows);
  curveCombine(data + m + 2 + 12 * (i - 1), rows, *n, 1.0 / delta, out);
  *status = 0;
}

void POWER_PWC_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const int m = data[0];
  if (m < 1) {
    *status = 1;
    return;
  }
  // Here t is a fraction of the whole breakpoint range, not a breakpoint value. For breakpoints
  // from 0 to 4, t = 0.5 means x = 2.
  const double b1 = curveReal(data, 1), delta = curveReal(data, m + 1) - b1;
  const double x = b1 + *t * delta;
  const int i = curveSpan(data, 1, m, x);
  double rows[4][4];
  // The polynomial runs in the plain distance from the start of the span, not divided by its
  // length. Derivatives therefore scale by dx/dt, the whole range, and an empty span causes no
  // division.
  curvePowerRows(x - curveReal(data, i), rows);
  curveCombine(data + m + 2 + 12 * (i - 1), rows, *n, delta, out);
  *status = 0;
}

// A curve in two coordinates: out holds pairs, so derivative k is at out[2 * k] and out[2 * k +
// 1], unlike the triples of the other forms.
void UV_HERMITE_CURVE_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out, int* status) {
  const int m = data[2];
  if ((data[0] != 2 && data[0] != 12) || m < 1) {
    *status = 1;
    return;
  }
  // The loop below moves forward past empty spans. With breakpoints 0, 0, 1 and t = 0 the search
  // gives span 1, and span 2 is evaluated. If no span with length remains, the status is 1.
  int i = curveSpan(data, 3, m, *t);
  while (i <= m && !(std::fabs(curveReal(data, 3 + i) - curveReal(data, 2 + i)) > 1e-20)) ++i;
  if (i > m) {
    *status = 1;
    return;
  }
  *status = 0;
  const int nd = *n < 0 ? 0 : (*n > 3 ? 3 : *n);
  for (int k = 0; k <= 2 * nd + 1; ++k) out[k] = 0.0;
  const double bi = curveReal(data, 2 + i), delta = curveReal(data, 3 + i) - bi;
  double rows[4][4];
  curveHermiteRows((*t - bi) / delta, rows);
  const int32_t* segment = data + m + 4 + 8 * (i - 1);
  double f = 1.0;
  for (int k = 0; k <= nd; ++k) {
    for (int c = 0; c < 2; ++c) {
      double v = 0.0;
      for (int j = 0; j < 4; ++j) v += rows[k][j] * curveReal(segment, 4 * c + j);
      // f is delta^k, which turns a derivative in the span's own parameter into one in t.
      out[2 * k + c] = v / f;
    }
    f *= delta;
  }
}

// Several Hermite curves share one set of breakpoints, and each span stores 12 coefficients for
// every member in turn. Member k is written as its own block of 12 doubles at out + 12 * k,
// whatever the derivative order.
void CURVE_BUNDLE_EVAL_DBL(const int32_t* data, const double* t, const int* code, double* out, int* status) {
  const int m = data[0], members = data[1];
  if (m < 1 || members < 1) {
    *status = 1;
    return;
  }
  // The units digit of code is the derivative order and the tens count the further members: 21
  // asks for three members with first derivatives. Members the data does not have are left out.
  const int asked = *code / 10 + 1;
  const int count = asked < members ? asked : members;
  const int nd = *code % 10 > 3 ? 3 : (*code % 10 < 0 ? 0 : *code % 10);
  const int i = curveSpan(data, 2, m, *t);
  const double bi = curveReal(data, 1 + i), delta = curveReal(data, 2 + i) - bi;
  if (!(std::fabs(delta) >= 1e-10)) {
    *status = 1;
    return;
  }
  double rows[4][4];
  curveHermiteRows((*t - bi) / delta, rows);
  const int32_t* span = data + m + 3 + 12 * members * (i - 1);
  for (int k = 0; k < count; ++k) curveCombine(span + 12 * k, rows, nd, 1.0 / delta, out + 12 * k);
  *status = 0;
}

void BEZIER_SEGMENT_EVAL_DBL(const int32_t* data, const double* t, const int* n, double* out) {
  CubicSegmentEvalDbl(false, 3, data, *t, *n, out);
}

// Maps t to the form's own parameter, lets the evaluator of the form fill result, then applies the
// chain rule and the placement. The status is cleared first because the line and Bezier evaluators
// do not set it.
void CrvevlDbl(const int32_t* blob, double t, int order, double* result, int* status) {
  *status = 0;
  const int32_t form = blob[0];
  // The header's range and direction are read before the form data.
  if (form < SGM_CURVE_FORM_FIRST || form > SGM_CURVE_FORM_LAST || blob[1] < SGM_CURVE_HEADER_LENGTH) {
    *status = 1;
    return;
  }
  // A parameter that is not a number names no point.
  if (!std::isfinite(t)) {
    *status = 1;
    return;
  }
  const double r0 = curveReal(blob, 18), r1 = curveReal(blob, 19);
  // A non-zero blob[4] reverses the curve. For the range 2 to 5, t = 0.25 then gives d = -3 and T
  // = 4.25, and the sign of d also turns the odd derivatives.
  const double d = blob[4] == 0 ? r1 - r0 : r0 - r1;
  const double T = blob[4] == 0 ? r0 + t * d : r1 + t * d;
  // Only the form and its data come from the base curve; range, direction and placement below stay
  // those of blob.
  const int32_t* base = blob;
  // A reference's id word lies inside it before it is followed.
  if (form == SGM_CURVE_FORM_REFERENCE && (!SgmCurveFormDataFits(blob) || GeomEvalBaseCurve(blob, &base) != 0)) {
    *status = 1;
    return;
  }
  // Counts that reach past the blob's length are bad data.
  if (!SgmCurveFormDataFits(base)) {
    *status = 1;
    return;
  }
  const int m = order % 10 < 0 ? 0 : (order % 10 > 3 ? 3 : order % 10);
  const int32_t* data = curveData(base);
  int blocks = 1;
  switch (base[0]) {
    case SGM_CURVE_FORM_HERMITE:
      HERMITE_PWC_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_NURBS:
      // The result holds three coordinates a derivative.
      if (data[2] != 3)
        *status = 1;
      else
        NURBS_CURVE_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_POWER:
      POWER_PWC_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_ARC:
      ARC_CURVE_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_COMPOSITE:
      // The composite gets the full order rather than m, since the member it reaches may be a
      // bundle that needs the tens digit. The block count is then taken from that member.
      CrvevlDblForm105(data, SgmCurveDataWords(base), T, order, result, status);
      if (*status == 0 && order > 3) {
        const int32_t* member = nullptr;
        CrvevlDblForm105Member(data, T, &member);
        blocks = CrvevlDblBlocks(member, order);
      }
      break;
    case SGM_CURVE_FORM_LINE:
      LINE_CURVE_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_CONIC:
      CONIC_CURVE_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_POLYLINE:
      POLYLINE_CURVE_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_RATIONAL_BEZIER:
      RATIONAL_BEZIER_PWC_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_ON_SURFACE:
      // The carried surface's extrapolation flag is the one word written.
      CrvevlDblForm110(const_cast<int32_t*>(data), T, m, result, status);
      break;
    case SGM_CURVE_FORM_BEZIER:
      BEZIER_SEGMENT_EVAL_DBL(data, &T, &m, result);
      break;
    case SGM_CURVE_FORM_OFFSET:
      CrvevlDblForm113(data, T, m, result, status);
      break;
    case SGM_CURVE_FORM_MODELLER:
      // Any failure of the modeller ends the dispatch before the chain rule
      // and the placement.
      if (GeomEvalModellerCurve(data, t, blob, order, T, result) != 0) {
        *status = 1;
        return;
      }
      break;
    case SGM_CURVE_FORM_DOUBLE_POLY:
      DOUBLE_POLY_PWC_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_POLY:
      POLY_PWC_EVAL_DBL(data, &T, &m, result, status);
      break;
    case SGM_CURVE_FORM_BUNDLE: {
      // Rebuilds the code with its units digit limited to 3; an order up to 3 asks for the first
      // member alone.
      const int code = order > 3 ? 10 * (order / 10) + m : m;
      CURVE_BUNDLE_EVAL_DBL(data, &T, &code, result, status);
      blocks = CrvevlDblBlocks(base, order);
      break;
    }
    case SGM_CURVE_FORM_PROJECTED:
      CrvevlDblForm120(data, T, m, result, status);
      break;
    case SGM_CURVE_FORM_RECORD:
      CrvevlDblForm118(data, T, m, result, status);
      break;
    case SGM_CURVE_FORM_INVOLUTE:
      CrvevlDblForm121(data, T, m, result, status);
      break;
    default:
      *status = 1;
  }
  // Only status 1 stops here; another value set by a form's evaluator still gets scaled and placed
  // and is passed on to the caller.
  if (*status == 1) return;
  for (int blk = 0; blk < blocks; ++blk) {
    double* r = result + 12 * blk;
    double scale = 1.0;
    for (int k = 1; k <= m; ++k) {
      // The evaluators differentiate with respect to T, so derivative k needs d^k.
      scale *= d;
      for (int c = 0; c < 3; ++c) r[3 * k + c] *= scale;
    }
    // blob[3] equal to 0 means no placement. Otherwise words 6 to 17 hold three rows of four
    // reals, the last of each row being the translation.
    if (blob[3] == 0) continue;
    for (int k = 0; k <= m; ++k) {
      // All three rows read the old coordinates, so the new ones are gathered in v before r is
      // overwritten.
      double v[3];
      for (int row = 0; row < 3; ++row) {
        const int w = 6 + 4 * row;
        v[row] = curveReal(blob, w) * r[3 * k] + curveReal(blob, w + 1) * r[3 * k + 1] +
                 curveReal(blob, w + 2) * r[3 * k + 2];
        // Derivatives are turned but not shifted, and of the positions only the first block's is
        // shifted.
        if (k == 0 && blk == 0) v[row] += curveReal(blob, w + 3);
      }
      for (int c = 0; c < 3; ++c) r[3 * k + c] = v[c];
    }
  }
  // Control points, ranges or placements that are not finite give no point.
  for (int i = 0; i < 12 * (blocks - 1) + 3 * (m + 1); ++i)
    if (!std::isfinite(result[i])) {
      *status = 1;
      return;
    }
}

// The return value is 0 in every case; failure shows only in status.
int CRVEVL_DBL(const int32_t* blob, const double* t, const int* order, double* result, int* status) {
  CrvevlDbl(blob, *t, *order, result, status);
  return 0;
}

int CrvevlDblBlocks(const int32_t* blob, int order) {
  if (blob[0] != SGM_CURVE_FORM_BUNDLE || order <= 3) return 1;
  // Order 21 asks for three blocks, and a bundle of two members gives two. Only the blob passed in
  // is examined, so a reference to a bundle counts as one block here.
  return std::min(order / 10 + 1, curveData(blob)[1]);
}

void SgmCurveEvaluate(const int32_t* blob, float t, int order, float* result, int* status) {
  // The data must be known to fit before CrvevlDblBlocks below reads the member count from it.
  if (blob[0] < SGM_CURVE_FORM_FIRST || blob[0] > SGM_CURVE_FORM_LAST || !SgmCurveFormDataFits(blob)) {
    *status = 1;
    return;
  }
  // Member blocks copied: more than one only for a bundle asked for further
  // members; the work area holds every block the dispatcher may write
  // (order / 10 + 1 at most, also for a bundle reached through a reference
  // or a composite).
  const int members = CrvevlDblBlocks(blob, order);
  const int capacity = order > 3 ? order / 10 + 1 : 1;
  // The zero fill is needed: with several blocks and fewer than three derivatives, the finite test
  // at the end of CrvevlDbl also runs over the unused places between blocks.
  double small[24] = {};
  std::vector<double> large;
  double* work = small;
  // Two blocks fit in small. Order 31 has room for four blocks, so 48 doubles are allocated.
  if (capacity > 2) {
    large.assign(static_cast<size_t>(12) * capacity, 0.0);
    work = large.data();
  }
  CrvevlDbl(blob, t, order, work, status);
  if (*status == 1) return;
  const int m = order % 10 < 0 ? 0 : (order % 10 > 3 ? 3 : order % 10);
  // Values beyond single precision give no point.
  for (int k = 0; k < members; ++k)
    for (int i = 0; i < 3 * (m + 1); ++i)
      if (!(std::fabs(work[12 * k + i]) <= std::numeric_limits<float>::max())) {
        *status = 1;
        return;
      }
  // Copying starts only after every value has passed, so result keeps its contents whenever the
  // status is 1. Blocks stay 12 apart, and places above derivative m are not written.
  for (int k = 0; k < members; ++k)
    for (int i = 0; i < 3 * (m + 1); ++i) result[12 * k + i] = static_cast<float>(work[12 * k + i]);
}

int SGM_CURVE_EVALUATE(const int32_t* blob, const float* t, const int* order, float* result, int* status) {
  SgmCurveEvaluate(blob, *t, *order, result, status);
  return 0;
}
