/*
 * Adapts the geometry services to the function signatures of the surface search hooks. Each
 * adapter forwards to one service, supplying the addresses and scratch variables it wants and
 * dropping outputs the hooks have no place for. The registering function puts the adapters in one
 * table and hands it over, so the searches reach the services only through that table.
 */
#include "sgm/sgmprepsurf.h"

#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/numerics/surfsearchhooks.h"
#include "sgm/sgmsurface.h"

namespace {

int prepare(const int32_t* blob, MemWordIndex* index) {
  int status = 0;
  SgmGenSrfPrp(blob, index, &status);
  return status;
}

void nearestPrepared(const float* point, const int32_t* blob, MemWordIndex index, float* u, float* v, float* result) {
  SGM_MDPTSGX(point, blob, &index, u, v, result);
}

void nearest(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  const MemWordIndex none = 0;
  SGM_MDPTSGX(point, blob, &none, u, v, result);
}

void nearestDouble(const double* point, const int32_t* blob, int, double* u, double* v, double* result) {
  const MemWordIndex none = 0;
  MDPTSF_KERNEL_E3(point, blob, &none, u, v, result);
}

// Inside and on the boundary are on the face.
int pointOnFace(const int32_t* blob, double u, double v, int) {
  int code = 0;
  SgmClassifyUvOnSurface(blob, u, v, &code);
  return code < 0 ? -1 : 1;
}

void closestBoundaryPoint(const int32_t* blob, double u, double v, double* uo, double* vo) {
  // The segment parameter, loop and segment number are required outputs of the service and are
  // discarded here.
  double t = 0;
  int loop = 0, segment = 0;
  CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &u, &v, uo, vo, &t, &loop, &segment);
}

int sampleCurve(float t0, float t1, float tolerance, const int32_t* blob, int room, float* points) {
  // Must come before the vector is sized: a negative room converted to size_t would ask for an
  // enormous allocation.
  if (room <= 0) return 0;
  std::vector<float> params(static_cast<std::size_t>(room));
  int count = 0;
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &tolerance, blob, &room, points, params.data(), &count);
  return count;
}

}  // namespace

void SgmRegisterSurfaceSearchHooks() {
  SurfSearchHooks h;
  h.prepareSurface = prepare;
  h.nearestPrepared = nearestPrepared;
  h.nearest = nearest;
  h.nearestDouble = nearestDouble;
  h.pointOnFace = pointOnFace;
  h.closestBoundaryPoint = closestBoundaryPoint;
  h.sampleCurve = sampleCurve;
  SurfSearchSetHooks(h);
}
