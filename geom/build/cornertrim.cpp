// Corner trimming of two consecutive curves.
#include "geom/build/cornertrim.h"

#include <cmath>

#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/projection.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

// Newton iteration from A's end (s = 1) and B's start (t = 0): each round moves both parameters to
// where the tangent lines cross in the xy-plane. The range words are written only after the loop,
// so each round evaluates both curves over their old ranges.
void CURVES_TRIM_TO_CORNER(const int* mode, int32_t* a, int32_t* b, const float* tolerance, int* status) {
  *status = 0;
  const float a18 = GeomBlobReal(a, GEOM_BLOB_RANGE), a19 = GeomBlobReal(a, GEOM_BLOB_RANGE + 1);
  const float b18 = GeomBlobReal(b, GEOM_BLOB_RANGE), b19 = GeomBlobReal(b, GEOM_BLOB_RANGE + 1);
  if (*mode < 0) b[GEOM_BLOB_DIRECTION] = 1 - b[GEOM_BLOB_DIRECTION];
  float s = 1.0f, t = 0.0f;
  const double lengthA = GeomBuildCurveLength(a), lengthB = GeomBuildCurveLength(b);
  const int order = 1;
  const float cosTol = 1e-6f;
  bool met = false;
  for (int k = 0; k < 25 && !met; ++k) {
    float ra[12], rb[12];
    SGM_CURVE_EVALUATE(a, &s, &order, ra, status);
    if (*status != 0) return;
    SGM_CURVE_EVALUATE(b, &t, &order, rb, status);
    if (*status != 0) return;
    float ta[3] = {ra[3], ra[4], ra[5]}, tb[3] = {rb[3], rb[4], rb[5]};
    if (std::fabs(VEC_COS_ANGLE(ta, tb, &cosTol)) > 0.95f) {
      *status = 2;
      return;
    }
    const float dx = ra[0] - rb[0], dy = ra[1] - rb[1];
    if (std::hypot(dx, dy) <= *tolerance) {
      met = true;
      break;
    }
    const float w = rb[4] * ra[3] - ra[4] * rb[3];
    if (std::fabs(w) <= 1e-6f) return;
    // Cramer's rule on the two tangent lines: with dx = -0.1, dy = 0, A's tangent (1, 0) and B's
    // (0, 1), w is 1, s grows by 0.1 and t stays.
    s += (dy * rb[3] - dx * rb[4]) / w;
    t += (dy * ra[3] - dx * ra[4]) / w;
    if (s < 0.7f || s > 1.3f || t < -0.3f || t > 0.3f) {
      *status = 1;
      return;
    }
  }
  if (!met) *status = 1;
  GeomBlobSetReal(a, GEOM_BLOB_RANGE + 1, a18 + s * (a19 - a18));
  // For a turned B, t counts back from the stored range end: with range 0 to 10 and t = 0.1 the
  // end becomes 9. Otherwise the start becomes 1.
  if (*mode < 0)
    GeomBlobSetReal(b, GEOM_BLOB_RANGE + 1, b18 + (1.0f - t) * (b19 - b18));
  else
    GeomBlobSetReal(b, GEOM_BLOB_RANGE, b18 + t * (b19 - b18));
  GeomBlobSetReal(a, GEOM_CURVE_LENGTH, -1.0f);
  GeomBlobSetReal(b, GEOM_CURVE_LENGTH, -1.0f);
  const double newA = GeomBuildCurveLength(a), newB = GeomBuildCurveLength(b);
  GeomBlobSetReal(a, GEOM_CURVE_LENGTH, static_cast<float>(newA));
  GeomBlobSetReal(b, GEOM_CURVE_LENGTH, static_cast<float>(newB));
  // The parameter window does not bound length, since a curve may run unevenly in its parameter.
  // If either curve more than doubles, both get their old ranges and lengths back.
  if (newA > 2.0 * lengthA || newB > 2.0 * lengthB) {
    GeomBlobSetReal(a, GEOM_BLOB_RANGE, a18);
    GeomBlobSetReal(a, GEOM_BLOB_RANGE + 1, a19);
    GeomBlobSetReal(b, GEOM_BLOB_RANGE, b18);
    GeomBlobSetReal(b, GEOM_BLOB_RANGE + 1, b19);
    GeomBlobSetReal(a, GEOM_CURVE_LENGTH, static_cast<float>(lengthA));
    GeomBlobSetReal(b, GEOM_CURVE_LENGTH, static_cast<float>(lengthB));
    *status = 2;
  }
}
