// Delete cascades of the in-memory relations and the installation of the
// geometry, CAD-model and mesh-control relation methods.
#include "db/util/dbhooks.h"
#include "db/util/dbcascade.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/util/dbhandle.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbgeomint.h"
#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"

namespace {

// Keeps dependent rows in step when geometry, a CAD model, a model tag or a mesh control is
// deleted. dbInstallGeometryMethods puts one trigger per relation into that relation's afterDelete
// slot; the trigger takes an id from the deleted record and clears what hangs on it through hooks
// and mDb calls. Models and tags work on each other: deleting a model empties its tags, and
// deleting a model's last tag deletes the model. The static switch below and the purge flag kept
// elsewhere together decide whether the purge is active.
int cascadeDisabled = 0;

// The id is the first four bytes of the record; memcpy reads it without assuming that the address
// is aligned.
int32_t cascadeRecordId(const void* record) {
  int32_t id = 0;
  std::memcpy(&id, record, 4);
  return id;
}

// Status of one XY curve step under the database status convention.
int cascadeXyStatus(const KdbResult& r, int line, const char* what) {
  return DbResultStatus(r, __FILE__, line, what, 0);
}

}  // namespace

// Both halves are needed: dbCadModelPurgeActive wants the flag set and this switch at 0.
void dbEnableCadModelPurge() {
  cascadeDisabled = 0;
  dbSetCadModelPurgeFlag();
}

// Overrides the flag without clearing it, until the next dbEnableCadModelPurge.
void dbDisableCadModelPurge() { cascadeDisabled = 1; }

int dbCadModelPurgeActive() { return dbCadModelPurgeFlag() && !cascadeDisabled ? 1 : 0; }

// Tag kinds count from 1 here (point 1, curve 2, surface 3, solid 4), one above the kinds of the
// record hooks.
int dbPointDeleteCascade(void* record) { return dbGeomServiceHooks().removeEntityTags(1, cascadeRecordId(record)); }
int dbSurfaceDeleteCascade(void* record) { return dbGeomServiceHooks().removeEntityTags(3, cascadeRecordId(record)); }
int dbSolidDeleteCascade(void* record) { return dbGeomServiceHooks().removeEntityTags(4, cascadeRecordId(record)); }

// A tag failure stops the cascade before any XY row is touched. The three XY steps have a try
// block each, so an exception in one is recorded in DbLastSqlCode and the next still runs, while a
// non-zero status returns at once.
int dbCurveDeleteCascade(void* record) {
  const int32_t id = cascadeRecordId(record);
  if (int st = dbGeomServiceHooks().removeEntityTags(2, id)) return st;
  // The rows that refer to the XY curve are gathered before it goes: its
  // removal clears their references.
  std::vector<KdbRef<XYCurveData>> data;
  std::vector<KdbRef<XYPostedCurve>> posted;
  // Both start as not found, so the status checks further down have a defined result when the
  // curve has no XY curve.
  KdbResult dataEnd(kdbNotFound), postedEnd(kdbNotFound);
  // XY curve of the same id.
  try {
    KdbRef<XYCurve> xyc;
    KdbResult r = XYCurve::lookup(xyc, id);
    if (r.isOk()) {
      XYCurveDataxyc_o key;
      KdbIter<XYCurveData> it;
      dataEnd = key.setFieldRef(0, xyc);
      if (dataEnd.isOk()) dataEnd = XYCurveData::initIterator(it, key, 1);
      KdbRef<XYCurveData> row;
      if (dataEnd.isOk())
        while ((dataEnd = it.next(row)).isOk()) data.push_back(row);
      KdbIter<XYPostedCurve> all;
      // Posted curves are found by scanning them all and comparing the instance they refer to.
      postedEnd = XYPostedCurve::getAll(all);
      KdbRef<XYPostedCurve> p;
      if (postedEnd.isOk())
        while ((postedEnd = all.next(p)).isOk())
          if (DbHandleSameInstance(p->xyCurve(), xyc)) posted.push_back(p);
      (void)xyc.remove();
    }
    if (int st = cascadeXyStatus(r, __LINE__, "dbCurveDeleteCascade xycurve")) return st;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Its data rows.
  try {
    for (auto& row : data) (void)row.remove();
    if (int st = cascadeXyStatus(dataEnd, __LINE__, "dbCurveDeleteCascade xycurve_data")) return st;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Its posted curves.
  try {
    for (auto& p : posted) (void)p.remove();
    if (int st = cascadeXyStatus(postedEnd, __LINE__, "dbCurveDeleteCascade xyposted_curve")) return st;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

// Keeps asking for the first tag and the tag's first entity; it moves on only because each pass
// removes what it found.
int dbCadModelDeleteCascade(void* record) {
  const int32_t model = cascadeRecordId(record);
  for (;;) {
    int32_t tag = 0;
    int st = mDbGetFirstTagOfModel(model, &tag);
    if (st == DB_STS_REL_NO_RECORD) return 0;
    if (st) return st;
    int32_t kind = 0, id = 0;
    while ((st = mDbGetFirstEntityOfModelTag(tag, &kind, &id)) == 0) {
      // The record deletion: an unlabelled or marked entity is left to the
      // clean-up of unassociated geometry, which frees it once unused, so an
      // entity that geometry outside the model uses stays.
      if (kind >= 1 && kind <= 4) (void)dbGeomRecordHooks().deleteEntity(kind - 1, id);
      // An association that can be neither found nor removed would never
      // end the walk.
      const int removed = mDbRemoveEntityModelTag(kind, id, tag);
      // A missing association is accepted, since deleting the entity can already have removed its
      // tags.
      if (removed && removed != DB_STS_REL_NO_RECORD) return removed;
    }
    if (st != DB_STS_REL_NO_RECORD) return st;
    (void)mDbRemoveModelTag(model, tag);
  }
}

// With tags 20 and 21 on model 7, deleting 20 still finds 21 and returns 0; deleting 21 finds none
// and deletes model 7.
int dbCadModelTagDeleteCascade(void* record) {
  int32_t model = 0;
  std::memcpy(&model, static_cast<const char*>(record) + DB_CAD_TAG_MODEL, 4);
  int32_t tag = 0;
  const int st = mDbGetFirstTagOfModel(model, &tag);
  if (st == DB_STS_REL_NO_RECORD) return dbGeomRecordHooks().deleteCadModel(model);
  return st;
}

// The same take-first-and-remove walk, but here a failed removal of whatever kind ends it.
int dbMeshControlDeleteCascade(void* record) {
  const int32_t control = cascadeRecordId(record);
  for (;;) {
    int32_t kind = 0, id = 0;
    const int st = mDbGetFirstEntityOfMeshControl(control, &kind, &id);
    if (st == DB_STS_REL_NO_RECORD) return 0;
    if (st) return st;
    if (int s = mDbRemoveMeshControlEntity(kind, id, control)) return s;
  }
}

int DbBuiltinCascades() {
  const int st = DbDeleteUnassociatedGeometry();
  if (st) std::printf("DbBuiltinCascades: DbDeleteUnassociatedGeometry - status = %d\n", st);
  return st;
}

void dbInstallGeometryMethods() {
  struct Trigger {
    int relation;
    RelTriggerMethod afterDelete;
  };
  const Trigger triggers[] = {
      {DB_REL_POINT, dbPointDeleteCascade},
      {DB_REL_CURVE, dbCurveDeleteCascade},
      {DB_REL_SURFACE, dbSurfaceDeleteCascade},
      {DB_REL_SOLID, dbSolidDeleteCascade},
      {DB_REL_CAD_MODEL, dbCadModelDeleteCascade},
      {DB_REL_CAD_MODEL_TAG, dbCadModelTagDeleteCascade},
      {DB_REL_MESH_CONTROL, dbMeshControlDeleteCascade},
      {DB_REL_PLANES, nullptr},
      {DB_REL_VECTORS, nullptr},
  };
  for (const Trigger& t : triggers) {
    // Starts from the relation's standard methods and replaces afterDelete alone; planes and
    // vectors get a null trigger.
    RelationMethods m =
        t.relation == DB_REL_CAD_MODEL || t.relation == DB_REL_CAD_MODEL_TAG || t.relation == DB_REL_MESH_CONTROL
            ? dbCadRecordMethods(t.relation)
            : dbGeomRecordMethods(t.relation);
    m.afterDelete = t.afterDelete;
    dbRelSetMethods(t.relation, m);
  }
}
