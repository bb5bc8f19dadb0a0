// Markers, their entities and their LBC links.
#include "db/fa/lbc/marker.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fem/group/groupresdisp.h"
#include "db/util/dbintlist.h"
#include "db/util/dbstatus.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

constexpr int kMkApp = 7;
constexpr int kMkNoData = 13000006;

// Last marker id handed out; 0 means numbering has not begun for the open database.
// DbCreateMarkerRecord moves it on and DbMarkerNumberingEnd puts it back to 0.
int mkCounter = 0;
// Results returned by pointer live in these statics, so a caller's record is overwritten by the
// next call of the same function. DbGetMarker and DbNextMarker have separate records, so a lookup
// in the middle of a walk leaves the walk's record alone.
DbMarkerRecord mkGetRecord{};
DbMarkerRecord mkNextRecord{};
DbMarkerEntityRecord mkEntityRecord{};

// One cursor per kind of walk for the whole process, created on first use and kept. Starting a
// walk again drops the earlier one of that kind, while walks of different kinds can be
// interleaved.
BaseIter& mkCursor(int which) {
  static BaseIter* cursors[3] = {new KdbIter<Marker>, new KdbIter<Marker>, new BaseIter};
  return *cursors[which];
}
// These values index the array in mkCursor. DbInitMarker and DbGetAllMarkerIds cast their cursor
// to KdbIter<Marker>, so the first two slots must keep that type.
enum { kMkNames, kMkIds, kMkEntities };

// Runs the body and turns a KdbException into its integer result, so engine exceptions do not
// leave the public functions. Other exception types pass through. The body's return statements
// must agree on int, because the lambdas deduce their type from them.
template <class Fn>
int mkGuard(Fn&& fn) {
  try {
    return fn();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

// Copies a stored entity into the flat record; mkInsertEntity does the reverse. The record is
// cleared first, so padding and unused label bytes are zero and the records can be copied as raw
// memory.
void mkFillRecord(const KdbRef<MarkerEntity>& e, DbMarkerEntityRecord* r) {
  std::memset(r, 0, sizeof *r);
  KdbRef<Marker> marker = e->marker();
  r->markerId = marker.isNull() ? 0 : marker->id();
  r->entityType = e->entityType();
  r->entityId = e->entityId();
  r->entitySubId = e->entitySubId();
  for (int i = 0; i < 3; ++i) {
    r->location[i] = e->location().get(i);
    r->normal[i] = e->normal().get(i);
  }
  r->faType = e->faType();
  r->vectorType = e->vectorType();
  r->anchorStyle = e->anchorStyle();
  // At most 32 characters are copied into the 33-byte field; the last byte stays 0 from the memset
  // and ends the text.
  std::strncpy(r->label, e->label().c_str(), sizeof r->label - 1);
  r->useLocationFlag = e->useLocationFlag();
  r->labelStyle = e->labelStyle();
  r->inhibitAltCidDisplay = e->inhibitAltCidDisplay();
  r->conflictResolutionFlag = e->conflictResolutionFlag();
  KdbRef<CoordinateFrame> frame = e->cFrame();
  // A missing frame is written as -1, which mkInsertEntity reads back as no frame. 0 is an
  // ordinary frame id here.
  r->cFrameId = frame.isNull() ? -1 : frame->id();
  for (int i = 0; i < 5; ++i) r->conflictResolution[i] = e->conflictResolution().get(i);
}

// Inserts one entity of the marker from the record; the engine's kind.
int mkInsertEntity(const KdbRef<Marker>& marker, const DbMarkerEntityRecord& r) {
  KdbRef<MarkerEntity> e;
  // The entity is inserted under marker, entity type and entity id. The sub id is not part of this
  // key and is set afterwards, so records that differ just in sub id compete for the same key.
  KdbResult res = Db::m_current->insert(e, MarkerEntityAllKey(marker, r.entityType, r.entityId));
  if (!res.isOk()) return res.value();
  e->set_entitySubId(r.entitySubId);
  for (int i = 0; i < 3; ++i) {
    e->location().set(i, r.location[i]);
    e->normal().set(i, r.normal[i]);
  }
  e->set_faType(r.faType);
  e->set_vectorType(r.vectorType);
  e->set_anchorStyle(r.anchorStyle);
  // The record's label may fill its field without a terminator, so at most 32 bytes are taken into
  // a zeroed buffer of 33.
  char label[33] = {0};
  std::memcpy(label, r.label, strnlen(r.label, 32));
  e->set_label(label);
  e->set_useLocationFlag(r.useLocationFlag);
  e->set_labelStyle(r.labelStyle);
  e->set_inhibitAltCidDisplay(r.inhibitAltCidDisplay);
  e->set_conflictResolutionFlag(r.conflictResolutionFlag);
  // The frame is looked up after the insert, so a frame id that does not exist returns not found
  // while the entity is already in the database.
  if (r.cFrameId != -1) {
    KdbRef<CoordinateFrame> frame;
    res = CoordinateFrame::lookup(frame, r.cFrameId);
    if (!res.isOk()) return res.value();
    e->set_cFrame(frame);
  }
  for (int i = 0; i < 5; ++i) e->conflictResolution().set(i, r.conflictResolution[i]);
  return 0;
}

// The marker's entities (all, or those on one entity).
std::vector<KdbRef<MarkerEntity>> mkEntitiesOf(const KdbRef<Marker>& marker) {
  // Gathers the references into a vector before anything is done with them, so callers can remove
  // entities without changing the index under a running iterator. A lookup that finds nothing
  // gives an empty vector.
  std::vector<KdbRef<MarkerEntity>> out;
  MarkerEntitymarker key;
  key.setAny(0, marker);
  BaseIter it;
  if (!Db::m_current->partialLookup(it, key, 1).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  return out;
}

// Uses the index that starts with entity type and entity id, so the result spans markers. Callers
// interested in one marker filter it with isSame.
std::vector<KdbRef<MarkerEntity>> mkEntitiesOn(int entityType, int entityId) {
  std::vector<KdbRef<MarkerEntity>> out;
  MarkerEntityxEntity key;
  key.setAny(0, static_cast<std::int32_t>(entityType));
  key.setAny(1, static_cast<std::int32_t>(entityId));
  BaseIter it;
  if (!Db::m_current->partialLookup(it, key, 2).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  return out;
}

// Entities on the kind whose entity id is one of the keys of idsOf, by one
// pass over the kind's part of the entity index.
template <class Map>
std::vector<KdbRef<MarkerEntity>> mkEntitiesOnAny(int entityType, const Map& idsOf) {
  std::vector<KdbRef<MarkerEntity>> out;
  MarkerEntityxEntity key;
  key.setAny(0, static_cast<std::int32_t>(entityType));
  BaseIter it;
  if (!Db::m_current->partialLookup(it, key, 1).isOk()) return out;
  InstanceHandle h;
  // Just the kind is fixed in the key, so the walk meets each marker entity of that kind and the
  // map or set decides which to keep. The cost follows the number of entities of the kind, not the
  // number of ids.
  while (it.next(h).isOk()) {
    KdbRef<MarkerEntity> e(h);
    if (idsOf.count(e->entityId())) out.push_back(e);
  }
  return out;
}

// Up to this many entity ids are looked up one by one; more take one pass.
constexpr int kMkLookupLimit = 8;

// Removes the entities, adding their marker ids to the list (may be null).
int mkRemoveAll(std::vector<KdbRef<MarkerEntity>>& entities, IntList* markerIds) {
  // Stops at the first removal that fails and returns its result; entities before it are already
  // gone.
  for (KdbRef<MarkerEntity>& e : entities) {
    KdbRef<Marker> marker = e->marker();
    // The marker id is taken before the removal, while the entity can still be read. Adding it
    // uniquely keeps a marker with several removed entities from being handled several times by
    // the caller.
    if (markerIds && !marker.isNull()) (void)listAddUnique(markerIds, marker->id());
    KdbResult r = e.remove();
    if (!r.isOk()) return r.value();
  }
  return 0;
}

// Serves both link indexes: the caller sets the first key column, a marker or an LBC id, and the
// key type selects the index. As with the entity helpers, the links are collected first so that
// they can be removed in a loop.
template <class KeyT>
std::vector<KdbRef<LbcMarkerInMarker>> mkLinks(KeyT& key) {
  std::vector<KdbRef<LbcMarkerInMarker>> out;
  BaseIter it;
  if (!Db::m_current->partialLookup(it, key, 1).isOk()) return out;
  InstanceHandle h;
  while (it.next(h).isOk()) out.emplace_back(h);
  return out;
}

// Hands an id list to the caller as a tracked block. The outputs are 0 and null from the start and
// change once the copy is complete, so an empty list or a failed allocation leaves them that way.
int mkLinkArray(const std::vector<int>& ids, int* count, int** out) {
  *count = 0;
  *out = nullptr;
  if (ids.empty()) return 0;
  auto* block =
      static_cast<int*>(MemAlloc(kMkApp, static_cast<unsigned>(ids.size() * sizeof(int)), __FILE__, __LINE__));
  if (!block) return DB_LBC_STS_NO_MEMORY;
  std::memcpy(block, ids.data(), ids.size() * sizeof(int));
  *out = block;
  *count = static_cast<int>(ids.size());
  return 0;
}

}  // namespace

// Takes the next id, inserts the marker and sets its name; a null name is stored as empty text. On
// success the new marker is left in the reference for the caller to add entities to.
int DbCreateMarkerRecord(KdbRef<Marker>& marker, const char* name) {
  return mkGuard([&] {
    ++mkCounter;
    // Reaching 1 means the counter was 0, so the largest stored id is read once. With a largest id
    // of 41 the counter becomes 42, and the next call uses 43 without another lookup. An empty
    // database answers not found and numbering begins at 1.
    if (mkCounter == 1) {
      Markerid key;
      KdbResult r = Marker::lookupMax(key, 0);
      if (r.isOk())
        mkCounter = static_cast<int>(key.getInt(0)) + 1;
      else if (r.value() != kdbNotFound)
        return r.value();
    }
    KdbResult r = Marker::insert(marker, mkCounter);
    if (r.isOk()) r = marker->set_name(name ? name : "");
    return r.value();
  });
}

int DbMarkerNumberingEnd() {
  // From 0 the next DbCreateMarkerRecord counts to 1 again, which is what makes it read the
  // largest id of the database open by then.
  mkCounter = 0;
  return 0;
}

int DbCreateMarkerTable(const char* name, int count, const DbMarkerEntityRecord* records, int* markerId) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    if (int st = DbCreateMarkerRecord(marker, name)) return st;
    // The id is given out before the entities are inserted, so the caller has it even when a later
    // entity makes the call fail.
    if (markerId) *markerId = marker->id();
    for (int i = 0; i < count; ++i) {
      const int st = mkInsertEntity(marker, records[i]);
      if (st == kdbNotFound) return st;  // frame lookup
    }
    return 0;
  });
}

// Builds full records from side-by-side arrays and passes them to DbCreateMarkerTable. The
// optional arrays may be null and then count as 0; entityTypes and entityIds are read
// unconditionally.
int DbLoadMarkerCreate(const char* name, int, int, int count, const int* entityTypes, const int* entityIds,
                       const float* locations, const float* normals, const int* vectorTypes, const int* anchorStyles,
                       const int* faTypes, const int* entitySubIds, int labelLength, char** labels, int* markerId) {
  // With nothing to place, no marker is created and markerId keeps its value, yet the result is 0.
  if (count <= 0) return 0;
  auto* records = static_cast<DbMarkerEntityRecord*>(
      MemAlloc(kMkApp, static_cast<unsigned>(count) * sizeof(DbMarkerEntityRecord), __FILE__, __LINE__));
  if (!records) return DB_LBC_STS_NO_MEMORY;
  const int length = labelLength > 32 ? 32 : labelLength;
  for (int i = 0; i < count; ++i) {
    DbMarkerEntityRecord& r = records[i];
    std::memset(&r, 0, sizeof r);
    r.entityType = entityTypes[i];
    // The sign of the id carries the location flag: -15 gives flag 1 and entity id 15, while 15
    // gives flag 0 and the same id. DbGetMarkerVectors puts the sign back.
    r.useLocationFlag = entityIds[i] < 0 ? 1 : 0;
    r.entityId = entityIds[i] < 0 ? -entityIds[i] : entityIds[i];
    r.entitySubId = entitySubIds ? entitySubIds[i] : 0;
    for (int j = 0; j < 3; ++j) {
      // Locations and normals are packed as triples, so the entity at index 2 reads elements 6 to
      // 8.
      r.location[j] = locations ? locations[3 * i + j] : 0.0f;
      r.normal[j] = normals ? normals[3 * i + j] : 0.0f;
    }
    r.faType = faTypes ? faTypes[i] : 0;
    r.vectorType = static_cast<std::uint8_t>(vectorTypes ? vectorTypes[i] : 0);
    r.anchorStyle = static_cast<std::uint8_t>(anchorStyles ? anchorStyles[i] : 0);
    if (labels) {
      if (labels[i] && length > 0) {
        std::strncpy(r.label, labels[i], static_cast<size_t>(length));
        // The length counts the terminator: a labelLength of 8 keeps at most 7 characters, and 32
        // or more keeps at most 31.
        r.label[length - 1] = '\0';
      }
      // The style depends on whether the labels array was given, not on the single label, so an
      // entity with a null label among labelled ones also gets 2.
      r.labelStyle = 2;
    } else {
      r.labelStyle = 1;
    }
    // 0 is not the no-frame value, so mkInsertEntity looks up frame 0 for these records. If that
    // frame does not exist, DbCreateMarkerTable ends with not found.
    r.cFrameId = 0;
  }
  const int st = DbCreateMarkerTable(name, count, records, markerId);
  // The records are needed just during the call, since mkInsertEntity copies their values into the
  // database. The block is freed whatever the status was.
  MemFree(kMkApp, records, __FILE__, __LINE__);
  return st;
}

// The same as DbLoadMarkerCreate with a null labels array, so the entities get empty labels and
// label style 1.
int DbMarkerCreate(const char* name, int unused1, int unused2, int count, const int* entityTypes, const int* entityIds,
                   const float* locations, const float* normals, const int* vectorTypes, const int* anchorStyles,
                   const int* faTypes, const int* entitySubIds, int* markerId) {
  return DbLoadMarkerCreate(name, unused1, unused2, count, entityTypes, entityIds, locations, normals, vectorTypes,
                            anchorStyles, faTypes, entitySubIds, 0, nullptr, markerId);
}

// Unlike DbCreateMarkerTable, which passes over a repeated entity, this stops at the first record
// that is not inserted cleanly and returns its result. Records before it stay in the marker.
int DbAddMarkers(int markerId, int count, const DbMarkerEntityRecord* records) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    if (!Marker::lookup(marker, markerId).isOk()) return kMkNoData;
    for (int i = 0; i < count; ++i)
      if (int st = mkInsertEntity(marker, records[i])) return st;
    return 0;
  });
}

int DbGetMarkerName(int markerId, char* name) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (r.isOk() && name) DbLbcCopyText(name, marker->name().c_str());
    return r.value();
  });
}

// The result points into a static record that the next call overwrites, so callers copy what they
// want to keep. Names longer than 63 characters are cut.
int DbGetMarker(int markerId, DbMarkerRecord** out) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    if (!Marker::lookup(marker, markerId).isOk()) return LBC_STS_NO_LBC;
    mkGetRecord.id = marker->id();
    std::strncpy(mkGetRecord.name, marker->name().c_str(), sizeof mkGetRecord.name - 1);
    if (out) *out = &mkGetRecord;
    return 0;
  });
}

int DbGetMarkerCount(int* count) {
  return mkGuard([&] {
    if (count) *count = Marker::getCount();
    return 0;
  });
}

// Starts the walk that DbNextMarker continues. A database without markers counts as success, and
// the first DbNextMarker then returns null.
int DbInitMarker() {
  return mkGuard([&] {
    BaseIter& it = mkCursor(kMkNames);
    it.empty();
    KdbResult r = Marker::getAll(static_cast<KdbIter<Marker>&>(it));
    return r.isOk() || r.value() == kdbNotFound ? 0 : r.value();
  });
}

// Null stands for the end of the walk and for an engine error alike. The record is shared between
// calls and holds the marker returned last.
DbMarkerRecord* DbNextMarker() {
  try {
    InstanceHandle h;
    if (!mkCursor(kMkNames).next(h).isOk()) return nullptr;
    KdbRef<Marker> marker(h);
    mkNextRecord.id = marker->id();
    std::memset(mkNextRecord.name, 0, sizeof mkNextRecord.name);
    std::strncpy(mkNextRecord.name, marker->name().c_str(), sizeof mkNextRecord.name - 1);
    return &mkNextRecord;
  } catch (const KdbException&) {
    return nullptr;
  }
}

// Starts the id walk on its own cursor, so it does not disturb a DbInitMarker walk in progress.
int DbGetAllMarkerIds() {
  return mkGuard([&] {
    BaseIter& it = mkCursor(kMkIds);
    it.empty();
    KdbResult r = Marker::getAll(static_cast<KdbIter<Marker>&>(it));
    return r.isOk() || r.value() == kdbNotFound ? 0 : r.value();
  });
}

int DbGetNextMarkerId(int* markerId) {
  return mkGuard([&] {
    InstanceHandle h;
    KdbResult r = mkCursor(kMkIds).next(h);
    // Whatever keeps the cursor from moving on is reported as the end, and markerId is left as it
    // was.
    if (!r.isOk()) return LBC_STS_END;
    if (markerId) *markerId = KdbRef<Marker>(h)->id();
    return 0;
  });
}

// Starts the walk for DbNextMarkerEntity. The old walk is dropped before the marker is looked up,
// so after a missing marker no entities of the previous one can follow. Not found refers to the
// marker; a marker without entities gives 0.
int DbInitMarkerEntities(int markerId) {
  return mkGuard([&] {
    BaseIter& it = mkCursor(kMkEntities);
    it.empty();
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    MarkerEntitymarker key;
    key.setAny(0, marker);
    r = Db::m_current->partialLookup(it, key, 1);
    return r.isOk() || r.value() == kdbNotFound ? 0 : r.value();
  });
}

DbMarkerEntityRecord* DbNextMarkerEntity() {
  try {
    InstanceHandle h;
    if (!mkCursor(kMkEntities).next(h).isOk()) return nullptr;
    mkFillRecord(KdbRef<MarkerEntity>(h), &mkEntityRecord);
    return &mkEntityRecord;
  } catch (const KdbException&) {
    return nullptr;
  }
}

// The outputs are cleared first and filled last, so a missing marker, an empty one or a failed
// allocation leaves count 0 and records null. The name is already copied by the time the entities
// are read.
int DbGetMarkerEntities(int markerId, char* name, int* count, DbMarkerEntityRecord** records) {
  return mkGuard([&] {
    if (count) *count = 0;
    if (records) *records = nullptr;
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    if (name) DbLbcCopyText(name, marker->name().c_str());
    std::vector<KdbRef<MarkerEntity>> entities = mkEntitiesOf(marker);
    if (entities.empty()) return 0;
    auto* out = static_cast<DbMarkerEntityRecord*>(
        MemAlloc(kMkApp, static_cast<unsigned>(entities.size() * sizeof(DbMarkerEntityRecord)), __FILE__, __LINE__));
    if (!out) return DB_LBC_STS_NO_MEMORY;
    for (size_t i = 0; i < entities.size(); ++i) mkFillRecord(entities[i], &out[i]);
    // A caller may pass null records to get just the name and count; the block is then freed here,
    // as nobody else would hold it.
    if (records)
      *records = out;
    else
      MemFree(kMkApp, out, __FILE__, __LINE__);
    if (count) *count = static_cast<int>(entities.size());
    return 0;
  });
}

int DbGetMarkerEntitiesOfEntity(int markerId, int entityType, int entityId, int* count,
                                DbMarkerEntityRecord** records) {
  return mkGuard([&] {
    *count = 0;
    *records = nullptr;
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    std::vector<DbMarkerEntityRecord> kept;
    // Starts from the entity's index rather than the marker's, then keeps the entities that belong
    // to this marker. The matches are gathered in a vector because their number is not known
    // before the block is allocated.
    for (const KdbRef<MarkerEntity>& e : mkEntitiesOn(entityType, entityId)) {
      if (!e->marker().isSame(marker)) continue;
      kept.emplace_back();
      mkFillRecord(e, &kept.back());
    }
    if (kept.empty()) return 0;
    auto* out = static_cast<DbMarkerEntityRecord*>(
        MemAlloc(kMkApp, static_cast<unsigned>(kept.size() * sizeof(DbMarkerEntityRecord)), __FILE__, __LINE__));
    if (!out) return DB_LBC_STS_NO_MEMORY;
    std::memcpy(out, kept.data(), kept.size() * sizeof(DbMarkerEntityRecord));
    *records = out;
    *count = static_cast<int>(kept.size());
    return 0;
  });
}

// Skips entities without a vector and closes the gaps: if the second of three is skipped, the
// third is written at index 1. The number written is not returned, so callers size the arrays with
// DbCountMarkerVectors, which applies the same test.
int DbGetMarkerVectors(int markerId, int* entityTypes, int* entityIds, float* normals, int* entitySubIds) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    int n = 0;
    for (const KdbRef<MarkerEntity>& e : mkEntitiesOf(marker)) {
      if (e->vectorType() == DB_MARKER_NO_VECTOR) continue;
      if (entityTypes) entityTypes[n] = e->entityType();
      // A negative id tells the caller that the location is used, the convention
      // DbLoadMarkerCreate accepts on input.
      if (entityIds) entityIds[n] = e->useLocationFlag() ? -e->entityId() : e->entityId();
      for (int j = 0; j < 3 && normals; ++j) normals[3 * n + j] = e->normal().get(j);
      if (entitySubIds) entitySubIds[n] = e->entitySubId();
      ++n;
    }
    return 0;
  });
}

int DbCountMarkerVectors(int markerId, int* count) {
  return mkGuard([&] {
    if (count) *count = 0;
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    int n = 0;
    for (const KdbRef<MarkerEntity>& e : mkEntitiesOf(marker))
      if (e->vectorType() != DB_MARKER_NO_VECTOR) ++n;
    if (count) *count = n;
    return 0;
  });
}

int DbGetMarkerEntityArrays(int markerId, char** name, short* entityTypes, int* entityIds, short* entitySubIds,
                            float* locations, float* normals, char* vectorTypes, short* faTypes, char* anchorStyles,
                            int* cFrameIds) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    // The caller supplies the text buffer through the pointer; nothing is allocated here, so a
    // null *name means the name is not wanted.
    if (name && *name) DbLbcCopyText(*name, marker->name().c_str());
    const std::vector<KdbRef<MarkerEntity>> entities = mkEntitiesOf(marker);
    DbMarkerEntityRecord rec;
    // Entity i goes to index i of each given array without skipping any, so the arrays need room
    // for the marker's whole entity count. The types and sub id are narrowed to the arrays'
    // smaller element types.
    for (size_t i = 0; i < entities.size(); ++i) {
      mkFillRecord(entities[i], &rec);
      if (entityTypes) entityTypes[i] = static_cast<short>(rec.entityType);
      if (entityIds) entityIds[i] = rec.entityId;
      if (entitySubIds) entitySubIds[i] = static_cast<short>(rec.entitySubId);
      if (locations) std::memcpy(locations + 3 * i, rec.location, sizeof rec.location);
      if (normals) std::memcpy(normals + 3 * i, rec.normal, sizeof rec.normal);
      if (vectorTypes) vectorTypes[i] = static_cast<char>(rec.vectorType);
      if (faTypes) faTypes[i] = static_cast<short>(rec.faType);
      if (anchorStyles) anchorStyles[i] = static_cast<char>(rec.anchorStyle);
      if (cFrameIds) cFrameIds[i] = rec.cFrameId;
    }
    return 0;
  });
}

int DbCountMarkerEntitiesOfEntity(int entityId) {
  try {
    if (!Db::m_current || MarkerEntity::getCount() == 0) return 0;
    MarkerEntityxEntity key;
    key.setAny(0, static_cast<std::int32_t>(entityId));
    key.setAny(1, static_cast<std::int32_t>(0));
    BaseIter it;
    if (!Db::m_current->partialLookup(it, key, 2).isOk()) return 0;
    const int count = it.getCount();
    it.empty();
    return count;
  } catch (const KdbException&) {
    return 0;
  }
}

// Reads the link index by marker, and the marker must exist first. DbGetMarkersOfLbc goes the
// other way by plain LBC id, with no check that the LBC exists, so an unknown id simply gives an
// empty list.
int DbGetLbcsOfMarker(int markerId, int* count, int** lbcIds) {
  return mkGuard([&] {
    *count = 0;
    *lbcIds = nullptr;
    KdbRef<Marker> marker;
    if (!Marker::lookup(marker, markerId).isOk()) return LBC_STS_NO_LBC;
    LbcMarkerInMarkerm_lm key;
    key.setAny(0, marker);
    std::vector<int> ids;
    for (const KdbRef<LbcMarkerInMarker>& link : mkLinks(key)) ids.push_back(link->lbcId());
    return mkLinkArray(ids, count, lbcIds);
  });
}

int DbGetMarkersOfLbc(int lbcId, int* count, int** markerIds) {
  return mkGuard([&] {
    LbcMarkerInMarkerln_m key;
    key.setAny(0, static_cast<std::int32_t>(lbcId));
    std::vector<int> ids;
    for (const KdbRef<LbcMarkerInMarker>& link : mkLinks(key)) {
      KdbRef<Marker> marker = link->marker();
      // A link whose marker reference is null is left out, so the count can be lower than the
      // number of links.
      if (!marker.isNull()) ids.push_back(marker->id());
    }
    return mkLinkArray(ids, count, markerIds);
  });
}

// The order matters: links and entities are found through the marker, so the marker itself must go
// last. The three results are dropped, so deleting a marker that does not exist also answers 0.
int DbDeleteMarkerTable(int markerId) {
  (void)DbDeleteMarkerLbcLinks(markerId);
  (void)DbDeleteMarkerEntities(markerId);
  (void)DbDeleteMarker(markerId);
  return 0;
}

// Removes the marker object itself after resetting the group side's current marker. Entities and
// links are not removed here; callers deal with them beforehand, as DbDeleteMarkerTable does. The
// message is queued just when the removal succeeded.
int DbDeleteMarker(int markerId) {
  (void)DbGroupResetCurrentMarker(markerId);
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (r.isOk()) r = marker.remove();
    if (r.isOk()) (void)MsgQueueInfo(1, 163, markerId, 0, 0);
    return r.value();
  });
}

int DbDeleteMarkerEntities(int markerId) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    std::vector<KdbRef<MarkerEntity>> entities = mkEntitiesOf(marker);
    return mkRemoveAll(entities, nullptr);
  });
}

// Picks the marker's entities whose first conflict resolution value equals faKind. The marker
// stays, even when it loses its last entity.
int DbDeleteMarkersForFA(int markerId, int faKind) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    std::vector<KdbRef<MarkerEntity>> entities;
    for (KdbRef<MarkerEntity>& e : mkEntitiesOf(marker))
      if (e->conflictResolution().get(0) == faKind) entities.push_back(e);
    return mkRemoveAll(entities, nullptr);
  });
}

// Looks up by entity and filters by marker, so the same entity's symbols in other markers are
// untouched. Finding none is not an error and gives 0.
int DbDeleteMarkerEntitiesOfEntity(int markerId, int entityType, int entityId) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    std::vector<KdbRef<MarkerEntity>> entities;
    for (KdbRef<MarkerEntity>& e : mkEntitiesOn(entityType, entityId))
      if (e->marker().isSame(marker)) entities.push_back(e);
    return mkRemoveAll(entities, nullptr);
  });
}

int DbDeleteEntityMarkerEntities(IntList* markerIds, int entityType, int entityId) {
  return mkGuard([&] {
    std::vector<KdbRef<MarkerEntity>> entities = mkEntitiesOn(entityType, entityId);
    return mkRemoveAll(entities, markerIds);
  });
}

int DbDeleteMarkerEntitiesForEntities(int entityType, int count, const int* sortedIds, IntList* markerIds) {
  // Up to 8 ids cost one index lookup each; from 9 on, a single pass over the kind replaces them.
  // Both ways remove the same entities and report the marker ids, and neither relies on the ids
  // being sorted. A count of 0 or less does nothing.
  if (count <= kMkLookupLimit) {
    for (int i = 0; i < count; ++i)
      if (int st = DbDeleteEntityMarkerEntities(markerIds, entityType, sortedIds[i])) return st;
    return 0;
  }
  return mkGuard([&] {
    const std::unordered_set<int> ids(sortedIds, sortedIds + count);
    std::vector<KdbRef<MarkerEntity>> doomed = mkEntitiesOnAny(entityType, ids);
    return mkRemoveAll(doomed, markerIds);
  });
}

int DbDeleteLbcMarkerLinks(int lbcId) {
  return mkGuard([&] {
    LbcMarkerInMarkerln_m key;
    key.setAny(0, static_cast<std::int32_t>(lbcId));
    for (KdbRef<LbcMarkerInMarker>& link : mkLinks(key)) {
      KdbResult r = link.remove();
      if (!r.isOk()) return r.value();
    }
    return 0;
  });
}

int DbDeleteMarkerLbcLinks(int markerId) {
  return mkGuard([&] {
    KdbRef<Marker> marker;
    KdbResult r = Marker::lookup(marker, markerId);
    if (!r.isOk()) return r.value();
    LbcMarkerInMarkerm_lm key;
    key.setAny(0, marker);
    for (KdbRef<LbcMarkerInMarker>& link : mkLinks(key)) {
      r = link.remove();
      if (!r.isOk()) return r.value();
    }
    return 0;
  });
}

// Collects the links before removing the first, so the iterator is finished by the time the set
// changes. An unsuccessful getAll leaves the list empty and the result 0.
int DbDeleteAllLbcMarkerLinks() {
  return mkGuard([&] {
    KdbIter<LbcMarkerInMarker> it;
    std::vector<KdbRef<LbcMarkerInMarker>> links;
    if (LbcMarkerInMarker::getAll(it).isOk()) {
      InstanceHandle h;
      while (it.next(h).isOk()) links.emplace_back(h);
    }
    for (KdbRef<LbcMarkerInMarker>& link : links) {
      KdbResult r = link.remove();
      if (!r.isOk()) return r.value();
    }
    return 0;
  });
}

// First removes the entity's symbols for its kind and the dependent kinds, collecting the markers
// touched, then deletes those markers that became empty. Kinds outside the six listed leave the
// markers alone.
int DbMarkersEntityDeleted(int entityType, int entityId) {
  int kinds[3];
  const int n = DbKindWithDependents(entityType, kinds);
  const bool known = entityType == FA_KIND_POINT || entityType == FA_KIND_CURVE || entityType == FA_KIND_SURFACE ||
                     entityType == FA_KIND_SOLID || entityType == FA_KIND_NODE || entityType == FA_KIND_ELEMENT;
  if (!known) return 0;
  IntList markers{};
  int st = 0;
  for (int k = 0; k < n && st == 0; ++k) st = DbDeleteEntityMarkerEntities(&markers, kinds[k], entityId);
  // Errors end the loops through st instead of a return, so the marker list is still freed below.
  for (int i = 0; st == 0 && i < markers.count; ++i) {
    const int markerId = markers.items[i];
    st = mkGuard([&] {
      KdbRef<Marker> marker;
      KdbResult r = Marker::lookup(marker, markerId);
      if (!r.isOk()) return r.value();
      // A marker that still has entities elsewhere survives. For an empty one the links go before
      // the marker, because DbDeleteMarkerLbcLinks needs the marker to find them.
      if (!mkEntitiesOf(marker).empty()) return 0;
      (void)DbDeleteMarkerLbcLinks(markerId);
      return DbDeleteMarker(markerId);
    });
  }
  if (markers.items) MemFree(kMkApp, markers.items, __FILE__, __LINE__);
  return st;
}

// Moves one id at a time. To exchange two ids use DbMarkersEntitiesRenumbered: renumbering 5 to 7
// and then 7 to 5 with this function would bring both groups to 5.
int DbMarkersEntityRenumbered(int entityType, int oldId, int newId) {
  int kinds[3];
  const int n = DbKindWithDependents(entityType, kinds);
  (void)mkGuard([&] {
    for (int k = 0; k < n; ++k)
      for (KdbRef<MarkerEntity>& e : mkEntitiesOn(kinds[k], oldId)) (void)e->set_entityId(newId);
    return 0;
  });
  return 0;
}

int DbMarkersEntitiesRenumbered(int entityType, int n, const int* oldIds, const int* newIds) {
  if (n <= 0 || !Db::m_current) return 0;
  std::unordered_map<int, int> newOf;
  newOf.reserve(static_cast<size_t>(n));
  // The pairs become a map from old to new id; if an old id is repeated, its last pair counts.
  for (int i = 0; i < n; ++i) newOf[oldIds[i]] = newIds[i];
  int kinds[3];
  const int kindCount = DbKindWithDependents(entityType, kinds);
  return mkGuard([&] {
    for (int k = 0; k < kindCount; ++k) {
      // All entities of the kind are found before any id changes, so that
      // exchanged ids are not carried twice.
      for (KdbRef<MarkerEntity>& e : mkEntitiesOnAny(kinds[k], newOf)) {
        // The lookup in the map cannot fail, because mkEntitiesOnAny kept just entities whose id
        // is a key. For the pairs 5 to 7 and 7 to 5, both entities are already in the vector, so
        // each changes once and the ids are exchanged.
        KdbResult r = e->set_entityId(newOf.at(e->entityId()));
        if (!r.isOk()) return r.value();
      }
    }
    return 0;
  });
}
