/*
 * A line is tested against sampled surface cells, with whole blocks skipped when it misses their
 * box. Each cell is tried by crossing its tangent plane, and a cell seen nearly edge-on gets a
 * second test by its distance from the line. Hits go into a short list sorted by line parameter,
 * and the nearest plane crossing is remembered as a fallback in case the list stays empty.
 */
#include "geom/math/gridhits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCellsPerBlock = 25;

// The line counts in both directions, since the sign of t is not tested. Axes with almost no
// direction component are skipped because the division would blow up.
bool lineMeetsBox(const float* P, const float* d, const float* box) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(std::fabs(d[axis]) > 1e-8f)) continue;
    for (int side = 0; side < 2; ++side) {
      const float t = (box[3 * side + axis] - P[axis]) / d[axis];
      bool inside = true;
      for (int other = 0; other < 3 && inside; ++other) {
        if (other == axis) continue;
        const float x = P[other] + t * d[other];
        inside = x >= box[other] && x <= box[3 + other];
      }
      if (inside) return true;
    }
  }
  return false;
}

// Keeps the k smallest keys, ascending; a new key goes in front of the
// first kept key that is not smaller.
void insertHit(int k, int record, float key, int* records, float* keys) {
  for (int i = 0; i < k - 1; ++i) {
    if (keys[i] < key) continue;
    // Moving entries from the back keeps each one from being overwritten before it is copied; the
    // last drops out.
    for (int j = k - 1; j > i; --j) records[j] = records[j - 1], keys[j] = keys[j - 1];
    records[i] = record, keys[i] = key;
    return;
  }
}

float distance3(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void SURFACE_GRID_LINE_HITS(const float* P, const float* d, const int* records, const float* cells, const float* boxes,
                            const int* kp, int* hitRecords, float* hitKeys, const int* allBlocks) {
  const int k = *kp;
  // Record 0 marks an empty slot, and its huge key lets ordinary hits go in front of it.
  for (int i = 0; i < k; ++i) hitRecords[i] = 0, hitKeys[i] = 4e11f;
  int nearest = 0;
  float nearestDistance = 4e11f;
  // Integer division counts whole blocks only: 60 records give 2 blocks.
  const int blocks = *records / kCellsPerBlock;
  for (int b = 0; b < blocks; ++b) {
    if (*allBlocks != 1 && !lineMeetsBox(P, d, boxes + 6 * b)) continue;
    for (int c = 0; c < kCellsPerBlock; ++c) {
      const int record = b * kCellsPerBlock + c + 1;
      const float* Q = cells + 7 * (record - 1);
      const float* n = Q + 3;
      const float h = Q[6];
      const float cosine = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
      bool side = std::fabs(cosine) <= 1e-20f;
      if (!side) {
        const float t = ((Q[0] - P[0]) * n[0] + (Q[1] - P[1]) * n[1] + (Q[2] - P[2]) * n[2]) / cosine;
        // The margin also accepts crossings slightly behind the origin.
        if (t > -0.4f) {
          const float X[3] = {P[0] + t * d[0], P[1] + t * d[1], P[2] + t * d[2]};
          const float e = distance3(Q, X);
          if (e < nearestDistance) nearestDistance = e, nearest = record;
          if (e < h) {
            insertHit(k, record, t, hitRecords, hitKeys);
            // Leaving here keeps a cell from being entered a second time by the edge-on test.
            continue;
          }
        }
        side = std::fabs(cosine) <= 0.1f;
      }
      if (!side) continue;
      // This is the parameter of the point on the line closest to Q, provided d has unit length.
      const float t = (Q[0] - P[0]) * d[0] + (Q[1] - P[1]) * d[1] + (Q[2] - P[2]) * d[2];
      const float X[3] = {P[0] + t * d[0], P[1] + t * d[1], P[2] + t * d[2]};
      if (t > 0 && distance3(X, Q) < 0.1f * h) insertHit(k, record, t, hitRecords, hitKeys);
    }
  }
  if (k > 0 && hitRecords[0] == 0) hitRecords[k - 1] = nearest;
}

void RAY_SAMPLE_CANDIDATES(const float* origin, const float* direction, const int* records, const float* cells,
                           const float* boxes, const int* wanted, int* candidates, const int* allBlocks) {
  // The local key array holds 20 entries, so larger requests are cut to 20; a negative one becomes
  // 0 and writes nothing.
  const int k = std::clamp(*wanted, 0, 20);
  float keys[20];
  SURFACE_GRID_LINE_HITS(origin, direction, records, cells, boxes, &k, candidates, keys, allBlocks);
}
