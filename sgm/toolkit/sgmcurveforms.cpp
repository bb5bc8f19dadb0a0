/*
 * Builds form 110 curve blobs, which carry a copy of their surface, and reduces a space curve to a
 * single cubic. Both blob builders write the header first, then their own body, and finish by
 * appending the surface, because the final lengths depend on where it lands. The cubic path
 * evaluates both ends, picks a fit by the number of sample points, and yields a Hermite record
 * that the Bezier entry converts.
 */
#include "sgm/toolkit/sgmcurveforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/pwcgroupfit.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "sgm/sgmblob.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

constexpr int kCfForm110 = 110;

// The header, the type and the carried surface from the first even word at
// or after `from`; word 1 the total.
void cfFinish110(int type, int from, const int32_t* surface, int32_t* blob) {
  // The header length is read back from the blob, so cfHeader110 must have run before this.
  const int H = blob[GEOM_BLOB_BODY_START];
  const int at = from % 2 == 0 ? from : from + 1;
  std::copy(surface, surface + surface[GEOM_BLOB_LENGTH], blob + at);
  blob[H - 1] = type;
  // With H = 20 and one segment, from and at are both 32 and this word becomes 14.
  blob[H] = at - H + 2;
  blob[GEOM_BLOB_LENGTH] = at + surface[GEOM_BLOB_LENGTH];
}

int cfHeader110(const int* word2, const int* matrixFlag, const float* matrix, int32_t* blob) {
  const int form = kCfForm110;
  int H = 0;
  SGM_BLOB_HEADER_INIT_22(&form, word2, matrixFlag, matrix, &H, blob);
  return blob[GEOM_BLOB_BODY_START];
}

bool cfEvalEnd(const int32_t* curve, float t, float* p, float* d) {
  float r[48];
  int st = 0;
  const int one = 1;
  SGM_CURVE_EVALUATE(curve, &t, &one, r, &st);
  // Only status 1 counts as failure; with another status the values are used.
  if (st == 1) return false;
  std::copy(r, r + 3, p), std::copy(r + 3, r + 6, d);
  return true;
}

}  // namespace

void CURVE_FIT_SEGMENTS_A(const int* n, const int* dim, const float* segments, const int32_t* surface, const int* word2,
                          const int* matrixFlag, const float* matrix, int32_t* blob) {
  const int H = cfHeader110(word2, matrixFlag, matrix, blob);
  const int m = *n, stride = 4 * *dim;
  blob[H + 1] = m;
  GeomBlobSetReal(blob, H + 2, 0.0f);
  double total = 0.0;
  std::vector<double> sums(static_cast<std::size_t>(std::max(m, 0)));
  for (int i = 0; i < m; ++i) {
    const float* s = segments + stride * i;
    // A record holds start, end, start tangent and end tangent for u, then the same for v. The
    // weight of a segment is the sum of its two tangent lengths, which needs a dimension of at
    // least 2.
    total += std::hypot(s[2], s[6]) + std::hypot(s[3], s[7]);
    sums[static_cast<std::size_t>(i)] = total;
  }
  for (int i = 0; i < m; ++i) {
    // Breaks are running shares of the total: weights 1 and 3 give 0.25 and 1. When the total is
    // nearly zero the spacing is even instead, which avoids dividing by it.
    const float v = total < 1e-6 ? static_cast<float>(i + 1) / static_cast<float>(m)
                                 : static_cast<float>(sums[static_cast<std::size_t>(i)] / total);
    GeomBlobSetReal(blob, H + 3 + i, v);
  }
  // Sets the last break to exactly 1, whatever rounding left there.
  if (m > 0) GeomBlobSetReal(blob, H + 2 + m, 1.0f);
  // Only the first eight values of a record are stored, so with dimension 3 the last four are
  // passed over.
  for (int i = 0; i < m; ++i) GeomBlobSetReals(blob, H + m + 3 + 8 * i, segments + stride * i, 8);
  cfFinish110(2, H + 9 * m + 3, surface, blob);
}

void CURVE_FIT_SEGMENTS_B(const int* a, const float* b, const int32_t* surface, const int* word2, const int* matrixFlag,
                          const float* matrix, int32_t* blob) {
  const int H = cfHeader110(word2, matrixFlag, matrix, blob);
  blob[H + 1] = *a;
  // Type 1 has no segments: this one real fills the word where type 2 has its first break, and the
  // surface follows from H + 3.
  GeomBlobSetReal(blob, H + 2, *b);
  cfFinish110(1, H + 3, surface, blob);
}

void CURVE_TO_HERMITE_FORM(const int32_t* curve, const float* tolerance, float* hermite, float* deviation,
                           int* status) {
  *status = 0;
  float p0[3], d0[3], p1[3], d1[3];
  if (!cfEvalEnd(curve, 0.0f, p0, d0) || !cfEvalEnd(curve, 1.0f, p1, d1)) {
    *status = 1;
    return;
  }
  auto segment = [&](const float* a, const float* b, const float* ta, const float* tb) {
    for (int c = 0; c < 3; ++c)
      hermite[4 * c] = a[c], hermite[4 * c + 1] = b[c], hermite[4 * c + 2] = ta[c], hermite[4 * c + 3] = tb[c];
  };
  if (curve[GEOM_BLOB_FORM] == SGM_CURVE_FORM_BEZIER) {
    // A curve of this form is taken over from its end points and end derivatives alone, without
    // sampling, and reported with no deviation.
    segment(p0, p1, d0, d1);
    *deviation = 0.0f;
    return;
  }
  const int room = 401;
  std::vector<float> pts(3 * room);
  const float t0 = 0.0f, t1 = 1.0f;
  int count = 0;
  GEOM_SPAN_SUBDIVIDE(&t0, &t1, tolerance, curve, &room, pts.data(), &count);
  const float chord = std::sqrt((p1[0] - p0[0]) * (p1[0] - p0[0]) + (p1[1] - p0[1]) * (p1[1] - p0[1]) +
                                (p1[2] - p0[2]) * (p1[2] - p0[2]));
  if (count > 3) {
    const int q = 1, yes = 1, option = 0;
    float fitted[12];
    PWC_FIT_DISPATCH(pts.data(), &count, &q, &yes, d0, &yes, d1, &option, tolerance, deviation, fitted, status);
    // The fit goes to a local array first, so a failed fit leaves the caller's hermite untouched.
    if (*status == 0) std::copy(fitted, fitted + 12, hermite);
  } else if (!(chord > *tolerance) && count >= 2) {
    const float zero[3] = {0, 0, 0};
    // Ends no farther apart than the tolerance collapse to one point with zero tangents.
    segment(p0, p0, zero, zero);
  } else if (count == 2) {
    const float c[3] = {pts[3] - pts[0], pts[4] - pts[1], pts[5] - pts[2]};
    // Both tangents equal the chord, which makes the cubic a straight segment run at even speed.
    segment(pts.data(), pts.data() + 3, c, c);
    *deviation = *tolerance;
  } else if (count == 3) {
    AXIS_RECORD_BUILD(pts.data(), d0, pts.data() + 6, d1, hermite);
    *deviation = *tolerance;
  } else {
    *status = 1;
  }
}

void CURVE_TO_CUBIC_FORM(const int32_t* curve, float* bezier, float* deviation, int* status) {
  const float tol = SgmToolkitGeoTol();
  float h[12];
  CURVE_TO_HERMITE_FORM(curve, &tol, h, deviation, status);
  // On failure bezier is left unwritten, since h may not be filled.
  if (*status != 0) return;
  for (int c = 0; c < 3; ++c) {
    const float* b = h + 4 * c;
    // Inner control points lie a third of the end tangent from each end: ends 0 and 3 with
    // tangents 3 give 0, 1, 2, 3.
    bezier[4 * c] = b[0], bezier[4 * c + 1] = b[0] + b[2] / 3.0f, bezier[4 * c + 2] = b[1] - b[3] / 3.0f,
               bezier[4 * c + 3] = b[1];
  }
}

int CurveToCubicForm(const int32_t* curve, float* bezier, float* deviation) {
  int status = 0;
  CURVE_TO_CUBIC_FORM(curve, bezier, deviation, &status);
  return status;
}
