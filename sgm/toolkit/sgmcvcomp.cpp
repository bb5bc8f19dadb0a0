/*
 * Measures how far two curves lie apart and whether they run in opposite directions. The direction
 * is settled first, since it fixes which parameter of one curve answers to which of the other. The
 * curve that subdivides into more samples is then walked, and its samples are held against the
 * other curve at the matching parameter, with a nearest-point search where that is not close
 * enough. The public functions all lead to cmpCompare, whose mode decides whether a limit counts.
 */
#include "sgm/toolkit/sgmcvcomp.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/toolkit/sgmarclength.h"

namespace {

constexpr int kCmpRows = 401;
constexpr int kCmpTable = 101;

// Zero-filled because cmpAt does not pass on the evaluation status. The point comes first and,
// from order 1, the derivative in words 3 to 5.
struct CmpEval {
  float r[48] = {};
};
CmpEval cmpAt(const int32_t* blob, float t, int order) {
  CmpEval e;
  int st = 0;
  SGM_CURVE_EVALUATE(blob, &t, &order, e.r, &st);
  return e;
}
float cmpDist(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
float cmpDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int cmpMinimumRows(const int32_t* blob, bool closed) {
  switch (blob[GEOM_BLOB_FORM]) {
    case SGM_CURVE_FORM_COMPOSITE:
      // Three rows for each unit of the count read from the body, so 5 gives 15; the cap of 400
      // stays within kCmpRows.
      return std::min(3 * blob[blob[GEOM_BLOB_BODY_START] - 1], 400);
    case SGM_CURVE_FORM_HERMITE:
      return closed ? 23 : 11;
    default:
      return 5;
  }
}

void cmpCompare(int mode, int32_t* a, const int32_t* b, float tol, float limit, float* deviation, int* reversed) {
  *deviation = -1.0f;
  const float L = SgmCurveLengthFromBlob(a);
  const float stol = 0.05f * L;
  const CmpEval a0 = cmpAt(a, 0.0f, 1), b0 = cmpAt(b, 0.0f, 1), b1 = cmpAt(b, 1.0f, 1);
  const float d0 = cmpDist(a0.r, b0.r), d1 = cmpDist(a0.r, b1.r);
  // On a closed curve both ends of b lie at the start of a, so the distances cannot tell the
  // direction and the sign of the tangents' dot product decides below.
  const bool closed = d0 < tol && d1 < tol;
  const float m = std::max(0.1f * L, tol);
  if (d0 <= d1) {
    if (L <= 0.0f || d0 >= m)
      *reversed = 1;
    else
      *reversed = closed && cmpDot(a0.r + 3, b0.r + 3) < 0.0f ? 1 : 0;
  } else {
    if (L <= 0.0f || d1 >= m)
      *reversed = 0;
    else
      *reversed = closed && cmpDot(a0.r + 3, b1.r + 3) > 0.0f ? 0 : 1;
  }
  std::vector<float> pts, par;
  try {
    pts.assign(6 * kCmpRows, 0.0f), par.assign(2 * kCmpRows, 0.0f);
  } catch (const std::bad_alloc&) {
    return;
  }
  const float t0 = 0.0f, t1 = 1.0f;
  const int room = kCmpRows;
  int nA = 0, nB = 0;
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &stol, a, &room, pts.data(), par.data(), &nA);
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &stol, b, &room, pts.data() + 3 * kCmpRows, par.data() + kCmpRows, &nB);
  const bool sampleA = nA > nB;
  const int32_t* S = sampleA ? a : b;
  const int32_t* T = sampleA ? b : a;
  float* P = sampleA ? pts.data() : pts.data() + 3 * kCmpRows;
  float* U = sampleA ? par.data() : par.data() + kCmpRows;
  int n = sampleA ? nA : nB;
  const int least = cmpMinimumRows(S, closed);
  if (n < least) {
    const float step = 1.0f / static_cast<float>(least - 1);
    for (int i = 0; i < least; ++i) {
      U[i] = static_cast<float>(i) * step;
      const CmpEval e = cmpAt(S, U[i], 0);
      for (int c = 0; c < 3; ++c) P[3 * i + c] = e.r[c];
    }
    n = least;
  }
  // The deviation is still -1 here, although reversed is already set.
  if (n <= 1) return;
  std::vector<float> tableT, tableRows;
  const int tableCount = kCmpTable;
  for (int i = 0; i < n; ++i) {
    const float* p = P + 3 * i;
    // On a reversed pair, sample parameter 0.25 is held against 0.75.
    const float u = *reversed == 1 ? 1.0f - U[i] : U[i];
    const CmpEval q = cmpAt(T, u, 0);
    const float d = cmpDist(p, q.r);
    // The distance at the matching parameter is never less than the nearest distance, so a small
    // one is accepted without a search. The deviation may therefore overstate the true distance,
    // but by less than the bound that accepted it.
    if (tol >= d || (mode == 1 && limit > d)) {
      *deviation = std::max(*deviation, d);
      continue;
    }
    // Built at the first sample that needs a search and kept for the later ones: points and
    // derivatives of T at 0, 0.01 and so on to 1.
    if (tableT.empty()) {
      tableT.resize(kCmpTable), tableRows.resize(6 * kCmpTable);
      for (int k = 0; k < kCmpTable; ++k) {
        tableT[k] = 0.01f * static_cast<float>(k);
        const CmpEval e = cmpAt(T, tableT[k], 1);
        std::copy(e.r, e.r + 6, tableRows.begin() + 6 * k);
      }
    }
    float s = 0.0f, r[3];
    SGM_MDPTCV_XLST(p, T, &tableCount, tableT.data(), tableRows.data(), &s, r);
    *deviation = std::max(*deviation, cmpDist(p, r));
    // Past the limit the walk stops, so the deviation is then the largest so far, not that of all
    // samples.
    if (mode == 1 && limit < *deviation) break;
  }
}

}  // namespace

void SGM_CVCOMP(int32_t* a, const int32_t* b, const float* tol, float* deviation, int* reversed) {
  cmpCompare(0, a, b, *tol, 0.0f, deviation, reversed);
}
void SGM_CVCOMP1(int32_t* a, const int32_t* b, const float* tol, const float* limit, float* deviation, int* reversed) {
  cmpCompare(1, a, b, *tol, *limit, deviation, reversed);
}
// The fourth argument is ignored, so the result is that of SGM_CVCOMP.
void SGM_CVCOMP2(int32_t* a, const int32_t* b, const float* tol, const float*, float* deviation, int* reversed) {
  cmpCompare(0, a, b, *tol, 0.0f, deviation, reversed);
}
void SgmCvcomp(int32_t* a, const int32_t* b, float tol, float* deviation, int* reversed) {
  SGM_CVCOMP(a, b, &tol, deviation, reversed);
}
void SgmCvcomp1(int32_t* a, const int32_t* b, float tol, float limit, float* deviation, int* reversed) {
  SGM_CVCOMP1(a, b, &tol, &limit, deviation, reversed);
}
