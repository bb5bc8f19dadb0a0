// Geometry database services used by the in-memory database.
#include "sgm/sgmdb.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbcascade.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"

namespace {

std::set<std::pair<int, int32_t>>& sgmHardGeometry() {
  static std::set<std::pair<int, int32_t>> s;
  return s;
}

}  // namespace

namespace {

// Whether the entity (in-memory kind) takes part in a hard-geometry pair,
// as the meshed or as the hard entity.
bool hardPaired(int32_t kind, int32_t id) {
  int32_t k = 0, e = 0;
  if (mDbGetFirstHardGeomEntity(kind, id, &k, &e) == 0) return true;
  int32_t hardKind = 0, hardId = 0;
  char data[16];
  return mDbGetFirstEntityHardGeom(kind, id, &hardKind, &hardId, data) == 0;
}

// The ids of a record's list (stride 1 or 3, first word of each item).
std::vector<int32_t> listIds(int kind, int32_t id) {
  static int (*const read[4])(int32_t, void**) = {mDbGetPointReadKeyId, mDbGetCurveReadKeyId, mDbGetSurfaceReadKeyId,
                                                  mDbGetSolidReadKeyId};
  std::vector<int32_t> items, ids;
  int32_t countOffset = 0, keyOffset = 0, stride = 1;
  switch (kind) {
    case 1:
      countOffset = DB_CURVE_POINTS_COUNT, keyOffset = DB_CURVE_POINTS_KEY;
      break;
    case 2:
      countOffset = DB_SURFACE_CURVES_COUNT, keyOffset = DB_SURFACE_CURVES_KEY, stride = 3;
      break;
    case 3:
      countOffset = DB_SOLID_SURFACES_COUNT, keyOffset = DB_SOLID_SURFACES_KEY, stride = 3;
      break;
    default:
      return ids;
  }
  if (DbGeomRecordItems(read[kind], id, countOffset, keyOffset, stride, &items) != 0) return ids;
  for (size_t i = 0; i < items.size(); i += static_cast<size_t>(stride)) ids.push_back(items[i]);
  return ids;
}

// Down from the entity: its vertices (curves), edges (surfaces; their
// vertices are not visited), faces (solids).
bool hardBelow(int32_t kind, int32_t id, bool fromSurface, std::set<std::pair<int, int32_t>>& visited) {
  if (!visited.insert({kind, id}).second) return false;
  if (hardPaired(kind, id)) return true;
  if (kind == 0 || (kind == 1 && fromSurface)) return false;
  for (int32_t part : listIds(kind, id))
    if (hardBelow(kind - 1, part, kind == 2, visited)) return true;
  return false;
}

// One level up: a user of the entity that is itself a hard entity.
bool hardAbove(int32_t kind, int32_t id) {
  static int (*const users[3])(int, int, int*) = {DbGetCurvesForVertex, DbGetSurfacesForEdge, DbGetSolidsForSurface};
  static int (*const counts[3])(int, int*) = {DbCountCurvesForVertex, DbCountSurfacesForEdge, DbCountSolidsForSurface};
  if (kind < 0 || kind > 2) return false;
  int n = 0;
  if (counts[kind](id, &n) != 0 || n <= 0) return false;
  std::vector<int> ids(static_cast<size_t>(n));
  if (users[kind](id, n, ids.data()) != 0) return false;
  for (int user : ids) {
    int32_t k = 0, e = 0;
    if (mDbGetFirstHardGeomEntity(kind + 1, user, &k, &e) == 0) return true;
  }
  return false;
}

}  // namespace

int SgmDbIsHardGeometry(int type, int32_t id, int* flag) {
  if (!flag) return 0;
  *flag = 0;
  if (sgmHardGeometry().count({type, id})) {
    *flag = 1;
    return 0;
  }
  const int32_t kind = type - 1;
  if (kind < 0 || kind > 3) return 0;
  std::set<std::pair<int, int32_t>> visited;
  if (hardBelow(kind, id, false, visited) || hardAbove(kind, id)) *flag = 1;
  return 0;
}

void SgmDbSetHardGeometry(int type, int32_t id, int flag) {
  if (flag)
    sgmHardGeometry().insert({type, id});
  else
    sgmHardGeometry().erase({type, id});
}

void SgmDbClearHardGeometry() { sgmHardGeometry().clear(); }

int SgmDbAddCurveTopoRef(int32_t point, int32_t curve) {
  return dbGeomListEdit(0, point, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, curve, true);
}

int SgmDbAddSurfaceTopoRef(int32_t curve, int32_t surface) {
  return dbGeomListEdit(1, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, surface, true);
}
