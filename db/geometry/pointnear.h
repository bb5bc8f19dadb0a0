// Lookup of a stored point within a tolerance of a new point, through the
// coordinate-sum index of the points, so that coincident points are shared.
#pragma once

#include <cstdint>

struct DbPointNearQuery {
  const void* point = nullptr;  // the new point's record (its geometry is read)
  double tolerance = 0.0;
  int* found = nullptr;    // out: 1 when a stored point lies within the tolerance
  void** match = nullptr;  // out: that point's record, or null
};

// Walks the points whose coordinate sum lies within 3 x the tolerance of
// the new point's and compares distances (a point at exactly the tolerance
// matches). Search mode 1 keeps the nearest match; any other mode the first
// in key order. 0, or the status of the database read that failed (found
// and match then hold what was found before it).
int mDbFindPointNear(DbPointNearQuery query);
// The process-wide search mode (0 at start).
void mDbSetPointNearMode(int mode);
int* mDbGetPointNearMode(int* mode);
