// Geometry record reads of the list processor.
#include "lp/main/lpgeomrec.h"

#include <cstdint>
#include <cstring>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"

namespace {

using LpGeomReadKey = int (*)(int32_t, void**);

int lpGeomCopyRecord(LpGeomReadKey read, int bytes, int* record) {
  void* address = nullptr;
  if (const int st = read(record[0], &address)) return st;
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

int LpGetCurveVertexIds(int* words) {
  void* address = nullptr;
  if (const int st = mDbGetCurveReadKeyId(words[0], &address)) return st;
  int32_t count = 0;
  RecordKey key{0, 0};
  std::memcpy(&count, static_cast<const char*>(address) + DB_CURVE_POINTS_COUNT, 4);
  std::memcpy(&key, static_cast<const char*>(address) + DB_CURVE_POINTS_KEY, sizeof key);
  words[1] = words[2] = 0;
  if (count <= 0) return 0;
  const int32_t* points = nullptr;
  if (const int st = dbAddressForRead(key, &points)) return st;
  words[1] = points[0];
  words[2] = points[count - 1];
  return 0;
}
