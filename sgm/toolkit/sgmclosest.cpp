/*
 * Finds nearest points in two ways. The three surface searches start from a caller's guess, let a
 * kernel improve it in place and hand back parameters and twelve values as floats; the two
 * double-precision ones share closestDbl and differ only in the kernel they pass it. The trace
 * search checks the blob, turns window fractions into surface parameters, searches all segments
 * and maps the foot back the same way.
 */
#include "sgm/toolkit/sgmclosest.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geocurveforms.h"
#include "geom/eval/geouvcurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/patchreorient.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfkernel.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

// The double-precision kernels: u, v and the 12 values rounded back.
template <typename Kernel>
int closestDbl(const float* point, float u, float v, float* uOut, float* vOut, float* result, Kernel kernel) {
  double r[12] = {};
  const double p[3] = {point[0], point[1], point[2]};
  double du = u, dv = v;
  // The kernel overwrites du and dv, so they must hold the start guess before the call and are
  // read as the answer after it.
  kernel(p, &du, &dv, r);
  *uOut = static_cast<float>(du), *vOut = static_cast<float>(dv);
  for (int k = 0; k < 12; ++k) result[k] = static_cast<float>(r[k]);
  return 0;
}

}  // namespace

int ClosestPntSurf(const float* point, const int32_t* surface, float u, float v, float* uOut, float* vOut,
                   float* result) {
  float su = u, sv = v, r[12] = {};
  SGM_NEAREST_POINT_ON_SURFACE1(point, surface, &su, &sv, r);
  *uOut = su, *vOut = sv;
  std::copy(r, r + 12, result);
  return 0;
}

int ClosestPntSurfDbl(const float* point, const int32_t* surface, float u, float v, float* uOut, float* vOut,
                      float* result) {
  return closestDbl(point, u, v, uOut, vOut, result, [&](const double* p, double* du, double* dv, double* r) {
    MDPTSF_KERNEL_E8(p, surface, du, dv, r);
  });
}

int ClosestPntSurf1Dbl(const float* point, const int32_t* surface, float u, float v, float* uOut, float* vOut,
                       float* result) {
  const double tol = SgmToolkitGeoTol();
  return closestDbl(point, u, v, uOut, vOut, result, [&](const double* p, double* du, double* dv, double* r) {
    MDPTSF_KERNEL_E7(p, surface, du, dv, &tol, r);
  });
}

void UV_TRACE_CLOSEST_POINT(const int32_t* trace, const int* orientation, const float* window, const float* a,
                            const float* b, float* ra, float* rb, float* t, int* segment, int* status) {
  const int H = trace[5];
  // The tests run left to right: H is checked before trace[H - 1] is read, and the length before
  // trace[H + 1] is read below.
  if (trace[0] != SGM_CURVE_FORM_ON_SURFACE || H < 1 || trace[1] < H + 2 || trace[H - 1] != 2) {
    *status = 1;
    return;
  }
  const int m = trace[H + 1];
  const int first = H + m + 3;
  // Each segment takes eight words after the m + 1 breaks. With H = 20 and m = 3 the first is at
  // word 26, so the blob needs 50 words.
  if (m < 1 || static_cast<long long>(first) + 8LL * m > trace[1]) {
    *status = 1;
    return;
  }
  *status = 0;
  const int code = (*orientation >= 0 && *orientation <= 7) ? *orientation : 0;
  double fu = 0, fv = 0;
  PatchOrientationMap(code, *a, *b, &fu, &fv);
  const double du = static_cast<double>(window[1]) - window[0], dv = static_cast<double>(window[3]) - window[2];
  // Fractions become parameters: a window from 2 to 6 with fu = 0.25 gives M = 3.
  const double M = window[0] + fu * du, N = window[2] + fv * dv;

  // The whole trace is searched: a coarse pick of one segment by its chord
  // and middle, refined alone, missed the nearest point of any other. A
  // trace without a finite segment answers its first segment's start.
  UvSegmentFoot r = UvHermiteSegmentsNearest(trace + first, m, M, N);
  // A segment stores four u values and then four v values, so its start is at words first and
  // first + 4.
  if (r.segment == 0) r.segment = 1, r.t = 0.0, r.u = GeomBlobReal(trace, first), r.v = GeomBlobReal(trace, first + 4);
  const int k = r.segment;
  // A window of zero width has no fraction, so 0 is used instead of dividing by it.
  const double FU = du != 0 ? (r.u - window[0]) / du : 0.0, FV = dv != 0 ? (r.v - window[2]) / dv : 0.0;
  double oa = 0, ob = 0;
  PatchOrientationUnmap(code, FU, FV, &oa, &ob);
  *ra = static_cast<float>(oa), *rb = static_cast<float>(ob);
  *t = static_cast<float>(r.t);
  *segment = k;
  if (!r.settled) *status = 2;
}

void UvTraceClosestPoint(const int32_t* trace, int orientation, const float* window, float a, float b, float* ra,
                         float* rb, float* t, int* segment, int* status) {
  UV_TRACE_CLOSEST_POINT(trace, &orientation, window, &a, &b, ra, rb, t, segment, status);
}
