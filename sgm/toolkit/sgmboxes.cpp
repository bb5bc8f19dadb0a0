/*
 * Bounds curves and surfaces by folding sampled points into a box. The curve version leaves its
 * sampling to SgmBoxcrvSampled, and the surface version runs its own parameter grid through the
 * trim test and the evaluator.
 */
#include "sgm/toolkit/sgmboxes.h"

#include <algorithm>

#include "geom/eval/geosurface.h"
#include "sgm/sgmboxcrv.h"
#include "sgm/sgmtrimuvclass.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

constexpr float kBoxCurveEmpty = 1e36f;

void boxFold(const float* p, float* lo, float* hi) {
  for (int k = 0; k < 3; ++k) {
    if (!(p[k] >= lo[k])) lo[k] = p[k];
    if (!(p[k] <= hi[k])) hi[k] = p[k];
  }
}

}  // namespace

void SGM_BOXCRV2(const int32_t* blob, float* box) {
  for (int k = 0; k < 3; ++k) box[k] = kBoxCurveEmpty, box[3 + k] = -kBoxCurveEmpty;
  SgmBoxcrvSampled(blob, box, true);
}

void SGM_BOXSRF(const int32_t* blob, float* box) {
  const float tol = SgmToolkitGeoTol();
  for (int k = 0; k < 3; ++k) box[k] = 1e10f, box[3 + k] = -1e10f;
  const float d = 0.25f;
  bool any = false;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const int type = 1;
      // This tol hides the geometry tolerance read above and serves the trim test only; the margin
      // below uses the outer one.
      const double u0 = static_cast<float>(i) * d, v0 = static_cast<float>(j) * d, tol = 1e-5;
      double u = 0.0, v = 0.0;
      int nu = 0, nv = 0;
      SGM_TRM_SF_UV_IN_OUT_ON(&type, blob, &u0, &v0, &tol, &nu, &nv, nullptr, &u, &v);
      float p[24];
      int st = 0;
      SgmSurfaceEvaluate(blob, static_cast<float>(u), static_cast<float>(v), 0, p, &st);
      // Only a positive status drops the sample.
      if (st > 0) continue;
      boxFold(p, box, box + 3);
      any = true;
    }
  if (!any) {
    std::fill(box, box + 6, 0.0f);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    // An extent of 10 gains 0.5 on each side; a flat axis still gets the tolerance, so the box has
    // thickness.
    const float m = std::max(0.05f * (box[3 + k] - box[k]), tol);
    box[k] -= m, box[3 + k] += m;
  }
}
