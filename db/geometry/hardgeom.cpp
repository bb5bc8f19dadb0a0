// Hard geometry pairs and the deletion of hard entities nothing needs.
#include "db/geometry/hardgeom.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbstatus.h"

namespace {

constexpr int kHardCurve = 1;

// 1 when some pair names the entity as its hard entity.
bool hgIsHard(int kind, int id) { return mDbGetFirstHardGeomEntity(kind, id, nullptr, nullptr) == 0; }

// The label of a record: *keep set when it is 0 or above. 0 or the read's status.
int hgLabelKeeps(int (*labelOf)(int, int*), int id, bool* keep) {
  int label = -1;
  const int st = labelOf(id, &label);
  // A record without a label is an answer, not a failure: *keep stays as the caller set it, false
  // in hgDeleteUnused, which then goes on to look for users.
  if (st == DB_STS_GEOM_NO_LABEL) return 0;
  if (st != 0) return st;
  *keep = label >= 0;
  return 0;
}

// *keep set when the upward list (count function) is not empty.
int hgUsed(int (*countOf)(int, int*), int id, bool* keep) {
  int count = 0;
  if (const int st = countOf(id, &count)) return st;
  if (count > 0) *keep = true;
  return 0;
}

// Tries the label first and the upward list only when the label does not keep the entity. A failed
// read returns before the delete, so an entity whose use could not be established stays. Pairs are
// not looked at here; the caller must already know that none names the entity as hard.
int hgDeleteUnused(int kind, int id) {
  bool keep = false;
  switch (kind) {
    case 0: {
      void* address = nullptr;
      if (const int st = mDbGetPointReadKeyId(id, &address)) return st;
      DbPointRecord point;
      std::memcpy(&point, address, sizeof point);
      // A point needs both conditions to be kept by itself. With label 5 and volatility 1 it still
      // goes on to the curve count, and is deleted when that count is 0.
      keep = point.label >= 0 && point.volatility == 0;
      if (!keep)
        if (const int st = hgUsed(DbCountCurvesForVertex, id, &keep)) return st;
      return keep ? 0 : DbDeletePoint(id);
    }
    case 1:
      if (const int st = hgLabelKeeps(DbGetCurveLabelFromId, id, &keep)) return st;
      if (!keep)
        if (const int st = hgUsed(DbCountSurfacesForEdge, id, &keep)) return st;
      return keep ? 0 : DbDeleteCurve(id);
    case 2:
      if (const int st = hgLabelKeeps(DbGetSurfaceLabelFromId, id, &keep)) return st;
      if (!keep)
        if (const int st = hgUsed(DbCountSolidsForSurface, id, &keep)) return st;
      return keep ? 0 : DbDeleteSurface(id);
    // Solids have no level above them, so the label alone decides.
    case 3:
      if (const int st = hgLabelKeeps(DbGetSolidLabelFromId, id, &keep)) return st;
      return keep ? 0 : DbDeleteSolidById(id);
    default:
      return DB_STS_BAD_LABEL_TYPE;
  }
}

// Walk of the users one level up of an entity: the first one that is hard.
int hgUpwardHard(int (*countOf)(int, int*), int (*listOf)(int, int, int*), int userKind, int id, int* notHard) {
  // *notHard is only ever lowered to 0 here, so the caller has to set it to 1 first; an entity
  // without users leaves it at that.
  int count = 0;
  if (const int st = countOf(id, &count)) return st;
  if (count <= 0) return 0;
  std::vector<int> users(static_cast<std::size_t>(count));
  if (const int st = listOf(id, count, users.data())) return st;
  for (int user : users) {
    if (hgIsHard(userKind, user)) {
      *notHard = 0;
      break;
    }
  }
  return 0;
}

}  // namespace

int DbAddEntityHardGeom(int kind, int id, int hardKind, int hardId, const void* data) {
  return mDbAddEntityHardGeom(kind, id, hardKind, hardId, data);
}

int DbRemoveEntityHardGeom(int kind, int id, int hardKind, int hardId) {
  const int st = mDbRemoveEntityHardGeom(kind, id, hardKind, hardId);
  // Curve pairs are what hold the hard-mesh flag up. A surface with hard curves 4 and 7 keeps its
  // flag when 4 goes, because 7 is still found, and loses it when 7 goes.
  if (st == 0 && (kind == hardKind || hardKind == kHardCurve)) {
    int32_t remaining = 0;
    if (mDbGetFirstHardGeomOfType(kind, id, kHardCurve, &remaining, nullptr) != 0) (void)DbClearHardMeshFlag(kind, id);
  }
  return st;
}

int DbRemoveAllHardGeomOfEntity(int kind, int id) {
  int last = 0;
  int32_t otherKind = 0, otherId = 0;
  int walk = 0;
  // Asks for the first pair again after each removal instead of stepping on, because the pair it
  // stood on is gone. A failed removal has to leave the loop, or the same pair would come back for
  // ever.
  while ((walk = mDbGetFirstEntityHardGeom(kind, id, &otherKind, &otherId, nullptr)) == 0) {
    last = DbRemoveEntityHardGeom(kind, id, otherKind, otherId);
    if (last != 0) return last;
  }
  if (walk != DB_STS_MEM_NO_RECORD) return last;
  // Now the entity is on the hard side, so the arguments of the removal swap: the flag that may be
  // cleared belongs to the entity found, not to this one.
  while ((walk = mDbGetFirstHardGeomEntity(kind, id, &otherKind, &otherId)) == 0) {
    last = DbRemoveEntityHardGeom(otherKind, otherId, kind, id);
    if (last != 0) return last;
  }
  return last;
}

int DbRemoveHardGeomAndUnused(int kind, int id, int hardKind, int hardId) {
  const int st = DbRemoveEntityHardGeom(kind, id, hardKind, hardId);
  // A pair that is already gone counts as success, and the hard entity is then left alone even if
  // nothing else uses it.
  if (st == DB_STS_MEM_NO_RECORD) return 0;
  if (st != 0) return st;
  // The pair has been removed by the time a bad kind is reported.
  if (hardKind < 0 || hardKind > 3) return DB_STS_BAD_LABEL_TYPE;
  if (hgIsHard(hardKind, hardId)) return 0;
  return hgDeleteUnused(hardKind, hardId);
}

int DbGetHardGeomOfEntity(int typeCode, int id, int* notHard) {
  *notHard = 1;
  // Type codes run one above the in-memory kinds: code 2 is a curve, and its users are surfaces,
  // which are kind 2 to hgIsHard.
  switch (typeCode) {
    case 1:
      return hgUpwardHard(DbCountCurvesForVertex, DbGetCurvesForVertex, 1, id, notHard);
    case 2:
      return hgUpwardHard(DbCountSurfacesForEdge, DbGetSurfacesForEdge, 2, id, notHard);
    case 3:
      return hgUpwardHard(DbCountSolidsForSurface, DbGetSolidsForSurface, 3, id, notHard);
    default:
      return 0;
  }
}
