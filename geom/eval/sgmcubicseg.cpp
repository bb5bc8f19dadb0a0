/*
 * Evaluates one cubic segment by weighting each coordinate's four coefficients with a table of
 * basis rows, one row per derivative order. Both by-reference entries go through the shared body
 * with the Hermite basis.
 */
#include "geom/eval/sgmcubicseg.h"

#include <cstring>

#include "geom/eval/sgmbasis.h"

void CubicSegmentEvalDbl(bool hermite, int d, const void* segment, double t, int n, double* out) {
  // The first-derivative row is always formed.
  const int rows = n + 1 < 2 ? 2 : (n + 1 > 4 ? 4 : n + 1);
  double basis[20];
  if (hermite)
    HermiteBasisDbl(t, rows, basis);
  else
    BezierBasisDbl(t, rows, basis);
  // A negative n still gives the value row; n = 5 stops at row 3, so 4 d doubles are written.
  const int last = n < 0 ? 0 : (n > 3 ? 3 : n);
  const auto* words = static_cast<const unsigned char*>(segment);
  for (int c = 0; c < d; ++c) {
    float coef[4];
    // Copying the 16 bytes of coordinate c puts no alignment demand on segment.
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
