/*
 * Deletes a point, curve, surface or solid found by its label, and tells whether a point is
 * volatile and still used by labelled geometry. A kind number from 0 to 3 picks the access
 * functions from one table, so all four kinds share the same code. A deletion goes from label to
 * record key to id, marks the id, and only then passes the key to the record deletion of that
 * kind. The usage check climbs from the point through its curves and their surfaces to the solids,
 * and ends at the first positive label.
 */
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
  // Upward list (users, 4-byte ids); countOffset < 0 when there is none.
  int32_t usersCount, usersKey;
};

// The order is the meaning of kind: points, curves, surfaces, solids. The users of kind k are of
// kind k + 1, so entries must not be reordered; solids end the chain with -1.
const GeomDelLabelKind geomDelLabelKinds[4] = {
    {mDbFindPointByLabel, mDbFindPoint, mDbGetPointReadKeyId, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY},
    {mDbFindCurveByLabel, mDbFindCurve, mDbGetCurveReadKeyId, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY},
    {mDbFindSurfaceByLabel, mDbFindSurface, mDbGetSurfaceReadKeyId, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY},
    {mDbFindSolidByLabel, mDbFindSolid, mDbGetSolidReadKeyId, -1, -1},
};

// Any non-zero status counts as absent, not just a not-found one.
bool geomDelLabelExists(int kind, int32_t id) {
  RecordKey key{0, 0};
  return geomDelLabelKinds[kind].find(id, &key) == 0;
}

int geomDelLabelOf(int kind, int32_t id, int32_t* label) {
  void* address = nullptr;
  if (const int st = geomDelLabelKinds[kind].read(id, &address)) return st;
  // The label is the second 4-byte word of the record, right after the id.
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
  // Listed ids without a record are dropped, so the callers do not fail on reading them. Solids
  // returned earlier, so kind + 1 stays within the table.
  for (int32_t user : listed)
    if (geomDelLabelExists(kind + 1, user)) users->push_back(user);
  return 0;
}

}  // namespace

// Both results start as false, and a failure may come after isVolatile was set, so use them only
// on status 0. Labels of 0 or -1 count as unlabelled.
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

// The entity with the label is marked for deletion, then deleted by its
// record (label -1, out of its groups, a candidate of the clean-up).
int geomDelLabel(int kind, int32_t label) {
  static int (*const deleteRecord[4])(RecordKey) = {dbDeletePointRecord, dbDeleteCurveRecord, dbDeleteSurfaceRecord,
                                                    dbDeleteSolidRecord};
  RecordKey key{0, 0};
  // The key is looked up once and serves both the reading of the id and the deletion.
  if (const int st = geomDelLabelKinds[kind].findByLabel(label, &key)) return st;
  int32_t id = 0;
  {
    const char* record = nullptr;
    if (const int st = dbRecordRead(key, sizeof id, &record)) return st;
    std::memcpy(&id, record, sizeof id);
  }
  // If the marking fails, the record is not deleted.
  if (const int st = DbEmbGeomAssocAddRoot(kind, id)) return st;
  return deleteRecord[kind](key);
}

}  // namespace

int DbDeletePointByLabel(int32_t label) { return geomDelLabel(0, label); }
int DbDeleteCurveByLabel(int32_t label) { return geomDelLabel(1, label); }
int DbDeleteSurfaceByLabel(int32_t label) { return geomDelLabel(2, label); }
int DbDeleteSolidByLabel(int32_t label) { return geomDelLabel(3, label); }
