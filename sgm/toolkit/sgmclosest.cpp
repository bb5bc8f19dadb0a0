#include "sgm/toolkit/sgmclosest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geom/eval/geobasis.h"
#include "geom/eval/geocurveforms.h"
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
  kernel(p, &du, &dv, r);
  *uOut = static_cast<float>(du), *vOut = static_cast<float>(dv);
  for (int k = 0; k < 12; ++k) result[k] = static_cast<float>(r[k]);
  return 0;
}

// One segment of the trace: u block (start, end, start tangent, end
// tangent), then the v block.
struct Segment {
  double u[4], v[4];
};

Segment segmentAt(const int32_t* trace, int first, int k) {
  Segment s;
  const int at = first + 8 * (k - 1);
  for (int i = 0; i < 4; ++i) s.u[i] = GeomBlobReal(trace, at + i), s.v[i] = GeomBlobReal(trace, at + 4 + i);
  return s;
}

struct Refined {
  double s = 0, u = 0, v = 0, distance = 0;
};

// Newton steps on (C(s) - target) . C'(s) = 0 from s0, at most 10.
Refined refine(const Segment& g, double s0, double M, double N) {
  Refined r;
  double s = std::clamp(s0, 0.0, 1.0);
  const int rows = 3;
  for (int it = 0; it < 10; ++it) {
    double h[20];
    HERMITE_BASIS(&s, &rows, h);
    double val[3][2];
    for (int d = 0; d < 3; ++d) {
      val[d][0] = val[d][1] = 0;
      for (int i = 0; i < 4; ++i) val[d][0] += h[4 * d + i] * g.u[i], val[d][1] += h[4 * d + i] * g.v[i];
    }
    r.u = val[0][0], r.v = val[0][1];
    r.distance = std::hypot(r.u - M, r.v - N);
    r.s = s;
    const double f = (r.u - M) * val[1][0] + (r.v - N) * val[1][1];
    if (std::fabs(f) <= 1e-5) break;
    const double fp = val[1][0] * val[1][0] + val[1][1] * val[1][1] + (r.u - M) * val[2][0] + (r.v - N) * val[2][1];
    if (std::fabs(fp) <= 1e-10) break;
    s = std::clamp(s - f / fp, 0.0, 1.0);
    r.s = s;
  }
  return r;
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
  if (trace[0] != SGM_CURVE_FORM_ON_SURFACE || H < 1 || trace[1] < H + 2 || trace[H - 1] != 2) {
    *status = 1;
    return;
  }
  const int m = trace[H + 1];
  const int first = H + m + 3;
  if (m < 1 || static_cast<long long>(first) + 8LL * m > trace[1]) {
    *status = 1;
    return;
  }
  *status = 0;
  const int code = (*orientation >= 0 && *orientation <= 7) ? *orientation : 0;
  double fu = 0, fv = 0;
  PatchOrientationMap(code, *a, *b, &fu, &fv);
  const double du = static_cast<double>(window[1]) - window[0], dv = static_cast<double>(window[3]) - window[2];
  const double M = window[0] + fu * du, N = window[2] + fv * dv;

  // Coarse choice: chord foot or Hermite midpoint, whichever is nearer.
  double best = std::numeric_limits<double>::infinity();
  int bestK = 1;
  std::vector<double> coarse(m + 1, 0.5);
  for (int k = 1; k <= m; ++k) {
    const Segment g = segmentAt(trace, first, k);
    const double cu = g.u[1] - g.u[0], cv = g.v[1] - g.v[0], L2 = cu * cu + cv * cv;
    double s = 0.5, d;
    if (L2 > 1e-6) {
      s = std::clamp(((M - g.u[0]) * cu + (N - g.v[0]) * cv) / L2, 0.0, 1.0);
      const double S = std::hypot(g.u[0] + s * cu - M, g.v[0] + s * cv - N);
      const double qu = (g.u[0] + g.u[1]) / 2 + (g.u[2] - g.u[3]) / 8,
                   qv = (g.v[0] + g.v[1]) / 2 + (g.v[2] - g.v[3]) / 8;
      const double C = std::hypot(qu - M, qv - N);
      if (C < S)
        s = 0.5, d = C;
      else
        d = S;
    } else {
      d = std::hypot(g.u[0] - M, g.v[0] - N);
    }
    coarse[k] = s;
    if (d < best) best = d, bestK = k;
  }
  Refined r = refine(segmentAt(trace, first, bestK), coarse[bestK], M, N);
  int k = bestK;
  const int neighbour = (r.s == 0.0 && bestK > 1) ? bestK - 1 : (r.s == 1.0 && bestK < m) ? bestK + 1 : 0;
  if (neighbour) {
    const Refined n = refine(segmentAt(trace, first, neighbour), coarse[neighbour], M, N);
    if (n.distance <= r.distance) r = n, k = neighbour;
  }
  const double FU = du != 0 ? (r.u - window[0]) / du : 0.0, FV = dv != 0 ? (r.v - window[2]) / dv : 0.0;
  double oa = 0, ob = 0;
  PatchOrientationUnmap(code, FU, FV, &oa, &ob);
  *ra = static_cast<float>(oa), *rb = static_cast<float>(ob);
  *t = static_cast<float>(r.s);
  *segment = k;
}

void UvTraceClosestPoint(const int32_t* trace, int orientation, const float* window, float a, float b, float* ra,
                         float* rb, float* t, int* segment, int* status) {
  UV_TRACE_CLOSEST_POINT(trace, &orientation, window, &a, &b, ra, rb, t, segment, status);
}
