#include "geom/build/planecurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

namespace {

// The sample room first tried; a curve that fills it is sampled again in
// four times the room, up to kPlaneCurveMostSamples.
constexpr int kPlaneCurveMaxSamples = 1000;
constexpr int kPlaneCurveMostSamples = 1 << 22;
// Steps of the safeguarded Newton iteration inside a bracket: enough to
// halve a unit bracket to below a single-precision step.
constexpr int kPlaneCurveSteps = 64;

float signedDistance(const float* plane, const float* x) {
  return plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] - plane[3];
}

}  // namespace

void INTERSECT_PLANE_CURVE(const float* plane, const int32_t* curve, const int* maximum, int* count, float* points) {
  const float tol = GeomBuildGeometryTolerance();
  *count = 0;
  if (*maximum < 1) return;
  // The samples within the tolerance, all of them: a curve that fills the
  // room is sampled again in a larger one, so that no stretch past the
  // room goes unsearched.
  // The samples are copied out of the pool block, which is given back at
  // once: the evaluations below may take blocks of the pool themselves.
  std::vector<float> P, u;
  for (int room = kPlaneCurveMaxSamples;; room *= 4) {
    int words = 4 * room, zero = 0;
    MemWordIndex index = 0;
    if (MEM_ALLOC_REAL(&words, &zero, &index) != 0) return;
    float* block = reinterpret_cast<float*>(MemElementAddress(index));
    const float t0 = 0.0f, t1 = 1.0f;
    int m = 0;
    GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tol, curve, &room, block, block + 3 * room, &m);
    m = std::clamp(m, 0, room);
    P.assign(block, block + 3 * m), u.assign(block + 3 * room, block + 3 * room + m);
    MEM_FREE_REAL(&index);
    if (m < room || room >= kPlaneCurveMostSamples / 4) break;
  }
  const int m = static_cast<int>(u.size());
  auto record = [&](const float* x, float t) {
    float* out = points + 4 * *count;
    std::copy(x, x + 3, out);
    out[3] = t;
    ++*count;
  };
  float previous = 0.0f;
  for (int c = 0; c < m; ++c) {
    const float s = signedDistance(plane, &P[3 * static_cast<size_t>(c)]);
    if (c > 0 && previous * s <= 0.0f) {
      if (std::fabs(s) <= tol) {
        record(&P[3 * static_cast<size_t>(c)], u[static_cast<size_t>(c)]);
      } else {
        // The sign changes inside [lo, hi]: unless the earlier sample lies
        // within the tolerance, Newton steps kept inside the bracket, which
        // narrows to the side where the sign still changes (a step leaving
        // it is replaced by the middle), until the distance is within the
        // tolerance or the bracket closes on one single-precision step; the
        // point nearest the plane is the crossing.
        float lo = u[c - 1], hi = u[c], sLo = previous;
        float t = 0.5f * (lo + hi), bestT = u[c - 1], bestD = std::fabs(previous);
        float best[3] = {P[3 * c - 3], P[3 * c - 2], P[3 * c - 1]};
        for (int step = 0; step < kPlaneCurveSteps && bestD > tol; ++step) {
          float r[12];
          int status = 0;
          SgmCurveEvaluate(curve, t, 1, r, &status);
          if (status == 1) return;
          const float st = signedDistance(plane, r);
          if (std::fabs(st) < bestD) {
            bestD = std::fabs(st), bestT = t;
            std::copy(r, r + 3, best);
          }
          if (std::fabs(st) <= tol) break;
          if ((st < 0.0f) == (sLo < 0.0f))
            lo = t, sLo = st;
          else
            hi = t;
          if (!(std::nextafter(lo, hi) < hi)) break;
          const float g = plane[0] * r[3] + plane[1] * r[4] + plane[2] * r[5];
          const float newton = std::fabs(g) > 1.0e-8f ? t - st / g : lo - 1.0f;
          t = newton > lo && newton < hi ? newton : 0.5f * (lo + hi);
        }
        record(best, bestT);
      }
      if (*count >= *maximum) return;
    }
    previous = s;
  }
}
