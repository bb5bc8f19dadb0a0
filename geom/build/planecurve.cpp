#include "geom/build/planecurve.h"

#include <algorithm>
#include <cmath>

#include "geom/build/buildhooks.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kPlaneCurveMaxSamples = 1000;

float signedDistance(const float* plane, const float* x) {
  return plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] - plane[3];
}

}  // namespace

void INTERSECT_PLANE_CURVE(const float* plane, const int32_t* curve, const int* maximum, int* count, float* points) {
  const float tol = GeomBuildGeometryTolerance();
  *count = 0;
  if (*maximum < 1) return;
  int words = 4 * kPlaneCurveMaxSamples, zero = 0;
  MemWordIndex index = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &index) != 0) return;
  float* P = reinterpret_cast<float*>(MemElementAddress(index));
  float* u = P + 3 * kPlaneCurveMaxSamples;
  auto release = [&index] { MEM_FREE_REAL(&index); };

  const float t0 = 0.0f, t1 = 1.0f;
  const int room = kPlaneCurveMaxSamples;
  int m = 0;
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, curve, &room, P, u, &m);
  auto record = [&](const float* x, float t) {
    float* out = points + 4 * *count;
    std::copy(x, x + 3, out);
    out[3] = t;
    ++*count;
  };
  float previous = 0.0f;
  for (int c = 0; c < m; ++c) {
    const float s = signedDistance(plane, P + 3 * c);
    if (c > 0 && previous * s <= 0.0f) {
      bool found = false;
      if (std::fabs(s) <= tol) {
        record(P + 3 * c, u[c]);
        found = true;
      } else {
        const float lo = u[c - 1], hi = u[c];
        float t = (lo + hi) / 2;
        for (int step = 0; step < 5; ++step) {
          float r[12];
          int status = 0;
          SgmCurveEvaluate(curve, t, 1, r, &status);
          if (status == 1) {
            release();
            return;
          }
          const float st = signedDistance(plane, r);
          if (std::fabs(st) <= tol) {
            record(r, t);
            found = true;
            break;
          }
          const float g = plane[0] * r[3] + plane[1] * r[4] + plane[2] * r[5];
          if (std::fabs(g) <= 1.0e-8f) break;
          t = std::clamp(t - st / g, lo, hi);
        }
      }
      if (found && *count >= *maximum) {
        release();
        return;
      }
    }
    previous = s;
  }
  release();
}
