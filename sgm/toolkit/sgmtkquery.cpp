/*
 * Answers small geometry queries by loading stored curves or surfaces, or by taking a blob from
 * the caller, and passing them to the evaluation kernels. The curve comparison and the plan
 * coverage test read their geometry by id or label and share SgmToolkitGeoTol as the source of a
 * tolerance. The remaining functions are thin adapters that widen float parameters to double,
 * round the results back, or turn by-value arguments into the addresses the kernels expect.
 */
#include "sgm/toolkit/sgmtkquery.h"

#include <cmath>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geotrimnear.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmcurveforms.h"
#include "sgm/toolkit/sgmcvcomp.h"
#include "sgm/toolkit/sgmtkreport.h"
#include "utilities/memory/membase.h"
#include "utilities/memory/mempool.h"

int SgmCurveCompare(int curveId1, int curveId2, float tolerance, float* deviation) {
  static const char* const path = "sgm/toolkit/SgmCurveCompare";
  *deviation = -1.0f;
  const int32_t* a = nullptr;
  const int32_t* b = nullptr;
  if (int st = SgmUGetCurveBlobById(curveId1, &a)) return SgmToolkitReport(path, __LINE__, st);
  if (int st = SgmUGetCurveBlobById(curveId2, &b)) return SgmToolkitReport(path, __LINE__, st);
  // The negated test also catches NaN, which is replaced just like 0 or a negative tolerance.
  if (!(tolerance > 0.0f)) tolerance = SgmToolkitGeoTol();
  // The comparison keeps A's length in A: it works on a copy, so that the
  // stored curve is not written.
  std::vector<int32_t> copy(a, a + a[1]);
  int reversed = 0;
  SgmCvcomp(copy.data(), b, tolerance, deviation, &reversed);
  return 0;
}

// Reads the surface once into a work block and tests the points one after another against it; the
// block is freed on each path after its allocation. count is written only once the surface has
// been read, so it has a meaning only when status is 0.
void QUERY_PTS_ON_SURF(const int* n, const int* label, const float* X, const float* Y, int* count, int* indices,
                       int* status) {
  int id = 0;
  if ((*status = DbGetSurfaceIdFromLabel(*label, &id)) != 0) return;
  const int kind = 3;
  int size = 0;
  SGM_DB_GET_BLOB_SIZE(&kind, &id, &size, status);
  if (*status != 0) return;
  const int noZero = 0;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&size, &noZero, &block) != 0) {
    *status = 1;
    return;
  }
  int32_t* blob = MemElementAddress(block);
  SGM_DB_GET_SURFACE(&id, &size, blob, status);
  if (*status != 0) {
    MEM_FREE_REAL(&block);
    return;
  }
  *count = 0;
  const float tol = SgmToolkitGeoTol();
  const bool trimmed = SgmBlobIsTrimmed(blob) == 1;
  for (int i = 0; i < *n; ++i) {
    const float p[3] = {X[i], Y[i], 0.0f};
    float u = -1.0f, v = -1.0f, r[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE1(p, blob, &u, &v, r);
    // Only the distance in x and y counts, not the height of the surface point. With a tolerance
    // of 0.005, a nearest point off by 0.003 in both x and y is about 0.0042 away and passes.
    if (std::hypot(X[i] - r[0], Y[i] - r[1]) > tol) continue;
    if (trimmed) {
      const double du = u, dv = v;
      // Starts below the -10 limit, so a point counts as outside if the kernel leaves the code
      // unset.
      int code = -20;
      IN_OUT_ON_DBL(blob, &du, &dv, &code);
      if (code < -10) continue;
    }
    // All points may be covered, so indices needs room for n entries.
    indices[(*count)++] = i + 1;
  }
  *status = 0;
  MEM_FREE_REAL(&block);
}

int SgmCreateCurveOnSurface(int selector, float value, const int32_t* surface, int32_t* curve) {
  const int word2 = 52054, noMatrix = 0;
  const float matrix[12] = {};
  CURVE_FIT_SEGMENTS_B(&selector, &value, surface, &word2, &noMatrix, matrix, curve);
  return 0;
}

int CLOSEST_POINT_TO_BOUNDARY(const int32_t* blob, const float* u, const float* v, float* bu, float* bv, float* bt,
                              int* loop, int* segment) {
  const double du = *u, dv = *v;
  double ou = 0.0, ov = 0.0, t = 0.0;
  CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &du, &dv, &ou, &ov, &t, loop, segment);
  *bu = static_cast<float>(ou), *bv = static_cast<float>(ov), *bt = static_cast<float>(t);
  return 0;
}

// Finds the trimming data first, which may sit in another blob than the one given. Without such
// data it still returns 0 and writes nothing, so a caller that must tell the cases apart has to
// preset the outputs.
int TRIM_LOOP_POINT_EVAL_SHIM(const int32_t* blob, const float* u, const float* v, float* bu, float* bv, float* bt,
                              int* loop, int* segment) {
  int offset = 0;
  const int32_t* origin = nullptr;
  if (SgmBlobGetParentOffset(blob, &offset, &origin) != 0 || offset < 1 || !origin) return 0;
  const double du = *u, dv = *v;
  double ou = 0.0, ov = 0.0, t = 0.0;
  // offset counts from 1, hence the - 1: offset 1 is the first word of origin.
  TRIM_LOOP_POINT_EVAL(origin + offset - 1, &du, &dv, &ou, &ov, &t, loop, segment);
  *bu = static_cast<float>(ou), *bv = static_cast<float>(ov), *bt = static_cast<float>(t);
  return 0;
}

int SgmClosestPointToBoundary(const int32_t* blob, float u, float v, float* bu, float* bv, float* bt, int* loop,
                              int* segment) {
  return CLOSEST_POINT_TO_BOUNDARY(blob, &u, &v, bu, bv, bt, loop, segment);
}

int TrimLoopPointEval(const int32_t* blob, float u, float v, float* bu, float* bv, float* bt, int* loop, int* segment) {
  return TRIM_LOOP_POINT_EVAL_SHIM(blob, &u, &v, bu, bv, bt, loop, segment);
}
