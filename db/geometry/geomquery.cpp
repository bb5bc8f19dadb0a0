// Small queries of curve and surface records.
#include "db/geometry/geomquery.h"

#include <cstdint>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"

namespace {

// Index in 4-byte words, so the company sits at byte 8 of the blob; the one reader below applies
// it to all six kinds.
constexpr int gqCompanyWord = 2;

// The getters differ only in the blob reader they pass in. Both output pointers must be valid, as
// they are written without a check.
int gqCooAndType(int (*blobOf)(int, const int32_t**), int id, int* company, int* form) {
  const int32_t* blob = nullptr;
  // Leaving here keeps a failed lookup from dereferencing blob, which may still be null.
  if (const int st = blobOf(id, &blob)) return st;
  *company = blob[gqCompanyWord];
  *form = blob[0];
  return 0;
}

}  // namespace

int DbGetCurveCooAndType(int curveId, int* company, int* form) {
  return gqCooAndType(DbGetCurveBlob, curveId, company, form);
}
int DbGetSurfaceCooAndType(int surfaceId, int* company, int* form) {
  return gqCooAndType(DbGetSurfaceBlob, surfaceId, company, form);
}

int DbGetPointCooAndType(int pointId, int* company, int* form) {
  return gqCooAndType(DbGetPointBlob, pointId, company, form);
}
int DbGetSolidCooAndType(int solidId, int* company, int* form) {
  return gqCooAndType(DbGetSolidBlob, solidId, company, form);
}
int DbGetPlaneCooAndType(int planeId, int* company, int* form) {
  return gqCooAndType(DbGetPlaneBlob, planeId, company, form);
}
int DbGetVectorCooAndType(int vectorId, int* company, int* form) {
  return gqCooAndType(DbGetVectorBlob, vectorId, company, form);
}

// Reads the relation's counter instead of walking records, so code that removes records by hand
// must adjust recordCount itself, as the CAD tag deletion does.
int DbCountCurve(int* count) {
  *count = dbRel(DB_REL_CURVE)->recordCount;
  return 0;
}
int DbCountPoint(int* count) {
  *count = dbRel(DB_REL_POINT)->recordCount;
  return 0;
}
int DbCountSolid(int* count) {
  *count = dbRel(DB_REL_SOLID)->recordCount;
  return 0;
}
int DbCountPlane(int* count) {
  *count = dbRel(DB_REL_PLANES)->recordCount;
  return 0;
}
int DbCountVector(int* count) {
  *count = dbRel(DB_REL_VECTORS)->recordCount;
  return 0;
}
int DbCountSurface(int* count) {
  *count = dbRel(DB_REL_SURFACE)->recordCount;
  return 0;
}

int DbSurfaceFlagBit(int surfaceId) { return DbGetSurfaceShellMeshFlag(surfaceId); }

// Reset *n before each call: with room 8 and 3 surfaces found it becomes 3, which the next call
// would take as the room.
int DbGetPointSurfaceIds(int pointId, int* n, int* ids) { return DbGetSurfacesForVertex(pointId, n, ids); }
