// The mesh seed of a curve.
#include "db/geometry/meshseed.h"

#include <cstring>

#include "db/geometry/meshstate.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"

namespace {

constexpr int32_t kSeedCurveMeshCount = 40;  // uint16 meshCount, then uint16 meshFlags

int32_t seedWord(const void* record, int32_t offset) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
  return v;
}

// Counts by walking the pairs; the data bytes are read only because the walk delivers them. The
// no-record status is the normal end and becomes 0, while any other is returned with the count
// reached so far.
int seedHardPairs(int curveId, int* count) {
  *count = 0;
  int32_t hardKind = 0, hardId = 0;
  unsigned char data[DB_HARD_GEOM_DATA_BYTES];
  int st = mDbGetFirstEntityHardGeom(1, curveId, &hardKind, &hardId, data);
  for (; st == 0; st = mDbGetNextEntityHardGeom(&hardKind, &hardId, data)) ++*count;
  return st == DB_STS_REL_NO_RECORD ? 0 : st;
}

}  // namespace

int DbGetCurveMeshSeed(int curveId, int* first, int* second, int* kind, const void** data, float* real, int* meshCount,
                       int* seedFlag) {
  void* curve = nullptr;
  if (int st = mDbGetCurveReadKeyId(curveId, &curve)) return st;
  // Both halves are copied out at once, before any other record is read. The outputs then get
  // their defaults, so the short paths below need to set little more than the kind.
  uint16_t count = 0, flags = 0;
  std::memcpy(&count, static_cast<const char*>(curve) + kSeedCurveMeshCount, 2);
  std::memcpy(&flags, static_cast<const char*>(curve) + kSeedCurveMeshCount + 2, 2);
  *meshCount = count;
  *seedFlag = (flags & DB_MESH_FLAG_SEED) ? 1 : 0;
  *first = 0;
  *second = 0;
  *data = nullptr;
  *real = 1.0f;
  // Hard mesh wins over an attached mesh record, which is not even looked for.
  if (flags & DB_MESH_FLAG_HARD) {
    *kind = 5;
    return 0;
  }
  int32_t meshRecord = 0;
  const int found = mDbGetFirstEntityId(1, curveId, &meshRecord);
  // Having no mesh record is a valid state: a curve with three hard-geometry pairs and no record
  // gives kind 0 and first 3.
  if (found == DB_STS_REL_NO_RECORD) {
    *kind = 0;
    return seedHardPairs(curveId, first);
  }
  if (found) return found;
  void* record = nullptr;
  if (int st = mDbGetMeshControlReadKeyId(meshRecord, &record)) return st;
  const int32_t k = seedWord(record, DB_MESH_SEED_KIND);
  // Checked before *kind is written, so a bad record leaves the caller's *kind as it was.
  if (k < 1 || k > 4) return DB_STS_SEED_BAD_KIND;
  *kind = k;
  *first = seedWord(record, DB_MESH_SEED_FIRST);
  *second = seedWord(record, DB_MESH_SEED_SECOND);
  // Kind 4 hands out a pointer into the mapped record, not a copy, so it is good only while that
  // record stays mapped; *real stays 1. The other kinds read the real value and leave *data null.
  if (k == 4) {
    *data = static_cast<const char*>(record) + DB_MESH_SEED_DATA;
  } else {
    std::memcpy(real, static_cast<const char*>(record) + DB_MESH_SEED_REAL, 4);
  }
  return 0;
}

int DbGetCurveMeshSeedAlt(int curveId, int* first, int* second, int* kind, const void** data, float* real,
                          int* meshCount, int* seedFlag) {
  return DbGetCurveMeshSeed(curveId, first, second, kind, data, real, meshCount, seedFlag);
}

int DbGetCurveSeedKind12(int curveId, int* second, float* real, int* meshCount, int* seedFlag) {
  int first = 0, kind = 0;
  const void* data = nullptr;
  // The kind is tested after the read, so the outputs are filled even when 13000044 is returned.
  if (int st = DbGetCurveMeshSeed(curveId, &first, second, &kind, &data, real, meshCount, seedFlag)) return st;
  return kind == 1 || kind == 2 ? 0 : DB_STS_SEED_NOT_KIND12;
}
