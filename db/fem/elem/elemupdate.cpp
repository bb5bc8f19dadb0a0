// Element renumbering, geometry (re)association and deletion with the data
// that refers to elements: groups, geometry associations and mesh state,
// field rows and schema elements here; regions and the other layers above
// through the element id event.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomtopo.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbcad.h"
#include "db/util/dbevents.h"
#include "db/util/dbfieldval.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Keeps element ids, geometry links and deletions consistent with the data that refers to them.
// Renumbering moves ids one by one through DbRenumberOneElem, parking an element at its negated id
// while its target is occupied. Deletion goes through DbDeleteOneElem, which lowers the mesh state
// of an entity once its last element is gone. euBatch is shared by the deletion calls: after
// DbFBeginDeleteElems, DbFDeleteElem only queues ids until DbFDeleteElemsInList removes them and
// ends the batch. Listeners learn of both kinds of change through euNotify.
constexpr int euStsInUse = 13000005;
constexpr int euStsMissing = 13000021;
constexpr int euStsIdTaken = 13000118;

struct EuDeleteBatch {
  bool on = false;
  std::vector<int32_t> pending;
} euBatch;

void euNotify(int action, const std::vector<int32_t>& from, const std::vector<int32_t>* to) {
  // An empty list sends no event. The event points into the caller's vectors, which must therefore
  // outlive the notification.
  if (from.empty()) return;
  DbIdChangeEvent event{DB_EVENT_TYPE_ELEMENT,     action, static_cast<int>(from.size()), from.data(),
                        to ? to->data() : nullptr, 0};
  DbEventNotify(&event);
}

bool euExists(int32_t id) {
  RecordKey key;
  return mDbFindElement(id, &key) == 0;
}

bool euSimElementExists(int32_t id) {
  // Without a current database there can be no schema row to find, so the answer is false.
  if (!Db::m_current) return false;
  KdbRef<SimElement> row;
  return SimElement::lookup(row, id).isOk();
}

bool euEntityHasElements(int type, int id) {
  DbElemCursor cursor;
  (void)mDbInitElemGeomIter(&cursor, type, id);
  return mDbNextElemGeom(&cursor) != nullptr;
}

// 16-bit mesh words of a curve (count at 40, flags at 42) or surface (32, 34).
uint16_t* euMeshWords(void* record, int kind) {
  // Word 0 is the count and word 1 the flags. Kind 1 means a curve here, whereas the entity type
  // of a curve in euLowerMeshState is 2.
  return reinterpret_cast<uint16_t*>(static_cast<char*>(record) + (kind == 1 ? 40 : 32));
}

// Lowers the mesh count of a surface and of the curves of its hard geometry
// (a seeded curve at its last count keeps it), clears its shell-mesh flag.
int euLowerSurface(int id) {
  void* record = nullptr;
  if (const int st = mDbGetSurfaceWriteKeyId(id, &record)) return st;
  if (const int st = dbDecrSurfaceMeshCount(record)) return st;
  for (int32_t curve : mDbEntityHardCurves(2, id)) {
    void* c = nullptr;
    if (const int st = mDbGetCurveWriteKeyId(curve, &c)) return st;
    const uint16_t* words = euMeshWords(c, 1);
    // With the seed flag set, a count of 1 stays 1, while a count of 2 is still lowered to 1.
    if (words[0] == 1 && (words[1] & DB_MESH_FLAG_SEED)) continue;
    if (const int st = dbDecrCurveMeshCount(c)) return st;
  }
  // The surface is looked up again after the curve updates rather than written through the earlier
  // pointer.
  if (const int st = mDbGetSurfaceWriteKeyId(id, &record)) return st;
  euMeshWords(record, 2)[1] &= static_cast<uint16_t>(~DB_MESH_FLAG_SHELL);
  return 0;
}

// The mesh state of the entity whose last element went away.
int euLowerMeshState(int type, int id) {
  void* record = nullptr;
  if (type == 2) {
    if (const int st = mDbGetCurveWriteKeyId(id, &record)) return st;
    euMeshWords(record, 1)[1] &= static_cast<uint16_t>(~DB_MESH_FLAG_BEAM);
    return dbDecrCurveMeshCount(record);
  }
  if (type == 3) {
    if (const int st = euLowerSurface(id)) return st;
    // The curves of the surface's edge list (12-byte items: curve id first).
    if (const int st = mDbGetSurfaceReadKeyId(id, &record)) return st;
    int32_t edgeCount = 0;
    RecordKey edges{0, 0};
    std::memcpy(&edgeCount, static_cast<char*>(record) + DB_SURFACE_CURVES_COUNT, 4);
    std::memcpy(&edges, static_cast<char*>(record) + DB_SURFACE_CURVES_KEY, sizeof edges);
    std::vector<int32_t> curves;
    const int32_t* items = nullptr;
    if (edgeCount > 0) {
      // Each item is three 32-bit values, so four edges mean reading 12 values, with the curve ids
      // at positions 0, 3, 6 and 9.
      const int st = dbRecordRead(edges, std::int64_t{3} * edgeCount, &items);
      // Only a damaged heap stops the work here; after another read failure the curve list stays
      // empty and the surface alone has been lowered.
      if (st == DB_STS_HEAP_DAMAGED) return st;
      if (st == 0)
        for (int32_t e = 0; e < edgeCount; ++e) curves.push_back(items[3 * e]);
    }
    for (int32_t curve : curves) DbDecrCurveMeshCount(curve);
    return 0;
  }
  if (type != 4) return 0;
  if (const int st = mDbGetSolidWriteKeyId(id, &record)) return st;
  // The solid's count is set straight to zero, not decremented like those of its surfaces and
  // curves.
  euMeshWords(record, 2)[0] = 0;  // solids keep their count where surfaces do
  int faceCount = 0;
  if (const int st = DbGetSolidFaceCount(id, &faceCount)) return st;
  std::vector<int> surfaces(static_cast<std::size_t>(faceCount)), orientations(surfaces.size());
  DbSolidFaceList faces{id, faceCount, surfaces.data(), orientations.data(), nullptr};
  if (const int st = DbGetSolidFaceIds(&faces)) return st;
  for (int surface : surfaces)
    if (const int st = euLowerSurface(surface)) return st;
  int edgeCount = 0;
  if (const int st = DbGetBodyEdgeCount(id, &edgeCount)) return st;
  std::vector<int> curves(static_cast<std::size_t>(edgeCount)), senses(curves.size());
  DbBodyEdgeList edges{id, static_cast<int>(curves.size()), curves.data(), senses.data()};
  if (const int st = DbGetBodyEdge(&edges)) return st;
  for (int e = 0; e < edges.count; ++e) DbDecrCurveMeshCount(curves[e]);
  return 0;
}

}  // namespace

// Carries one id change through geometry, field rows, the element record, groups and the schema
// row. It also serves the temporary negative ids of DbFRenumberElems, so oldId or newId may be
// negative. Failures of the single steps are not reported.
void DbRenumberOneElem(int oldId, int newId) {
  (void)mDbRekeyElemGeometry(oldId, newId);
  if (dbUpdateFieldsPresent()) (void)mDbRenumberFieldElem(oldId, newId);
  (void)mDbRekeyElementId(oldId, newId);
  (void)mDbRekeyElemGroups(oldId, newId);
  if (dbUpdateSimElementsPresent() && Db::m_current) {
    KdbRef<SimElement> row;
    if (SimElement::lookup(row, oldId).isOk() && row->set_id(newId).isOk()) (void)row.update();
  }
}

int DbFRenumberElems(int n, int* currentIds, const int* newIds) {
  // All new ids are checked against connectors and MPCs before the first element moves, so this
  // refusal leaves everything as it was.
  for (int i = 0; i < n; ++i)
    if (DbConnectorOrMpcIdInUse(newIds[i])) return euStsIdTaken;
  (void)DbBeginNodeUpdate();
  const int lastId = dbRel(DB_REL_ELEMENT)->latestLabel;
  // First pass: elements with a free target move at once, the others are parked at their negated
  // id. Swapping 1 and 2 parks 1 at -1, which frees 1 for element 2; the second pass then moves -1
  // to 2.
  for (int i = 0; i < n; ++i) {
    if (currentIds[i] == newIds[i]) continue;
    if (!euExists(newIds[i])) {
      DbRenumberOneElem(currentIds[i], newIds[i]);
    } else {
      DbRenumberOneElem(currentIds[i], -currentIds[i]);
      currentIds[i] = -currentIds[i];
    }
    // The answer is ignored, so a request to stop does not end the renumbering halfway.
    if (i % 100 == 99) (void)UtlContinueCheck();
  }
  int result = 0;
  for (int i = 0; i < n && result == 0; ++i) {
    if (currentIds[i] >= 0) continue;
    if (!euExists(newIds[i])) {
      DbRenumberOneElem(currentIds[i], newIds[i]);
      // The sign is restored so that the array again holds the old id, which the rollback and the
      // event both need.
      currentIds[i] = -currentIds[i];
      continue;
    }
    // The target is still held, so everything is rolled back. Elements already moved before this
    // one are first parked at their negated old ids, which keeps them from colliding with each
    // other on the way back.
    for (int j = i - 1; j >= 0; --j)
      if (currentIds[j] != newIds[j]) {
        DbRenumberOneElem(newIds[j], -currentIds[j]);
        currentIds[j] = -currentIds[j];
      }
    // Then all return to their old ids. For 1 to 5 and 2 to 7 with 7 held by an outside element, 5
    // goes to -1 above, then -2 returns to 2 and -1 to 1.
    for (int j = n - 1; j >= 0; --j) {
      if (currentIds[j] > 0 && currentIds[j] != newIds[j]) {
        DbRenumberOneElem(newIds[j], currentIds[j]);
      } else if (currentIds[j] < 0) {
        DbRenumberOneElem(currentIds[j], -currentIds[j]);
        currentIds[j] = -currentIds[j];
      }
    }
    dbRel(DB_REL_ELEMENT)->latestLabel = lastId;
    result = euStsIdTaken;
  }
  if (result == 0 && n > 0) {
    dbRel(DB_REL_ELEMENT)->latestLabel = newIds[n - 1];
    std::vector<int32_t> from, to;
    // Only ids that really changed are announced, and only after the whole list succeeded.
    for (int i = 0; i < n; ++i)
      if (currentIds[i] != newIds[i]) {
        from.push_back(currentIds[i]);
        to.push_back(newIds[i]);
      }
    euNotify(DB_ID_EVENT_RENUMBERED, from, &to);
  }
  (void)DbEndNodeUpdate();
  return result;
}

int DbFSetElemsGeometry(int n, const int* geometryIds, const int* geometryTypes, const int* elemIds) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    RecordKey key;
    // A missing element is remembered in the result but does not stop the loop, whereas a failed
    // association returns at once.
    if (mDbFindElement(elemIds[i], &key) != 0) {
      result = euStsMissing;
      continue;
    }
    (void)mDbUnassocElemGeometry(elemIds[i]);
    if (const int st = mDbAssocElemGeometry(elemIds[i], geometryTypes[i], geometryIds[i], key)) return st;
  }
  return result;
}

int DbFAssocElemsGeometry(int n, const int* geometryIds, const int* geometryTypes, const int* elemIds) {
  return DbFSetElemsGeometry(n, geometryIds, geometryTypes, elemIds);
}

int DbFUnassocGeometryElems(int geometryType, int geometryId) {
  (void)mDbUnassocGeometryElems(geometryType, geometryId);
  return 0;
}

int DbFUnassocElemsFromGeo(int n, const int* elemIds) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    if (!euExists(elemIds[i])) {
      result = euStsMissing;
      continue;
    }
    (void)mDbUnassocElemGeometry(elemIds[i]);
  }
  return result;
}

int DbDeleteOneElem(int id) {
  if (!euExists(id)) return 0;
  // The geometry must be read before the record is deleted, since it decides afterwards whether
  // that entity has lost its last element.
  int type = 0, geometry = 0;
  (void)mDbGetElementGeometry(id, &type, &geometry);
  (void)mDbRemoveElemFromAllGroups(id);
  (void)mDbDetachElemNodes(id);
  (void)mDbDeleteElementRecord(id);
  if (type != 0 && !euEntityHasElements(type, geometry))
    if (const int st = euLowerMeshState(type, geometry)) return st;
  // During a batch the event is left out, because DbFDeleteElemsInList has already announced the
  // whole list.
  if (!euBatch.on) euNotify(DB_ID_EVENT_DELETED, std::vector<int32_t>{id}, nullptr);
  if (dbUpdateFieldsPresent()) (void)mDbDeleteElemFieldRows(id);
  return 0;
}

int DbFDeleteElem(int id) {
  // Elements with a schema row are refused here, before queueing; the later batch run does not
  // repeat this test.
  if (euSimElementExists(id)) return euStsInUse;
  if (euBatch.on) {
    euBatch.pending.push_back(id);
    return 0;
  }
  return DbDeleteOneElem(id);
}

int DbFBeginDeleteElems() {
  euBatch.on = true;
  euBatch.pending.clear();
  return 0;
}

int DbFDeleteElemsInList() {
  std::vector<int32_t> ids;
  ids.swap(euBatch.pending);
  std::sort(ids.begin(), ids.end());
  // Sorting brings equal ids together, so queued 7, 3, 7 is announced as 3, 7 and deleted as 7,
  // then 3.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  euNotify(DB_ID_EVENT_DELETED, ids, nullptr);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) (void)DbDeleteOneElem(*it);
  // The flag is cleared only after the loop; clearing it earlier would make each deletion send its
  // own event as well.
  euBatch.on = false;
  return 0;
}
