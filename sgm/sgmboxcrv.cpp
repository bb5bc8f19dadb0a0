// Sampled bounding box of a curve.
#include "sgm/sgmboxcrv.h"

#include <algorithm>
#include <new>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"

namespace {

// Finds a curve's box from sample points and merges it into the box passed in. SgmBoxcrvSampled
// asks the span subdivision for points first and falls back to eleven even parameters through
// boxcrvPoint; both sets go through boxcrvFold.
constexpr int kBoxcrvSamples = 11;
constexpr int kBoxcrvRoom = 2000;
constexpr double kBoxcrvMarginRatio = 0.025;
constexpr float kBoxcrvEmpty = 1e36f;
constexpr float kBoxcrvToleranceFallback = 0.005f;

// Only a positive status counts as failure, and `p` is then left unset.
bool boxcrvPoint(const int32_t* blob, float t, float* p) {
  float r[12];
  int status = 0;
  SgmCurveEvaluate(blob, t, 0, r, &status);
  if (status > 0) return false;
  std::copy(r, r + 3, p);
  return true;
}

// A coordinate that does not compare (NaN) replaces the running value.
void boxcrvFold(const float* p, float* lo, float* hi) {
  for (int k = 0; k < 3; ++k) {
    // A NaN held as the running value gives way to the next point too, since no comparison with it
    // is true.
    if (!(p[k] >= lo[k])) lo[k] = p[k];
    if (!(p[k] <= hi[k])) hi[k] = p[k];
  }
}

}  // namespace

void SgmBoxcrvSampled(const int32_t* blob, float* box, bool atLeastTolerance) {
  float tol = 0.0f;
  // The negated test also catches a NaN tolerance.
  if (SgmGetGeoTol(0, &tol) != 0 || !(tol >= 0.0f)) tol = kBoxcrvToleranceFallback;
  float lo[3] = {kBoxcrvEmpty, kBoxcrvEmpty, kBoxcrvEmpty};
  float hi[3] = {-kBoxcrvEmpty, -kBoxcrvEmpty, -kBoxcrvEmpty};
  // The span samples within the tolerance; too few of them (or a closed
  // curve, or its two ends alone) give way to eleven even parameters.
  int n = 0;
  std::vector<float> pts;
  try {
    pts.resize(3 * kBoxcrvRoom);
    const float t0 = 0.0f, t1 = 1.0f;
    const int room = kBoxcrvRoom;
    GEOM_SPAN_SUBDIVIDE(&t0, &t1, &tol, blob, &room, pts.data(), &n);
  } catch (const std::bad_alloc&) {
    // Without memory for the span points the even samples still give a box.
    n = 0;
  }
  bool uniform = n == 0;
  // Eleven span points or more are used without this check.
  if (n > 0 && n < kBoxcrvSamples) {
    float a[3], b[3];
    const bool ok = boxcrvPoint(blob, 0.0f, a) && boxcrvPoint(blob, 1.0f, b);
    const float d2 =
        ok ? (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]) : 0.0f;
    uniform = !ok || d2 <= tol * tol || n == 2;
  }
  int accepted = 0;
  if (uniform) {
    for (int i = 0; i < kBoxcrvSamples; ++i) {
      float p[3];
      if (!boxcrvPoint(blob, 0.1f * static_cast<float>(i), p)) continue;
      boxcrvFold(p, lo, hi);
      ++accepted;
    }
  } else {
    for (int i = 0; i < n; ++i) boxcrvFold(pts.data() + 3 * i, lo, hi);
    accepted = n;
  }
  if (accepted == 0) return;
  for (int k = 0; k < 3; ++k) {
    // An extent of 10 gives 0.25 on either side; a flat axis gets no margin unless the tolerance
    // is asked for.
    float margin = static_cast<float>(kBoxcrvMarginRatio * static_cast<double>(hi[k] - lo[k]));
    if (atLeastTolerance) margin = std::max(margin, tol);
    // The box only grows, so one box can gather several curves.
    box[k] = std::min(box[k], lo[k] - margin);
    box[k + 3] = std::max(box[k + 3], hi[k] + margin);
  }
}

void SgmBoxcrv(const int32_t* blob, float* box) { SgmBoxcrvSampled(blob, box, false); }

void SGM_BOXCRV(const int32_t* blob, float* box) { SgmBoxcrv(blob, box); }
