/*
 * Keeps one prepared surface block for reuse and finds the parameter box that a curve covers on a
 * surface. The cache is a single static entry shared by all callers, and each build replaces it.
 * The box routine works with the block index its caller passes and does not consult the cache. It
 * projects the curve samples in order, each search starting from the stored parameters of the
 * sample before, so the point buffer turns from positions into parameters as the loop advances.
 * During a projection it may change a flag word in the caller's surface, so that surface must be
 * writable.
 */
#include "geom/eval/numerics/prepsurf.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/numerics/surfsearchhooks.h"
#include "geom/eval/geotol.h"
#include "utilities/memory/mempool.h"

namespace {

// An index of 0 means no entry. The blob is known by its address only, so one changed in place
// still matches until the cache is rebuilt or cleared.
struct SurfaceCache {
  MemWordIndex index = 0;
  const int32_t* blob = nullptr;
};
SurfaceCache& cache() {
  static SurfaceCache c;
  return c;
}

void release(MemWordIndex* index) {
  if (*index != 0) MEM_FREE_REAL(index);
  *index = 0;
}

constexpr int kClosedU = 22, kClosedV = 23, kExtrapolate = 24;
constexpr int kMinSamples = 21, kRefinements = 3;
constexpr double kEnd = 0.0001;

void wholeSquare(float* box) {
  box[0] = box[1] = 0.0f;
  box[2] = box[3] = 1.0f;
}

// Moves one of two parameters across a closed direction's seam when they
// jump by more than half the range: c is the current value, cp the one
// before.
void repairSeam(double dc, double dOther, float* c, float* cp) {
  // The guard stops c from being moved onto a cp that already sits exactly on the opposite end; cp
  // moves instead. With c = 0.00005, cp = 1 and dOther = 0, dc is 0.00005, the guard holds and cp
  // becomes 0. If neither value is near an end, nothing changes.
  const bool guard = dOther < dc;
  if (*c <= kEnd && (!guard || *cp != 1.0f))
    *c = 1.0f;
  else if (*c >= 1.0 - kEnd && (!guard || *cp != 0.0f))
    *c = 0.0f;
  else if (*cp <= kEnd)
    *cp = 1.0f;
  else if (*cp >= 1.0 - kEnd)
    *cp = 0.0f;
}

// |a - b|, measured the other way round the closed range when above 0.5.
double seamDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return d > 0.5 ? std::fabs((1.0 - a) - b) : d;
}

}  // namespace

int SgmSurfaceCacheBuild(const int32_t* blob, int mode) {
  SurfaceCache& c = cache();
  release(&c.index);
  c.blob = nullptr;
  const SurfSearchHooks& h = SurfSearchGetHooks();
  MemWordIndex index = 0;
  // Stays 1 when the wanted build service is missing, which then takes the failure path below.
  int status = 1;
  if (mode == 0 && h.prepareSurface)
    status = h.prepareSurface(blob, &index);
  else if (mode != 0 && h.prepareSurfaceMode)
    status = h.prepareSurfaceMode(mode, blob, &index);
  if (status != 0) {
    // A failed build may still have handed out a block; nothing else records its index, so it is
    // released here.
    if (index > 0) release(&index);
    return status;
  }
  if (index > 0) {
    c.index = index;
    c.blob = blob;
  }
  return status;
}

int SgmSurfaceCacheBuildDefault(const int32_t* blob) { return SgmSurfaceCacheBuild(blob, 0); }

MemWordIndex SgmSurfaceCacheLookup(const int32_t* blob) {
  const SurfaceCache& c = cache();
  return c.index != 0 && blob == c.blob ? c.index : 0;
}

void SgmSurfaceCacheClear() {
  SurfaceCache& c = cache();
  release(&c.index);
  c.blob = nullptr;
}

void POOL_GET_TRIPLE(const MemWordIndex* index, int* first, int* rest) {
  if (*index <= 0) {
    *first = rest[0] = rest[1] = 0;
    return;
  }
  const int* w = MemElementAddress(*index);
  *first = w[0];
  rest[0] = w[1];
  rest[1] = w[2];
}

void POOL_GET_TRIPLE_SHIM(MemWordIndex index, int* first, int* rest) { POOL_GET_TRIPLE(&index, first, rest); }

void SURFACE_UV_BOX_OF_CURVE(int32_t* surface, const MemWordIndex* index, const int32_t* curve, float* points,
                             float* box) {
  const SurfSearchHooks& h = SurfSearchGetHooks();
  if (!h.sampleCurve || !h.nearestPrepared) return wholeSquare(box);
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0) tol = SGM_GEO_TOL_FALLBACK;
  float step = 10.0f * tol;

  int side = 0, rest[2] = {0, 0};
  POOL_GET_TRIPLE(index, &side, rest);
  const int e0 = rest[0], e1 = rest[1];
  const bool bothEnds = side != 0 && e0 + e1 >= 2;
  const double singular = e0 == 1 ? 0.0 : 1.0;

  int n = h.sampleCurve(0.0f, 1.0f, step, curve, SURF_UV_BOX_MAX_POINTS, points);
  // Each pass samples the whole curve again into the same buffer with a tenth of the step, so the
  // finest step is 0.01 times the tolerance.
  for (int refine = 0; n < kMinSamples && refine < kRefinements; ++refine) {
    step *= 0.1f;
    n = h.sampleCurve(0.0f, 1.0f, step, curve, SURF_UV_BOX_MAX_POINTS, points);
  }
  n = std::min(n, SURF_UV_BOX_MAX_POINTS);
  if (n <= 0) return wholeSquare(box);

  const int32_t extrapolate = surface[kExtrapolate];
  const bool closedU = surface[kClosedU] == 1, closedV = surface[kClosedV] == 1;
  const bool closed = surface[kClosedU] + surface[kClosedV] != 0;
  const int p = side == 1 ? 0 : 1, q = 1 - p;  // singular and other direction
  float lo[2] = {1e8f, 1e8f}, hi[2] = {-1e8f, -1e8f};
  float* rec = points;  // record i at rec + 3 i, overwritten with (u, v, 0)

  for (int i = 0; i < n; ++i) {
    float start[2] = {-1.0f, -1.0f};
    if (i > 0) {
      const float* prev = rec + 3 * (i - 1);
      start[0] = prev[0];
      start[1] = prev[1];
      const bool nearSeam =
          (closedU && (prev[0] < 0.1f || prev[0] > 0.9f)) || (closedV && (prev[1] < 0.1f || prev[1] > 0.9f));
      const bool keep = side != 0 && ((prev[p] <= 0.005f && e0) || (prev[p] >= 0.995f && e1));
      // Next to a seam the previous parameters could hold the search on the wrong side, so it
      // starts without them, unless the previous sample lies at a singular side.
      if (closed && nearSeam && !keep) start[0] = start[1] = -1.0f;
    }
    bool switchedOff = false;
    if (extrapolate == 1 && side != 0) {
      const double ps = start[p];
      // An unknown start of -1 counts as near when both ends are singular, but not with a single
      // one: |-1 - 0| = 1.
      const bool near = bothEnds ? (ps < 0.25 || ps > 0.75) : std::fabs(ps - singular) < 0.25;
      if (near) {
        surface[kExtrapolate] = 0;
        switchedOff = true;
      }
    }
    const float xyz[3] = {rec[3 * i], rec[3 * i + 1], rec[3 * i + 2]};
    float uv[2] = {start[0], start[1]}, result[12] = {};
    h.nearestPrepared(xyz, surface, *index, &uv[0], &uv[1], result);

    if (side != 0) {
      bool set = false;
      if (bothEnds) {
        if (uv[p] < kEnd)
          uv[p] = 0.0f, set = true;
        else if (uv[p] > 1.0 - kEnd)
          uv[p] = 1.0f, set = true;
      } else if (std::fabs(uv[p] - singular) < kEnd) {
        uv[p] = static_cast<float>(singular), set = true;
      }
      // At a singular side the other parameter is not determined by the point, so it is continued
      // from the two samples before. With (p, q) of (0.8, 0.4) and (0.9, 0.5), p = 1 gives q =
      // 0.6. If p did not rise between them, the last q is kept.
      if (set && i >= 2) {
        const float* r1 = rec + 3 * (i - 1);
        const float* r2 = rec + 3 * (i - 2);
        const double dp = r1[p] - r2[p];
        uv[q] = dp > 0.0 ? static_cast<float>(r1[q] + ((r1[q] - r2[q]) / dp) * std::fabs(uv[p] - r1[p])) : r1[q];
      }
    }
    if (closed && (i == 0 || i == n - 1)) {
      const int c = closedU ? 0 : 1;
      if (uv[c] < kEnd)
        uv[c] = 0.0f;
      else if (uv[c] > 1.0 - kEnd)
        uv[c] = 1.0f;
    }
    for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], uv[k]), hi[k] = std::max(hi[k], uv[k]);
    rec[3 * i] = uv[0];
    rec[3 * i + 1] = uv[1];
    rec[3 * i + 2] = 0.0f;
    if (switchedOff) surface[kExtrapolate] = extrapolate;

    if (closed && i >= 1) {
      const int c = closedU ? 0 : 1, o = 1 - c;
      float* cur = rec + 3 * i;
      float* prev = rec + 3 * (i - 1);
      // A jump above half the range is taken as a seam crossing, not as movement along the curve.
      // The repaired values feed the next search and the comparison of first and last sample.
      if (std::fabs(cur[c] - prev[c]) > 0.5) {
        const double dc = seamDistance(cur[c], prev[c]), dOther = seamDistance(cur[o], prev[o]);
        repairSeam(dc, dOther, &cur[c], &prev[c]);
      }
    }
  }
  surface[kExtrapolate] = extrapolate;

  const float* first = rec;
  const float* last = rec + 3 * (n - 1);
  if ((closedU && std::fabs(first[0] - last[0]) > 0.75f) ||
      (!closedU && closedV && std::fabs(first[1] - last[1]) > 0.75f))
    return wholeSquare(box);
  // A range of 0.4 to 0.6 becomes 0.35 to 0.65; 0.1 to 0.9 would pass both limits and is cut to 0
  // and 1.
  for (int k = 0; k < 2; ++k) {
    const float extent = hi[k] - lo[k];
    box[k] = std::max(0.0f, lo[k] - 0.25f * extent);
    box[2 + k] = std::min(1.0f, hi[k] + 0.25f * extent);
  }
}
