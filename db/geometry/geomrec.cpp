// Geometry record deletion through the relation methods of the in-memory
// database.
#include "db/geometry/geomrec.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/geometry/meshstate.h"
#include "db/pref/dbpref.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"
#include "db/util/dbrel.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geosurfmore.h"
#include "geom/eval/geotol.h"
#include "platform/kdb/kdb.h"

namespace {

struct GeomRecKind {
  int relation;
  int (*find)(int32_t, RecordKey*);
  int (*firstGroup)(int32_t, int32_t*);
  int (*removeFromGroup)(int32_t, int32_t);
};

const GeomRecKind geomRecKinds[4] = {
    {DB_REL_POINT, mDbFindPoint, mDbGetFirstGroupOfPoint, mDbRemovePointFromGroup},
    {DB_REL_CURVE, mDbFindCurve, mDbGetFirstGroupOfCurve, mDbRemoveCurveFromGroup},
    {DB_REL_SURFACE, mDbFindSurface, mDbGetFirstGroupOfSurface, mDbRemoveSurfaceFromGroup},
    {DB_REL_SOLID, mDbFindSolid, mDbGetFirstGroupOfSolid, mDbRemoveSolidFromGroup},
};

// A kind's parts (downward list, items of `stride` words) and the upward
// list of the kind below that names its users.
struct GeomRecParts {
  DbGeomReadById read;
  int32_t count, key, stride;
  int32_t usersCount, usersKey;
};

const GeomRecParts geomRecParts[4] = {
    {mDbGetPointReadKeyId, -1, -1, 0, -1, -1},
    {mDbGetCurveReadKeyId, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY},
    {mDbGetSurfaceReadKeyId, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, DB_CURVE_SURFACES_COUNT,
     DB_CURVE_SURFACES_KEY},
    {mDbGetSolidReadKeyId, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3, DB_SURFACE_SOLIDS_COUNT,
     DB_SURFACE_SOLIDS_KEY},
};

DbGeometryElemCounter geomRecElemCounter = nullptr;

bool geomRecCarriesElems(int kind, int32_t id) {
  int count = 0;
  return geomRecElemCounter && geomRecElemCounter(kind + 1, id, &count) == 0 && count > 0;
}

int geomRecFieldsDeleted(int kind, int32_t id);

// The record deletion: a surface or solid that carries elements first
// lowers the mesh count of its edge curves or face surfaces; then the
// elements, nodes and fields on the entity forget it, and it leaves the
// clean-up's candidates, so that neither reaches an entity given its id
// later. The clean-up (no record deletion) tells them itself.
int geomRecDelete(int kind, int32_t id, bool recordDeletion) {
  const GeomRecKind& k = geomRecKinds[kind];
  RecordKey key;
  if (int st = k.find(id, &key)) return st;
  if (recordDeletion) {
    if (int st = dbGeomLowerPartsMeshCount(kind, id)) return st;
    (void)geomRecFieldsDeleted(kind, id);
    if (int st = DbEmbGeomAssocRemove(kind, id); st && st != DB_STS_REL_NO_RECORD) return st;
    if (int st = k.find(id, &key)) return st;
  }
  const RelationMethods* m = dbRelMethods(k.relation);
  if (int st = m->remove(&key)) return st;
  return m->release(&key);
}

// A meshed solid that goes in the clean-up lowers the mesh count of its
// edge curves, from the last edge to the first.
int geomRecLowerSolidEdges(int32_t id) {
  int meshCount = 0;
  if (DbGetMeshCount(3, id, &meshCount) != 0 || meshCount <= 0) return 0;
  DbBodyEdgeList list{id, 0, nullptr, nullptr};
  if (int st = DbGetBodyEdgeCount(id, &list.count)) return st;
  std::vector<int> edges, senses;
  try {
    edges.assign(static_cast<std::size_t>(std::max(list.count, 0)), 0);
    senses.assign(edges.size(), 0);
  } catch (const std::bad_alloc&) {
    return DB_STS_HEAP_NO_MEMORY;
  }
  list.edges = edges.data();
  list.senses = senses.data();
  if (int st = DbGetBodyEdge(&list)) return st;
  for (int i = std::min(list.count, static_cast<int>(edges.size())) - 1; i >= 0; --i) DbDecrCurveMeshCount(edges[i]);
  return 0;
}

// Deletion with associations and group memberships. A record deletion
// lowers the mesh counts of the parts of an entity that carries elements;
// the clean-up cascade those of a meshed solid's edges.
int geomRecDeleteCascade(int kind, int32_t id, bool recordDeletion) {
  if (!recordDeletion && kind == 3)
    if (int st = geomRecLowerSolidEdges(id)) return st;
  if (int st = dbGeomLeaveParts(kind, id)) return st;
  const GeomRecKind& k = geomRecKinds[kind];
  int32_t group = 0;
  while (k.firstGroup(id, &group) == 0)
    if (int st = k.removeFromGroup(group, id)) return st;
  if (int st = DbEmbGeomRemoveAllAssoc(kind, id)) return st;
  int32_t hostKind = 0, hostId = 0;
  while (mDbGetFirstEntityAssoc(kind, id, &hostKind, &hostId) == 0)
    if (int st = mDbRemoveEntityAssoc(hostKind, hostId, kind, id)) return st;
  return geomRecDelete(kind, id, recordDeletion);
}

}  // namespace

int dbGeomLeaveParts(int kind, int32_t id) {
  if (kind < 0 || kind > 3) return DB_STS_REL_BAD_ARGUMENT;
  const GeomRecParts& k = geomRecParts[kind];
  if (k.count < 0) {
    RecordKey key{0, 0};
    return geomRecKinds[kind].find(id, &key);
  }
  std::vector<int32_t> words;
  if (int st = DbGeomRecordItems(k.read, id, k.count, k.key, k.stride, &words)) return st;
  std::vector<int32_t> parts;
  for (std::size_t i = 0; i < words.size(); i += static_cast<std::size_t>(k.stride))
    if (std::find(parts.begin(), parts.end(), words[i]) == parts.end()) parts.push_back(words[i]);
  for (int32_t part : parts) {
    RecordKey key{0, 0};
    if (geomRecKinds[kind - 1].find(part, &key) != 0) continue;
    if (int st = dbGeomListEdit(kind - 1, part, k.usersCount, k.usersKey, id, false)) return st;
  }
  return 0;
}

int dbGeomLowerPartsMeshCount(int kind, int32_t id) {
  if (kind != 2 && kind != 3) return 0;
  if (!geomRecCarriesElems(kind, id)) return 0;
  const GeomRecParts& k = geomRecParts[kind];
  std::vector<int32_t> words;
  if (int st = DbGeomRecordItems(k.read, id, k.count, k.key, k.stride, &words)) return st;
  for (std::size_t i = 0; i < words.size(); i += static_cast<std::size_t>(k.stride)) {
    if (kind == 2)
      DbDecrCurveMeshCount(words[i]);
    else
      DbDecrSurfaceMeshCount(words[i]);
  }
  return 0;
}

void DbGeometrySetElemCounter(DbGeometryElemCounter counter) { geomRecElemCounter = counter; }

namespace {

struct GeomRecLabelOps {
  int (*removeLabel)(int32_t, int32_t);
  int (*addLabel)(int32_t, int32_t, RecordKey);
};
const GeomRecLabelOps geomRecLabelOps[4] = {{mDbRemovePointLabel, mDbAddPointLabel},
                                            {mDbRemoveCurveLabel, mDbAddCurveLabel},
                                            {mDbRemoveSurfaceLabel, mDbAddSurfaceLabel},
                                            {mDbRemoveSolidLabel, mDbAddSolidLabel}};

// The entity leaves every group of the kind's group walk; the end of the walk gives 0.
template <class Kind>
int geomRecLeaveGroupsOf(const Kind& k, int32_t id) {
  int32_t group = 0;
  for (;;) {
    const int st = k.firstGroup(id, &group);
    if (st == DB_STS_GROUP_OF_ENTITY_NOT_FOUND) return 0;
    if (st) return st;
    if (int rm = k.removeFromGroup(group, id)) return rm;
  }
}

int geomRecLeaveGroups(int kind, int32_t id) { return geomRecLeaveGroupsOf(geomRecKinds[kind], id); }

// Label -1: the (label, id) pair leaves the label index, which forgets the
// kind's largest label; a curve, surface or solid is entered again under
// -1, a point is not.
int geomRecUnlabel(int kind, int32_t id, RecordKey key) {
  int32_t label = 0;
  {
    char* record = nullptr;
    if (int st = dbRecordWrite(key, 8, &record)) return st;
    std::memcpy(&label, record + 4, 4);
    const int32_t hidden = -1;
    std::memcpy(record + 4, &hidden, 4);
  }
  const int removed = geomRecLabelOps[kind].removeLabel(label, id);
  if (kind == 0) return 0;
  const int added = geomRecLabelOps[kind].addLabel(-1, id, key);
  // A pair that could not be removed may be the one under -1 already.
  return added && removed == 0 ? added : 0;
}

// The entity becomes a candidate of the clean-up of unassociated geometry
// and loses its deletion marker.
int geomRecToCleanUp(int kind, int32_t id) {
  const int st = DbEmbGeomAssocAdd(kind, id);
  if (st && st != DB_STS_REL_DUPLICATE) return st;
  const int rm = mDbRemoveEntityAssoc(0, 0, kind, id);
  return rm == DB_STS_REL_NO_RECORD ? 0 : rm;
}

// The record deletion of an entity given by its record. No record is freed
// here: a deleted entity loses its label (-1) and its groups and becomes a
// candidate of the clean-up of unassociated geometry, which frees it once
// nothing uses it.
// - A point: a labelled volatile point goes when it carries the deletion
//   marker (0, 0) or no labelled curve, surface or solid uses it; a labelled
//   non-volatile point only with the marker. A volatile point that stays,
//   and an unlabelled one, become candidates.
// - A curve, surface or solid: a labelled one goes only with the marker;
//   it is unlabelled and made a candidate before its vertices, edges or
//   faces are deleted by the same rules (without a marker), so that a
//   labelled part stays. A surface or solid that carries elements lowers
//   the mesh count of each edge curve or face surface first.
const int geomRecPartMissing[3] = {DB_STS_POINT_NOT_FOUND, DB_STS_CURVE_NOT_FOUND, DB_STS_SURFACE_NOT_FOUND};

int geomRecDeleteRecord(int kind, RecordKey key) {
  int32_t id = 0, label = 0;
  bool isVolatile = false;
  {
    const char* record = nullptr;
    if (int st = dbRecordRead(key, kind == 0 ? std::int64_t{sizeof(DbPointRecord)} : 8, &record)) return st;
    std::memcpy(&id, record, 4);
    std::memcpy(&label, record + 4, 4);
    if (kind == 0) isVolatile = reinterpret_cast<const DbPointRecord*>(record)->volatility == 1;
  }
  int32_t hostKind = -1, hostId = -1;
  const bool marked = mDbGetFirstEntityAssoc(kind, id, &hostKind, &hostId) == 0 && hostKind == 0 && hostId == 0;
  if (kind == 0) {
    bool goes = marked;
    if (isVolatile) {
      if (label <= 0) return geomRecToCleanUp(0, id);
      bool stillVolatile = false, labelledUser = false;
      if (int st = dbGeomVolatileHeld(id, &stillVolatile, &labelledUser)) return st;
      goes = marked || !labelledUser;
    } else if (!marked) {
      return label >= 0 ? 0 : geomRecToCleanUp(0, id);
    }
    if (goes) {
      if (marked)
        if (int st = mDbRemoveEntityAssoc(0, 0, 0, id)) return st;
      if (int st = geomRecLeaveGroups(0, id)) return st;
      if (int st = geomRecUnlabel(0, id, key)) return st;
    }
    return geomRecToCleanUp(0, id);
  }
  if (label >= 0) {
    if (!marked) return 0;
    if (int st = mDbRemoveEntityAssoc(0, 0, kind, id)) return st;
  }
  if (int st = geomRecUnlabel(kind, id, key)) return st;
  if (int st = DbEmbGeomAssocAdd(kind, id); st && st != DB_STS_REL_DUPLICATE) return st;
  const GeomRecParts& p = geomRecParts[kind];
  std::vector<int32_t> words;
  if (int st = DbGeomRecordItems(p.read, id, p.count, p.key, p.stride, &words)) return st;
  const bool meshed = kind > 1 && geomRecCarriesElems(kind, id);
  static int (*const deletePart[4])(int32_t) = {nullptr, DbDeletePoint, DbDeleteCurve, DbDeleteSurface};
  for (std::size_t i = 0; i < words.size(); i += static_cast<std::size_t>(p.stride)) {
    if (meshed) {
      if (kind == 2)
        DbDecrCurveMeshCount(words[i]);
      else
        DbDecrSurfaceMeshCount(words[i]);
    }
    // A part that is gone already leaves nothing to delete.
    if (int st = deletePart[kind](words[i]); st && st != geomRecPartMissing[kind - 1]) return st;
  }
  if (int st = mDbRemoveEntityAssoc(0, 0, kind, id); st && st != DB_STS_REL_NO_RECORD) return st;
  return geomRecLeaveGroups(kind, id);
}

int geomRecDeleteById(int kind, int32_t id) {
  RecordKey key{0, 0};
  if (int st = geomRecKinds[kind].find(id, &key)) return st;
  return geomRecDeleteRecord(kind, key);
}

// The deletion with the marker: the entity is marked, then deleted by its
// record.
int geomRecDeleteMarked(int kind, int32_t id) {
  RecordKey key{0, 0};
  if (int st = geomRecKinds[kind].find(id, &key)) return st;
  if (int st = DbEmbGeomAssocAddRoot(kind, id)) return st;
  return geomRecDeleteRecord(kind, key);
}

}  // namespace

int dbDeletePointRecord(RecordKey key) { return geomRecDeleteRecord(0, key); }
int dbDeleteCurveRecord(RecordKey key) { return geomRecDeleteRecord(1, key); }
int dbDeleteSurfaceRecord(RecordKey key) { return geomRecDeleteRecord(2, key); }
int dbDeleteSolidRecord(RecordKey key) { return geomRecDeleteRecord(3, key); }

int DbDeletePoint(int32_t id) { return geomRecDeleteById(0, id); }
int DbDeleteCurve(int32_t id) { return geomRecDeleteById(1, id); }
int DbDeleteSurface(int32_t id) { return geomRecDeleteById(2, id); }
int DbDeleteSolidById(int32_t id) { return geomRecDeleteById(3, id); }

namespace {

struct GeomRecFlat {
  int relation;
  int (*firstGroup)(int32_t, int32_t*);
  int (*removeFromGroup)(int32_t, int32_t);
};
const GeomRecFlat geomRecPlanes{DB_REL_PLANES, mDbGetFirstGroupOfPlane, mDbRemovePlaneFromGroup};
const GeomRecFlat geomRecVectors{DB_REL_VECTORS, mDbGetFirstGroupOfVector, mDbRemoveVectorFromGroup};

int geomRecDeleteFlat(const GeomRecFlat& k, int found, RecordKey key) {
  if (found) return found;
  int32_t id = 0;
  {
    const int32_t* record = nullptr;
    if (int st = dbRecordRead(key, 1, &record)) return st;
    id = record[0];
  }
  const RelationMethods* m = dbRelMethods(k.relation);
  if (int st = m->remove(&key)) return st;
  if (int st = m->release(&key)) return st;
  return geomRecLeaveGroupsOf(k, id);
}

}  // namespace

int DbDeletePlaneByLabel(int32_t label) {
  RecordKey key{0, 0};
  const int found = mDbFindPlaneByLabel(label, &key);
  return geomRecDeleteFlat(geomRecPlanes, found, key);
}
int DbDeletePlane(int32_t id) {
  RecordKey key{0, 0};
  const int found = mDbFindPlane(id, &key);
  return geomRecDeleteFlat(geomRecPlanes, found, key);
}
int DbDeleteVectorByLabel(int32_t label) {
  RecordKey key{0, 0};
  const int found = mDbFindVectorByLabel(label, &key);
  return geomRecDeleteFlat(geomRecVectors, found, key);
}
int DbDeleteVector(int32_t id) {
  RecordKey key{0, 0};
  const int found = mDbFindVector(id, &key);
  return geomRecDeleteFlat(geomRecVectors, found, key);
}

int DbDeletePointCascade(int32_t id) { return geomRecDeleteCascade(0, id, false); }
int DbDeleteCurveCascade(int32_t id) { return geomRecDeleteCascade(1, id, false); }
int DbDeleteSurfaceCascade(int32_t id) { return geomRecDeleteCascade(2, id, false); }
int DbDeleteSolid(int32_t id) { return geomRecDeleteCascade(3, id, false); }

namespace {

DbGeometryDeletedListener geomRecDeletedListener = nullptr;
DbGeometryDeletedListener geomRecRegionListener = nullptr;

// Field rows defined on the entity get entity (-1, -1).
int geomRecFieldsForget(int entityType, int32_t id) {
  if (geomRecDeletedListener) geomRecDeletedListener(entityType, id);
  if (geomRecRegionListener) geomRecRegionListener(entityType, id);
  try {
    KdbIter<Field> it;
    KdbResult r = Field::getAll(it);
    KdbRef<Field> field;
    bool changed = false;
    while (r.isOk()) {
      r = it.next(field);
      if (!r.isOk()) break;
      if (field->entityType() != entityType || field->entityId() != id) continue;
      r = field->set_entityType(static_cast<std::int16_t>(-1));
      if (r.isOk()) r = field->set_entityId(-1);
      if (r.isOk()) r = field.update();
      changed = changed || r.isOk();
    }
    it.empty();
    const bool ended = r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor);
    DbLastSqlCode = ended ? (changed ? 0 : DB_SQL_NOT_FOUND) : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

}  // namespace

void DbGeometrySetDeletedListener(DbGeometryDeletedListener listener) { geomRecDeletedListener = listener; }
void DbGeometrySetRegionListener(DbGeometryDeletedListener listener) { geomRecRegionListener = listener; }

int DbFieldsPointDeleted(int32_t id) { return geomRecFieldsForget(1, id); }
int DbFieldsCurveDeleted(int32_t id) { return geomRecFieldsForget(2, id); }
int DbFieldsSurfaceDeleted(int32_t id) { return geomRecFieldsForget(3, id); }
int DbFieldsSolidDeleted(int32_t id) { return geomRecFieldsForget(4, id); }

int DbDeleteCadModelById(int32_t id) {
  // The model of embedded geometry outlives its tags and geometry.
  if (id == DbGetEmbeddedModelId()) return 0;
  RecordKey modelKey;
  if (int st = mDbFindCadModel(id, &modelKey)) return st;
  // The geometry of the model's tags goes with the deletion marker; the
  // clean-up then frees what nothing outside the model uses.
  std::vector<int32_t> tags;
  int32_t tag = 0;
  for (int st = mDbGetFirstTagOfModel(id, &tag); st == 0; st = mDbGetNextTagOfModel(&tag)) tags.push_back(tag);
  std::vector<std::pair<int, int32_t>> entities;
  for (int32_t t : tags) {
    int32_t kind = 0, entity = 0;
    for (int e = mDbGetFirstEntityOfModelTag(t, &kind, &entity); e == 0; e = mDbGetNextEntityOfModelTag(&kind, &entity))
      entities.emplace_back(kind, entity);
  }
  static int (*const deleteMarked[4])(int32_t) = {DbDeletePointAndAssoc, DbDeleteCurveAndAssoc, DbDeleteSurfaceAndAssoc,
                                                  DbDeleteSolidAndAssoc};
  for (const auto& [kind, entity] : entities)
    if (kind >= 1 && kind <= 4)
      if (int st = deleteMarked[kind - 1](entity)) return st;
  if (!entities.empty()) (void)DbDeleteUnassociatedGeometry();
  // The clean-up may have taken the model with its last tag.
  if (mDbFindCadModel(id, &modelKey) != 0) return 0;
  tags.clear();
  for (int st = mDbGetFirstTagOfModel(id, &tag); st == 0; st = mDbGetNextTagOfModel(&tag)) tags.push_back(tag);
  const RelationMethods* models = dbRelMethods(DB_REL_CAD_MODEL);
  if (int st = models->remove(&modelKey)) return st;
  if (int st = models->release(&modelKey)) return st;
  // The model's cascade took the (model, tag) pairs and the tags' entity
  // pairs; the tag records go without their triggers, the model being gone
  // already.
  Relation* tagRel = dbRel(DB_REL_CAD_MODEL_TAG);
  for (int32_t t : tags) {
    RecordKey tagKey;
    if (mDbFindCadModelTag(t, &tagKey) != 0) continue;
    const int32_t* record = nullptr;
    if (int st = dbRecordRead(tagKey, DB_CAD_TAG_RECORD_BYTES / 4, &record)) return st;
    const int32_t kernelTag = record[DB_CAD_TAG_KERNEL_TAG / 4];
    int32_t kind = 0, entity = 0;
    while (mDbGetFirstEntityOfModelTag(t, &kind, &entity) == 0)
      if (int st = mDbRemoveEntityModelTag(kind, entity, t)) return st;
    (void)mDbRemoveModelTag(id, t);
    (void)mDbRemoveModelTagTag(id, kernelTag, t);
    if (int st = mDbRemoveCadModelTagId(t)) return st;
    --tagRel->recordCount;
    if (int st = dbRelMethods(DB_REL_CAD_MODEL_TAG)->release(&tagKey)) return st;
  }
  return 0;
}

int DbDeletePointAndAssoc(int32_t id) { return geomRecDeleteMarked(0, id); }
int DbDeleteCurveAndAssoc(int32_t id) { return geomRecDeleteMarked(1, id); }
int DbDeleteSurfaceAndAssoc(int32_t id) { return geomRecDeleteMarked(2, id); }
int DbDeleteSolidAndAssoc(int32_t id) { return geomRecDeleteMarked(3, id); }

int dbGeomListRewrite(int kind, int32_t id, int32_t countOffset, int32_t keyOffset,
                      const std::function<bool(std::vector<int32_t>&)>& edit) {
  static int (*const writeKey[4])(int32_t, void**) = {mDbGetPointWriteKeyId, mDbGetCurveWriteKeyId,
                                                      mDbGetSurfaceWriteKeyId, mDbGetSolidWriteKeyId};
  if (kind < 0 || kind > 3) return DB_STS_REL_BAD_ARGUMENT;
  char* record = nullptr;
  {
    void* a = nullptr;
    if (int st = writeKey[kind](id, &a)) return st;
    record = static_cast<char*>(a);
  }
  int32_t count = 0;
  RecordKey oldKey{0, 0};
  std::memcpy(&count, record + countOffset, 4);
  std::memcpy(&oldKey, record + keyOffset, sizeof oldKey);
  std::vector<int32_t> edited;
  if (count > 0) {
    const int32_t* list = nullptr;
    if (int st = dbRecordRead(oldKey, count, &list)) return st;
    edited.assign(list, list + count);
  }
  if (!edit(edited)) return 0;
  RecordKey newKey{0, 0};
  if (!edited.empty()) {
    if (int st = dbMalloc(0, static_cast<int32_t>(edited.size() * 4), &newKey)) return st;
    int32_t* list = nullptr;
    if (int st = dbRecordWrite(newKey, static_cast<std::int64_t>(edited.size()), &list)) return st;
    std::memcpy(list, edited.data(), edited.size() * 4);
  }
  // The allocation may have moved pages: find the record again.
  {
    void* a = nullptr;
    if (int st = writeKey[kind](id, &a)) return st;
    record = static_cast<char*>(a);
  }
  const int32_t newCount = static_cast<int32_t>(edited.size());
  std::memcpy(record + countOffset, &newCount, 4);
  std::memcpy(record + keyOffset, &newKey, sizeof newKey);
  if (count > 0) return dbFree(0, oldKey);
  return 0;
}

int dbGeomListEdit(int kind, int32_t id, int32_t countOffset, int32_t keyOffset, int32_t value, bool add) {
  return dbGeomListRewrite(kind, id, countOffset, keyOffset, [&](std::vector<int32_t>& list) {
    const bool present = std::find(list.begin(), list.end(), value) != list.end();
    if (add) {
      if (!present) list.push_back(value);
      return !present;
    }
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
    return present;
  });
}

int dbRemoveMissingCurveFaces(int32_t curve, int32_t surface) {
  return dbGeomListEdit(1, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, surface, false);
}
int dbRemoveMissingSurfaceBodies(int32_t surface, int32_t solid) {
  return dbGeomListEdit(2, surface, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, solid, false);
}
int DbAddPointToLabelIndex(int32_t point, int32_t curve) {
  return dbGeomListEdit(0, point, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, curve, false);
}
int DbAddSurfaceToLabelIndex(int32_t surface, int32_t solid) {
  return dbGeomListEdit(2, surface, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, solid, true);
}

namespace {

int geomRecFieldsDeleted(int kind, int32_t id) {
  static int (*const notify[4])(int32_t) = {DbFieldsPointDeleted, DbFieldsCurveDeleted, DbFieldsSurfaceDeleted,
                                            DbFieldsSolidDeleted};
  return kind >= 0 && kind <= 3 ? notify[kind](id) : 0;
}

int geomRecDeleteEntity(int kind, int32_t id) {
  return kind >= 0 && kind <= 3 ? geomRecDeleteById(kind, id) : DB_STS_REL_BAD_ARGUMENT;
}

int geomRecDeleteInCleanUp(int kind, int32_t id) {
  return kind >= 0 && kind <= 3 ? geomRecDeleteCascade(kind, id, false) : DB_STS_REL_BAD_ARGUMENT;
}

int geomRecDeleteWithAssoc(int kind, int32_t id) {
  return kind >= 0 && kind <= 3 ? geomRecDeleteCascade(kind, id, true) : DB_STS_REL_BAD_ARGUMENT;
}

}  // namespace

void DbGeometryRegisterHooks() {
  DbGeomRecordHooks hooks{};
  hooks.deleteEntity = geomRecDeleteEntity;
  hooks.deleteCascade = geomRecDeleteInCleanUp;
  hooks.deleteAndAssoc = geomRecDeleteWithAssoc;
  hooks.fieldsEntityDeleted = geomRecFieldsDeleted;
  hooks.deleteCadModel = DbDeleteCadModelById;
  hooks.removeMissingCurveFaces = dbRemoveMissingCurveFaces;
  hooks.removeMissingSurfaceBodies = dbRemoveMissingSurfaceBodies;
  hooks.addPointToLabelIndex = DbAddPointToLabelIndex;
  hooks.addSurfaceToLabelIndex = DbAddSurfaceToLabelIndex;
  DbSetGeomRecordHooks(hooks);
  DbGeometryRegisterEvalHooks();
}

void DbGeometryRegisterEvalHooks() {
  // Entries that other layers fill (the modeller's curves) stay.
  GeomEvalRefHooks refs = GeomEvalGetRefHooks();
  refs.baseCurve = DbGetBaseCurveDefn;
  refs.baseSurface = DbGetBaseSurfaceDefn;
  refs.baseSolid = DbGetBaseSolidDefn;
  refs.surfaceById = DbGetSurfaceBlob;
  refs.geoTolerance = [](float* tolerance) { return DbFGetRealPref(SGM_GEO_TOL_PREFERENCE, tolerance); };
  GeomEvalSetRefHooks(refs);
  GeomEvalSetSolidById(DbGetSolidBlob);
}
