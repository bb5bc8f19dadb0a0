/*
 * Evaluates single cubic segments, and a plane map built from them, by forming a table of basis
 * values and multiplying it with four stored coefficients per coordinate. CubicSegmentEvalDbl
 * works in doubles and leaves the parameter as given; CubicSegmentEval can clamp it, also takes
 * power coefficients, and rounds to single precision only when storing. The upper-case and
 * by-value entries just fix basis, size and clamping. HERMITE_COONS_MAP_EVAL walks the four sides
 * of its record in storage order, evaluates each through csCoonsSide, then blends them with the
 * corners.
 */
#include "geom/eval/geocubicseg.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "geom/eval/geobasis.h"

void CubicSegmentEvalDbl(bool hermite, int d, const void* segment, double t, int n, double* out) {
  // The first-derivative row is always formed.
  const int rows = n + 1 < 2 ? 2 : (n + 1 > 4 ? 4 : n + 1);
  // One row of four values per derivative order: entry 4 * k + j weighs coefficient j in the k-th
  // derivative.
  double basis[20];
  if (hermite)
    HermiteBasisDbl(t, rows, basis);
  else
    BezierBasisDbl(t, rows, basis);
  // For n = 0 the derivative row is formed but not stored, so out needs room for d values only.
  const int last = n < 0 ? 0 : (n > 3 ? 3 : n);
  const auto* words = static_cast<const unsigned char*>(segment);
  for (int c = 0; c < d; ++c) {
    float coef[4];
    // Coordinate c starts 16 * c bytes in, four floats each; copying the bytes lets segment point
    // at untyped words.
    std::memcpy(coef, words + 16 * c, sizeof coef);
    for (int k = 0; k <= last; ++k) {
      double v = 0.0;
      for (int j = 0; j < 4; ++j) v += basis[4 * k + j] * coef[j];
      out[k * d + c] = v;
    }
  }
}

void HERMITE_SEGMENT_EVAL_N_DBL(const int* d, const float* segment, const double* t, const int* n, double* out) {
  CubicSegmentEvalDbl(true, *d, segment, *t, *n, out);
}

void TRIM_LOOP_SEGMENT_EVAL(const float* segment, const double* t, const int* n, double* out) {
  CubicSegmentEvalDbl(true, 3, segment, *t, *n, out);
}

void CubicSegmentEval(CubicSegmentBasis basis, bool clamp, int d, const float* c, float t, int order, float* out) {
  if (d < 1) return;
  if (clamp) {
    if (t > 1.0f) t = 1.0f;
    if (t < 0.0f) t = 0.0f;
  }
  const int rows = order + 1 < 2 ? 2 : (order + 1 > 4 ? 4 : order + 1);
  const double x = t;
  double table[20];
  switch (basis) {
    case CubicSegmentBasis::Hermite:
      HermiteBasisDbl(x, rows, table);
      break;
    case CubicSegmentBasis::Bezier:
      BezierBasisDbl(x, rows, table);
      break;
    case CubicSegmentBasis::Power:
      CubicPowerTermsDbl(x, rows, table);
      // Constant term first, as the coefficients are stored.
      for (int r = 0; r < rows; ++r) {
        // Reverses the four columns of each row, derivative rows included, so that column j meets
        // coefficient j of the loop below.
        std::swap(table[4 * r], table[4 * r + 3]);
        std::swap(table[4 * r + 1], table[4 * r + 2]);
      }
      break;
  }
  const int last = order < 0 ? 0 : (order > 3 ? 3 : order);
  for (int i = 0; i < d; ++i) {
    const float* ci = c + 4 * i;
    for (int k = 0; k <= last; ++k) {
      double s = 0.0;
      for (int j = 0; j < 4; ++j) s += table[4 * k + j] * ci[j];
      out[k * d + i] = static_cast<float>(s);
    }
  }
}

void HERMITE_SEGMENT_EVAL(const int* d, const float* c, const float* t, const int* order, float* out) {
  CubicSegmentEval(CubicSegmentBasis::Hermite, true, *d, c, *t, *order, out);
}

void BEZIER_SEGMENT_EVAL(const float* c, const float* t, const int* order, float* out) {
  CubicSegmentEval(CubicSegmentBasis::Bezier, true, 3, c, *t, *order, out);
}

void POWER_SEGMENT_EVAL(const float* c, const float* t, const int* order, float* out) {
  CubicSegmentEval(CubicSegmentBasis::Power, false, 3, c, *t, *order, out);
}

void CURVE_PARAM_CLAMP_EVAL(const float* c, const float* t, const int* order, float* out) {
  CubicSegmentEval(CubicSegmentBasis::Hermite, true, 3, c, *t, *order, out);
}

void BezierSegmentEval(const float* c, float t, int order, float* out) { BEZIER_SEGMENT_EVAL(c, &t, &order, out); }

void CurveParamClampEval(const float* c, float t, int order, float* out) { CURVE_PARAM_CLAMP_EVAL(c, &t, &order, out); }

namespace {

// The record mixes integers and reals in 32-bit words; copying the bits reads a real without a
// pointer cast.
float csCoonsReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// One side at s: value, first and second derivative (x, y each) in its own
// parameter. side points at the side's span count; returns the word after
// the side.
const int32_t* csCoonsSide(const int32_t* side, float s, float* val, float* d1, float* d2) {
  const int n = side[0];
  const int32_t* b = side + 1;  // b(1) at b[0]
  const int32_t* spans = side + n + 2;
  const int count = n + 1;
  int k = FIND_SPAN(&count, b, &s);
  if (k < 1) k = 1;
  auto br = [&](int i) { return csCoonsReal(b, i - 1); };
  int span = k;
  float len = br(k + 1) - br(k);
  float t;
  if (std::fabs(len) > 1e-9f || len != len) {
    t = (s - br(k)) / len;
  } else if (n == 1) {
    t = 0.0f;
  } else {
    // A zero-length span borrows the one before it, or the second when it is the first. With
    // breakpoints 0, 0.5, 0.5, 1 and k = 2, span 1 is used and s = 0.5 gives t = 1, its end.
    span = k == 1 ? 2 : k - 1;
    len = br(span + 1) - br(span);
    t = std::fabs(len) > 1e-9f ? (s - br(span)) / len : 0.0f;
  }
  // Keeps the divisions of the derivatives below finite when the neighbour is empty too.
  if (std::fabs(len) <= 1e-9f) len = 1.0f;
  float c[8];
  std::memcpy(c, spans + 8 * (span - 1), sizeof c);
  float out[6];
  const int two = 2, order = 2;
  // This entry clamps t to 0..1, which is what holds a side at its end values beyond its
  // breakpoints.
  HERMITE_SEGMENT_EVAL(&two, c, &t, &order, out);
  for (int i = 0; i < 2; ++i) {
    val[i] = out[i];
    // Chain rule from t back to s: a span of length 0.5 doubles the first derivative and
    // quadruples the second.
    d1[i] = out[2 + i] / len;
    d2[i] = out[4 + i] / (len * len);
  }
  // One count, n + 1 breakpoints and 8 * n coefficients: 20 words for n = 2.
  return side + 9 * n + 2;
}

}  // namespace

void HERMITE_COONS_MAP_EVAL(const int32_t* record, const float* u, const float* v, const int* order, float* out,
                            int* status) {
  *status = 0;
  float c[4][2], c1[4][2], c2[4][2];
  const int32_t* w = record + 1;
  // Sides 0 and 2 run in v, sides 1 and 3 in u. After the fourth, w stands on the corners.
  for (int s = 0; s < 4; ++s) w = csCoonsSide(w, s % 2 == 0 ? *v : *u, c[s], c1[s], c2[s]);
  float corner[8];
  std::memcpy(corner, w, sizeof corner);
  const double U = *u, V = *v, mu = 1.0 - U, mv = 1.0 - V;
  for (int i = 0; i < 2; ++i) {
    const double A = corner[i], B = corner[2 + i], C = corner[4 + i], D = corner[6 + i];
    // The two side blends count each corner twice, so the bilinear corner blend is taken off once.
    // At u = v = 0 this leaves c[0] + c[3] - A, which is A when both sides start there.
    const double p =
        mu * c[0][i] + U * c[2][i] + mv * c[3][i] + V * c[1][i] - mu * mv * A - mu * V * B - U * V * C - U * mv * D;
    out[i] = static_cast<float>(p);
    if (*order == 0) continue;
    const double pu = c[2][i] - c[0][i] + mv * c1[3][i] + V * c1[1][i] + mv * A + V * B - V * C - mv * D;
    const double pv = mu * c1[0][i] + U * c1[2][i] - c[3][i] + c[1][i] + mu * A - mu * B - U * C + U * D;
    const double puv = c1[2][i] - c1[0][i] - c1[3][i] + c1[1][i] - A + B - C + D;
    out[2 + i] = static_cast<float>(puv);
    out[4 + i] = static_cast<float>(pu);
    out[6 + i] = static_cast<float>(pv);
    if (*order == 1) continue;
    // The corner blend and the blend across the other direction are linear in u, so only the sides
    // running in u contribute to Puu; likewise for Pvv.
    out[8 + i] = static_cast<float>(mv * c2[3][i] + V * c2[1][i]);
    out[10 + i] = static_cast<float>(mu * c2[0][i] + U * c2[2][i]);
  }
}

int HermiteCoonsMapEval(const int32_t* record, float u, float v, int order, float* out) {
  int status = 0;
  HERMITE_COONS_MAP_EVAL(record, &u, &v, &order, out, &status);
  return status;
}
