// Geometry record reads of the list processor.
#include "lp/main/lpgeomrec.h"

#include <cstdint>
#include <cstring>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"

// Fetches stored geometry records by id or by label and copies them over the caller's words. The
// public readers differ just in the lookup function, the byte count and the key word they hand to
// lpGeomCopyRecord. LpGetCurveVertexIds takes its own path: it reads two fields of the curve
// record in place and follows the points key to a second record. The assertion ties both sets of
// sizes together, so a 10-word point buffer matches a 40-byte stored record.
static_assert(DB_POINT_RECORD_BYTES == 4 * LP_POINT_RECORD_WORDS &&
                  DB_CURVE_RECORD_BYTES == 4 * LP_CURVE_RECORD_WORDS &&
                  DB_SURFACE_RECORD_BYTES == 4 * LP_SURFACE_RECORD_WORDS &&
                  DB_SOLID_RECORD_BYTES == 4 * LP_SOLID_RECORD_WORDS &&
                  DB_VECTOR_RECORD_BYTES == 4 * LP_VECTOR_RECORD_WORDS &&
                  DB_PLANE_RECORD_BYTES == 4 * LP_PLANE_RECORD_WORDS,
              "the record words hold the whole stored records");

namespace {

using LpGeomReadKey = int (*)(int32_t, void**);

// The record named by word `key` (0 the id, 1 the label) over the words.
int lpGeomCopyRecord(LpGeomReadKey read, int bytes, int* record, int key = 0) {
  // The key is read from the same words that the copy later overwrites, so the lookup has to come
  // first. A non-zero status leaves before the copy.
  void* address = nullptr;
  if (const int st = read(record[key], &address)) return st;
  std::memcpy(record, address, static_cast<size_t>(bytes));
  return 0;
}

}  // namespace

int LpGetPointRecord(int* record) { return lpGeomCopyRecord(mDbGetPointReadKeyId, DB_POINT_RECORD_BYTES, record); }
int LpGetCurveRecord(int* record) { return lpGeomCopyRecord(mDbGetCurveReadKeyId, DB_CURVE_RECORD_BYTES, record); }
int LpGetSurfaceRecord(int* record) {
  return lpGeomCopyRecord(mDbGetSurfaceReadKeyId, DB_SURFACE_RECORD_BYTES, record);
}
int LpGetSolidRecord(int* record) { return lpGeomCopyRecord(mDbGetSolidReadKeyId, DB_SOLID_RECORD_BYTES, record); }

int LpGetVectorRecord(int* record) { return lpGeomCopyRecord(mDbGetVectorReadKeyId, DB_VECTOR_RECORD_BYTES, record); }
int LpGetPlaneRecord(int* record) { return lpGeomCopyRecord(mDbGetPlaneReadKeyId, DB_PLANE_RECORD_BYTES, record); }

// Key word 1 selects the label as input; the copy then replaces word 0 as well, whatever the
// caller had there.
int LpGetCurveRecordByLabel(int* record) {
  return lpGeomCopyRecord(mDbGetCurveReadKeyByLabel, DB_CURVE_RECORD_BYTES, record, 1);
}
int LpGetSurfaceRecordByLabel(int* record) {
  return lpGeomCopyRecord(mDbGetSurfaceReadKeyByLabel, DB_SURFACE_RECORD_BYTES, record, 1);
}
int LpGetSolidRecordByLabel(int* record) {
  return lpGeomCopyRecord(mDbGetSolidReadKeyByLabel, DB_SOLID_RECORD_BYTES, record, 1);
}
int LpGetVectorRecordByLabel(int* record) {
  return lpGeomCopyRecord(mDbGetVectorReadKeyByLabel, DB_VECTOR_RECORD_BYTES, record, 1);
}
int LpGetPlaneRecordByLabel(int* record) {
  return lpGeomCopyRecord(mDbGetPlaneReadKeyByLabel, DB_PLANE_RECORD_BYTES, record, 1);
}

int LpGetCurveVertexIds(int* words) {
  void* address = nullptr;
  if (const int st = mDbGetCurveReadKeyId(words[0], &address)) return st;
  int32_t count = 0;
  RecordKey key{0, 0};
  // The fields sit at byte offsets in the stored record, so memcpy reads them without relying on
  // alignment.
  std::memcpy(&count, static_cast<const char*>(address) + DB_CURVE_POINTS_COUNT, 4);
  std::memcpy(&key, static_cast<const char*>(address) + DB_CURVE_POINTS_KEY, sizeof key);
  // Cleared once the curve is found: a failed curve lookup leaves both words as they were, a
  // failed points read leaves them 0.
  words[1] = words[2] = 0;
  if (count <= 0) return 0;
  const int32_t* points = nullptr;
  if (const int st = dbRecordRead(key, count, &points)) return st;
  // With four points these are points[0] and points[3]; with one point both words get the same id.
  words[1] = points[0];
  words[2] = points[count - 1];
  return 0;
}
