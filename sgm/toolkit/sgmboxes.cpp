#include "sgm/toolkit/sgmboxes.h"

#include <algorithm>
#include <new>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmsurface.h"
#include "sgm/sgmtrimuvclass.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

constexpr float kBoxCurveEmpty = 1e36f;
constexpr int kBoxCurveRoom = 2000;

void boxFold(const float* p, float* lo, float* hi) {
  for (int k = 0; k < 3; ++k) {
    if (!(p[k] >= lo[k])) lo[k] = p[k];
    if (!(p[k] <= hi[k])) hi[k] = p[k];
  }
}

bool boxCurvePoint(const int32_t* blob, float t, float* p) {
  float r[48];
  int st = 0;
  const int zero = 0;
  SGM_CURVE_EVALUATE(blob, &t, &zero, r, &st);
  if (st > 0) return false;
  std::copy(r, r + 3, p);
  return true;
}

}  // namespace

void SGM_BOXCRV2(const int32_t* blob, float* box) {
  for (int k = 0; k < 3; ++k) box[k] = kBoxCurveEmpty, box[3 + k] = -kBoxCurveEmpty;
  const float tol = SgmToolkitGeoTol();
  float lo[3] = {kBoxCurveEmpty, kBoxCurveEmpty, kBoxCurveEmpty},
        hi[3] = {-kBoxCurveEmpty, -kBoxCurveEmpty, -kBoxCurveEmpty};
  int n = 0;
  std::vector<float> pts;
  try {
    pts.resize(3 * kBoxCurveRoom);
    const float t0 = 0.0f, t1 = 1.0f;
    const int room = kBoxCurveRoom;
    GEOM_SPAN_SUBDIVIDE(&t0, &t1, &tol, blob, &room, pts.data(), &n);
  } catch (const std::bad_alloc&) {
    n = 0;
  }
  bool uniform = n == 0;
  if (n > 0 && n < 11) {
    float a[3], b[3];
    const bool ok = boxCurvePoint(blob, 0.0f, a) && boxCurvePoint(blob, 1.0f, b);
    const float d2 =
        ok ? (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]) : 0.0f;
    uniform = !ok || d2 <= tol * tol || n == 2;
  }
  int accepted = 0;
  if (uniform) {
    for (int i = 0; i <= 10; ++i) {
      float p[3];
      if (!boxCurvePoint(blob, 0.1f * static_cast<float>(i), p)) continue;
      boxFold(p, lo, hi);
      ++accepted;
    }
  } else {
    for (int i = 0; i < n; ++i) boxFold(pts.data() + 3 * i, lo, hi);
    accepted = n;
  }
  if (accepted == 0) return;
  for (int k = 0; k < 3; ++k) {
    const float m = std::max(static_cast<float>(0.025 * static_cast<double>(hi[k] - lo[k])), tol);
    box[k] = std::min(box[k], lo[k] - m);
    box[3 + k] = std::max(box[3 + k], hi[k] + m);
  }
}

void SGM_BOXSRF(const int32_t* blob, float* box) {
  const float tol = SgmToolkitGeoTol();
  for (int k = 0; k < 3; ++k) box[k] = 1e10f, box[3 + k] = -1e10f;
  const float d = 0.25f;
  bool any = false;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const int type = 1;
      const double u0 = static_cast<float>(i) * d, v0 = static_cast<float>(j) * d, tol = 1e-5;
      double u = 0.0, v = 0.0;
      int nu = 0, nv = 0;
      SGM_TRM_SF_UV_IN_OUT_ON(&type, blob, &u0, &v0, &tol, &nu, &nv, nullptr, &u, &v);
      float p[24];
      int st = 0;
      SgmSurfaceEvaluate(blob, static_cast<float>(u), static_cast<float>(v), 0, p, &st);
      if (st > 0) continue;
      boxFold(p, box, box + 3);
      any = true;
    }
  if (!any) {
    std::fill(box, box + 6, 0.0f);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const float m = std::max(0.05f * (box[3 + k] - box[k]), tol);
    box[k] -= m, box[3 + k] += m;
  }
}
