/*
 * Finds a stored point that coincides with a new one without comparing it with the whole table.
 * The walk enters an index ordered by x + y + z at the lower edge of a window around the new
 * point's sum and leaves past the upper edge, with squared distances deciding the match. A
 * process-wide mode, set before the search, selects the first or the nearest match.
 */
#include "db/geometry/pointnear.h"

#include <cstring>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"

namespace {

int pointNearMode = 0;

// Coordinates of a point record from its geometry block.
int pointXyz(const void* record, float* xyz) {
  RecordKey key;
  // The point record holds only the key of its geometry block; the coordinates need this second
  // read.
  std::memcpy(&key, static_cast<const char*>(record) + DB_POINT_GEOM_KEY, sizeof key);
  const char* block = nullptr;
  if (int st = dbRecordRead(key, DB_POINT_XYZ_OFFSET + 3 * sizeof(float), &block)) return st;
  std::memcpy(xyz, block + DB_POINT_XYZ_OFFSET, 3 * sizeof(float));
  return 0;
}

}  // namespace

void mDbSetPointNearMode(int mode) { pointNearMode = mode; }

int* mDbGetPointNearMode(int* mode) {
  *mode = pointNearMode;
  return mode;
}

int mDbFindPointNear(DbPointNearQuery q) {
  *q.match = nullptr;
  *q.found = 0;
  float p[3];
  if (int st = pointXyz(q.point, p)) return st;
  const float key = p[0] + p[1] + p[2];
  // A point within the tolerance differs by at most that much on each axis, so its sum differs by
  // at most three times as much: tolerance 0.01 and sum 6 give a walk from 5.97 to 6.03.
  const float window = static_cast<float>(3.0 * q.tolerance);
  const float r2 = static_cast<float>(q.tolerance) * static_cast<float>(q.tolerance);
  bool any = false;
  float best = 0.0f;
  void* address = nullptr;
  int st = mDbGetPointReadKeyFirst(key - window, &address);
  while (st == 0) {
    float x[3];
    if (int rs = pointXyz(address, x)) {
      // Found tells of the match met before the failed read.
      if (any) *q.found = 1;
      return rs;
    }
    if (x[0] + x[1] + x[2] > key + window) break;
    const float d2 = (x[0] - p[0]) * (x[0] - p[0]) + (x[1] - p[1]) * (x[1] - p[1]) + (x[2] - p[2]) * (x[2] - p[2]);
    if (d2 <= r2) {
      if (pointNearMode != 1) {
        *q.match = address;
        any = true;
        break;
      }
      if (!any || d2 < best) *q.match = address, best = d2;
      any = true;
    }
    st = mDbGetPointReadKeyNext(&address);
  }
  if (any) *q.found = 1;
  // Running off the end of the index is a normal end of the walk.
  return st == DB_STS_POINT_NOT_FOUND ? 0 : st;
}
