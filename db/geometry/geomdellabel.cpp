#include "db/geometry/geomdellabel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"

namespace {

struct GeomDelLabelKind {
  int (*findByLabel)(int32_t, RecordKey*);
  int (*find)(int32_t, RecordKey*);
  DbGeomReadById read;
  int (*removeLabel)(int32_t, int32_t);
  int (*addLabel)(int32_t, int32_t, RecordKey);
  int (*firstGroup)(int32_t, int32_t*);
  int (*removeFromGroup)(int32_t, int32_t);
  int (*deleteAndAssoc)(int32_t);
  // Upward list (users, 4-byte ids); countOffset < 0 when there is none.
  int32_t usersCount, usersKey;
  // Downward list (parts) and its stride in words; countOffset < 0: none.
  int32_t partsCount, partsKey, partsStride;
};

const GeomDelLabelKind geomDelLabelKinds[4] = {
    {mDbFindPointByLabel, mDbFindPoint, mDbGetPointReadKeyId, mDbRemovePointLabel, mDbAddPointLabel,
     mDbGetFirstGroupOfPoint, mDbRemovePointFromGroup, DbDeletePointAndAssoc, DB_POINT_CURVES_COUNT,
     DB_POINT_CURVES_KEY, -1, -1, 0},
    {mDbFindCurveByLabel, mDbFindCurve, mDbGetCurveReadKeyId, mDbRemoveCurveLabel, mDbAddCurveLabel,
     mDbGetFirstGroupOfCurve, mDbRemoveCurveFromGroup, DbDeleteCurveAndAssoc, DB_CURVE_SURFACES_COUNT,
     DB_CURVE_SURFACES_KEY, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1},
    {mDbFindSurfaceByLabel, mDbFindSurface, mDbGetSurfaceReadKeyId, mDbRemoveSurfaceLabel, mDbAddSurfaceLabel,
     mDbGetFirstGroupOfSurface, mDbRemoveSurfaceFromGroup, DbDeleteSurfaceAndAssoc, DB_SURFACE_SOLIDS_COUNT,
     DB_SURFACE_SOLIDS_KEY, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3},
    {mDbFindSolidByLabel, mDbFindSolid, mDbGetSolidReadKeyId, mDbRemoveSolidLabel, mDbAddSolidLabel,
     mDbGetFirstGroupOfSolid, mDbRemoveSolidFromGroup, DbDeleteSolidAndAssoc, -1, -1, DB_SOLID_SURFACES_COUNT,
     DB_SOLID_SURFACES_KEY, 3},
};

bool geomDelLabelExists(int kind, int32_t id) {
  RecordKey key{0, 0};
  return geomDelLabelKinds[kind].find(id, &key) == 0;
}

int geomDelLabelOf(int kind, int32_t id, int32_t* label) {
  void* address = nullptr;
  if (const int st = geomDelLabelKinds[kind].read(id, &address)) return st;
  std::memcpy(label, static_cast<const char*>(address) + 4, sizeof *label);
  return 0;
}

// The existing users of an entity.
int geomDelLabelUsers(int kind, int32_t id, std::vector<int32_t>* users) {
  users->clear();
  const GeomDelLabelKind& k = geomDelLabelKinds[kind];
  if (k.usersCount < 0) return 0;
  std::vector<int32_t> listed;
  if (const int st = DbGeomRecordItems(k.read, id, k.usersCount, k.usersKey, 1, &listed)) return st;
  for (int32_t user : listed)
    if (geomDelLabelExists(kind + 1, user)) users->push_back(user);
  return 0;
}

// The distinct parts of an entity in stored order.
int geomDelLabelParts(int kind, int32_t id, std::vector<int32_t>* parts) {
  parts->clear();
  const GeomDelLabelKind& k = geomDelLabelKinds[kind];
  if (k.partsCount < 0) return 0;
  std::vector<int32_t> words;
  if (const int st = DbGeomRecordItems(k.read, id, k.partsCount, k.partsKey, k.partsStride, &words)) return st;
  for (std::size_t i = 0; i < words.size(); i += static_cast<std::size_t>(k.partsStride))
    if (std::find(parts->begin(), parts->end(), words[i]) == parts->end()) parts->push_back(words[i]);
  return 0;
}

int geomDelLabelLeaveGroups(int kind, int32_t id) {
  const GeomDelLabelKind& k = geomDelLabelKinds[kind];
  int32_t group = 0;
  for (;;) {
    const int st = k.firstGroup(id, &group);
    if (st == DB_STS_GROUP_OF_ENTITY_NOT_FOUND) return 0;
    if (st) return st;
    if (const int rm = k.removeFromGroup(group, id)) return rm;
  }
}

// Label -1, out of its groups, unmarked, and a candidate of the clean-up.
int geomDelLabelHide(int kind, int32_t id) {
  const GeomDelLabelKind& k = geomDelLabelKinds[kind];
  int32_t label = 0;
  if (const int st = geomDelLabelOf(kind, id, &label)) return st;
  if (label != -1) {
    if (const int st = dbGeomLowerPartsMeshCount(kind, id)) return st;
    if (const int st = k.removeLabel(label, id)) return st;
    void* address = nullptr;
    static int (*const writeKey[4])(int32_t, void**) = {mDbGetPointWriteKeyId, mDbGetCurveWriteKeyId,
                                                        mDbGetSurfaceWriteKeyId, mDbGetSolidWriteKeyId};
    if (const int st = writeKey[kind](id, &address)) return st;
    const int32_t hidden = -1;
    std::memcpy(static_cast<char*>(address) + 4, &hidden, sizeof hidden);
    if (kind > 0) {
      RecordKey key{0, 0};
      if (const int st = k.find(id, &key)) return st;
      if (const int st = k.addLabel(hidden, id, key)) return st;
    }
  }
  if (const int st = geomDelLabelLeaveGroups(kind, id)) return st;
  (void)mDbRemoveEntityAssoc(0, 0, kind, id);
  return DbEmbGeomAssocAdd(kind, id);
}

}  // namespace

int dbGeomVolatileHeld(int32_t point, bool* isVolatile, bool* labelledUser) {
  *isVolatile = false;
  *labelledUser = false;
  {
    void* address = nullptr;
    if (const int st = mDbGetPointReadKeyId(point, &address)) return st;
    *isVolatile = static_cast<const DbPointRecord*>(address)->volatility == 1;
  }
  std::vector<int32_t> curves, surfaces, solids;
  if (const int st = geomDelLabelUsers(0, point, &curves)) return st;
  for (int32_t curve : curves) {
    int32_t label = 0;
    if (const int st = geomDelLabelOf(1, curve, &label)) return st;
    if (label > 0) {
      *labelledUser = true;
      return 0;
    }
    if (const int st = geomDelLabelUsers(1, curve, &surfaces)) return st;
    for (int32_t surface : surfaces) {
      if (const int st = geomDelLabelOf(2, surface, &label)) return st;
      if (label > 0) {
        *labelledUser = true;
        return 0;
      }
      if (const int st = geomDelLabelUsers(2, surface, &solids)) return st;
      for (int32_t solid : solids) {
        if (const int st = geomDelLabelOf(3, solid, &label)) return st;
        if (label > 0) {
          *labelledUser = true;
          return 0;
        }
      }
    }
  }
  return 0;
}

namespace {

int geomDelLabelEntity(int kind, int32_t id) {
  const GeomDelLabelKind& k = geomDelLabelKinds[kind];
  std::vector<int32_t> users;
  if (const int st = geomDelLabelUsers(kind, id, &users)) return st;
  if (!users.empty()) return geomDelLabelHide(kind, id);
  std::vector<int32_t> parts;
  if (const int st = geomDelLabelParts(kind, id, &parts)) return st;
  // The deletion takes the entity out of its parts' upward lists.
  if (const int st = k.deleteAndAssoc(id)) return st;
  // Unlabelled parts, and volatile vertices that no labelled geometry uses,
  // go with it when nothing uses them any more and are unlabelled otherwise.
  for (int32_t part : parts) {
    if (!geomDelLabelExists(kind - 1, part)) continue;
    int32_t label = 0;
    if (const int st = geomDelLabelOf(kind - 1, part, &label)) return st;
    bool loose = label <= 0;
    if (!loose && kind - 1 == 0) {
      bool labelledUser = true;
      if (const int st = dbGeomVolatileHeld(part, &loose, &labelledUser)) return st;
      loose = loose && !labelledUser;
    }
    if (!loose) continue;
    std::vector<int32_t> partUsers;
    if (const int st = geomDelLabelUsers(kind - 1, part, &partUsers)) return st;
    if (partUsers.empty()) {
      if (const int st = geomDelLabelEntity(kind - 1, part)) return st;
    } else if (label > 0) {
      if (const int st = geomDelLabelHide(kind - 1, part)) return st;
    }
  }
  return 0;
}

int geomDelLabel(int kind, int32_t label) {
  RecordKey key{0, 0};
  if (const int st = geomDelLabelKinds[kind].findByLabel(label, &key)) return st;
  int32_t id = 0;
  {
    const char* record = nullptr;
    if (const int st = dbAddressForRead(key, &record)) return st;
    std::memcpy(&id, record, sizeof id);
  }
  // The mark keeps the entity a deletion candidate should a step fail.
  if (const int st = DbEmbGeomAssocAddRoot(kind, id)) return st;
  return geomDelLabelEntity(kind, id);
}

}  // namespace

int DbDeletePointByLabel(int32_t label) { return geomDelLabel(0, label); }
int DbDeleteCurveByLabel(int32_t label) { return geomDelLabel(1, label); }
int DbDeleteSurfaceByLabel(int32_t label) { return geomDelLabel(2, label); }
int DbDeleteSolidByLabel(int32_t label) { return geomDelLabel(3, label); }
