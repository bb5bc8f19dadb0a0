// Mesh state of curves, surfaces and solids.
#include "db/geometry/meshstate.h"

#include <cstring>
#include <vector>

#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"

namespace {

// Offsets of meshCount and meshFlags by kind (1 curve, 2 surface, 3 solid).
constexpr int32_t msCountOffset[4] = {0, 40, 32, 32};

// Record of kind 1-3 for writing.
int msRecord(int kind, int id, char** record) {
  void* address = nullptr;
  int st = 0;
  switch (kind) {
    case 1:
      st = mDbGetCurveWriteKeyId(id, &address);
      break;
    case 2:
      st = mDbGetSurfaceWriteKeyId(id, &address);
      break;
    case 3:
      st = mDbGetSolidWriteKeyId(id, &address);
      break;
    default:
      // Refusing other kinds here also keeps msGet and msSet, which index msCountOffset by kind,
      // within its four entries.
      return DB_STS_REL_BAD_ARGUMENT;
  }
  *record = static_cast<char*>(address);
  return st;
}

uint16_t msGet(const char* record, int kind, int which) {
  uint16_t v = 0;
  // Each field is two bytes wide, so the flags of a surface are read at 32 + 2 = 34 and those of a
  // curve at 40 + 2 = 42.
  std::memcpy(&v, record + msCountOffset[kind] + 2 * which, 2);
  return v;
}

void msSet(char* record, int kind, int which, uint16_t v) {
  std::memcpy(record + msCountOffset[kind] + 2 * which, &v, 2);
}

constexpr int msCount = 0, msFlags = 1;

int msDeleteMeshRecordKey(RecordKey key) {
  const RelationMethods* m = dbRelMethods(DB_REL_MESH_CONTROL);
  // The key is released only after a successful remove.
  if (const int st = m->remove(&key)) return st;
  return m->release(&key);
}

// Lowers a record's mesh count (kind 1 or 2) with what follows from it.
int msDecr(char* record, int kind) {
  // A count already at 0 stays there; lowering it would wrap the 16-bit value to 65535.
  if (msGet(record, kind, msCount) == 0) return 0;
  int32_t id = 0;
  // The id is the first four bytes of the record. It is kept in a local because the record pointer
  // may not outlast the calls below.
  std::memcpy(&id, record, 4);
  if (kind == 1 && (msGet(record, kind, msFlags) & DB_MESH_FLAG_HARD)) {
    // The curves of its hard geometry go down with it; their records are
    // mapped one at a time, so they are collected first.
    for (int32_t h : mDbEntityHardCurves(1, id)) {
      char* other = nullptr;
      if (const int st = msRecord(1, h, &other)) return st;
      if (const int st = msDecr(other, 1)) return st;
    }
    // Mapping the other curves may have displaced this one, so its pointer is fetched again before
    // the count is read and written.
    if (const int st = msRecord(1, id, &record)) return st;
  }
  const uint16_t count = msGet(record, kind, msCount);
  msSet(record, kind, msCount, static_cast<uint16_t>(count - 1));
  // Tests the value from before the decrement: 3 becomes 2 and ends here, while 1 becomes 0 and
  // goes on to the clean-up.
  if (count != 1) return 0;
  if (kind == 1) msSet(record, kind, msFlags, static_cast<uint16_t>(msGet(record, kind, msFlags) & ~DB_MESH_FLAG_SEED));
  if (kind == 2 && (msGet(record, kind, msFlags) & DB_MESH_FLAG_KEEP_RECORDS)) return 0;
  return DbDeleteMeshRecordsOfEntity(kind, id);
}

}  // namespace

int DbDeleteMeshRecordsOfEntity(int kind, int id) {
  // Takes the first attached record again each time round. The loop relies on the removal also
  // taking the record out of the entity index, since otherwise it would find the same one without
  // end.
  for (;;) {
    int32_t control = 0;
    if (mDbGetFirstEntityId(kind, id, &control) != 0) return 0;
    RecordKey key;
    if (const int st = mDbFindMeshControl(control, &key)) return st;
    if (const int st = msDeleteMeshRecordKey(key)) return st;
  }
}

int DbDeleteMeshRecord(int meshRecordId) {
  RecordKey key;
  if (const int st = mDbFindMeshControl(meshRecordId, &key)) return st;
  return msDeleteMeshRecordKey(key);
}

int DbGetMeshCount(int kind, int id, int* count) {
  *count = 0;
  void* address = nullptr;
  // Starts as the bad-argument status, which a kind outside 1 to 3 keeps because no lookup
  // replaces it.
  int st = DB_STS_REL_BAD_ARGUMENT;
  if (kind == 1) st = mDbGetCurveReadKeyId(id, &address);
  if (kind == 2) st = mDbGetSurfaceReadKeyId(id, &address);
  if (kind == 3) st = mDbGetSolidReadKeyId(id, &address);
  if (st) return st;
  *count = msGet(static_cast<const char*>(address), kind, msCount);
  return 0;
}

int dbDecrCurveMeshCount(void* curveRecord) { return msDecr(static_cast<char*>(curveRecord), 1); }
int dbDecrSurfaceMeshCount(void* surfaceRecord) { return msDecr(static_cast<char*>(surfaceRecord), 2); }

void DbDecrCurveMeshCount(int curveId) {
  char* record = nullptr;
  // With no status to return, a curve that cannot be mapped is simply left alone.
  if (msRecord(1, curveId, &record) == 0) (void)msDecr(record, 1);
}

void DbDecrSurfaceMeshCount(int surfaceId) {
  char* record = nullptr;
  if (msRecord(2, surfaceId, &record) == 0) (void)msDecr(record, 2);
}

int DbRemoveCurveMeshSeed(int curveId) {
  char* record = nullptr;
  if (const int st = msRecord(1, curveId, &record))
    return st == DB_STS_CURVE_NOT_FOUND ? DB_STS_MESH_CURVE_NOT_FOUND : st;
  const uint16_t flags = msGet(record, 1, msFlags);
  if (!(flags & DB_MESH_FLAG_SEED)) return DB_STS_MESH_NO_SEED;
  // Only the seed flags of the hard curves are cleared here. Their counts go down in the msDecr
  // call at the end, which walks the same curves.
  if (msGet(record, 1, msCount) != 0 && (flags & DB_MESH_FLAG_HARD)) {
    for (int32_t h : mDbEntityHardCurves(1, curveId)) {
      char* other = nullptr;
      if (msRecord(1, h, &other) == 0)
        msSet(other, 1, msFlags, static_cast<uint16_t>(msGet(other, 1, msFlags) & ~DB_MESH_FLAG_SEED));
    }
    if (const int st = msRecord(1, curveId, &record)) return st;
  }
  // Cleared explicitly because msDecr drops the seed only when the count reaches 0; a curve going
  // from 3 to 2 would otherwise keep it.
  msSet(record, 1, msFlags, static_cast<uint16_t>(msGet(record, 1, msFlags) & ~DB_MESH_FLAG_SEED));
  return msDecr(record, 1);
}

int DbSetHardMeshFlag(int kind, int id, int flag) {
  // Points come here too, through the hard geometry functions. They have no mesh flags, so this is
  // a quiet no-op where msRecord would give an error.
  if (kind < 1 || kind > 3) return 0;
  char* record = nullptr;
  if (const int st = msRecord(kind, id, &record)) return st;
  const uint16_t flags = msGet(record, kind, msFlags);
  // Changes the one bit and leaves the mesh count alone, unlike DbClearHardMeshFlag, which lowers
  // it.
  msSet(record, kind, msFlags, static_cast<uint16_t>(flag ? flags | DB_MESH_FLAG_HARD : flags & ~DB_MESH_FLAG_HARD));
  return 0;
}

int DbClearHardMeshFlag(int kind, int id) {
  if (kind < 1 || kind > 3) return 0;
  char* record = nullptr;
  if (const int st = msRecord(kind, id, &record)) return st;
  const uint16_t flags = msGet(record, kind, msFlags);
  // Stopping when the flag is already clear keeps a repeated call from lowering the count twice.
  if (!(flags & DB_MESH_FLAG_HARD)) return 0;
  msSet(record, kind, msFlags, static_cast<uint16_t>(flags & ~DB_MESH_FLAG_HARD));
  const uint16_t count = msGet(record, kind, msCount);
  // Lowers the count directly rather than through msDecr, so the seed, the attached mesh records
  // and the counts of the hard curves are not touched, even when the count becomes 0.
  if (count > 0) msSet(record, kind, msCount, static_cast<uint16_t>(count - 1));
  return 0;
}

int DbSetBeamMeshFlag(int curveId, int flag) {
  char* record = nullptr;
  if (const int st = msRecord(1, curveId, &record)) return st;
  const uint16_t flags = msGet(record, 1, msFlags);
  msSet(record, 1, msFlags, static_cast<uint16_t>(flag ? flags | DB_MESH_FLAG_BEAM : flags & ~DB_MESH_FLAG_BEAM));
  return 0;
}
