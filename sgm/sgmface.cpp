// Edge uses of a face, read from the surface record's edge table (three
// words an edge: curve id, loop id, orientation).
#include "sgm/sgmface.h"

#include <cstdint>
#include <cstring>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "sgm/sgmdb.h"

int SgmDbGetNumEdgesFace(int faceId, int* count) {
  void* address = nullptr;
  if (const int st = mDbGetSurfaceReadKeyId(faceId, &address)) return st;
  // The field is copied by bytes from its offset, which needs no alignment or record type. count
  // is written only when the lookup succeeds.
  std::memcpy(count, static_cast<const char*>(address) + DB_SURFACE_CURVES_COUNT, 4);
  return 0;
}

int SgmDbGetFaceEdgeUses(SgmFaceEdgeUses* query) {
  void* address = nullptr;
  if (const int st = mDbGetSurfaceReadKeyId(query->faceId, &address)) return st;
  int32_t stored = 0;
  RecordKey key{0, 0};
  std::memcpy(&stored, static_cast<const char*>(address) + DB_SURFACE_CURVES_COUNT, 4);
  std::memcpy(&key, static_cast<const char*>(address) + DB_SURFACE_CURVES_KEY, sizeof key);
  // The smaller of stored and requested entries is used. query->count is not updated, so callers
  // get the real number from SgmDbGetNumEdgesFace.
  const int n = stored < query->count ? stored : query->count;
  if (n <= 0) return 0;
  const int32_t* items = nullptr;
  // Only the words needed are read; the 64-bit factor keeps 3 * n from overflowing.
  if (const int st = dbRecordRead(key, std::int64_t{3} * n, &items)) return st;
  // Entry 2, for example, is words 6, 7 and 8.
  for (int i = 0; i < n; ++i) {
    query->edgeIds[i] = items[3 * i];
    query->loopIds[i] = items[3 * i + 1];
    query->orientations[i] = items[3 * i + 2];
  }
  return 0;
}

// The header length serves as an index: with a length of 10, blob[10] is the face id.
int SgmBlobGetNumEdgesFace(const int32_t* blob, int* count) {
  return SgmDbGetNumEdgesFace(blob[blob[SGM_BLOB_HEADER_LENGTH]], count);
}
