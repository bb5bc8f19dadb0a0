// Side of the seam a trimming loop belongs to.
#include "geom/build/uvloopside.h"

#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/uvseamloops.h"
#include "geom/math/uvchain.h"

// Leaves records and box untouched when the projection fails, the point already lies within the
// box in the closed directions, or the pieces hold no records.
void UV_LOOP_SIDE_BY_POINT(const int* G, const int32_t* surface, const float* point, const MemWordIndex* prepared,
                           const int* closedU, const int* closedV, float* box, const int* group, const int* pieceCount,
                           const int* lastLoop, const int* loopSizes, float* records) {
  float u = -1.0f, v = -1.0f, near[12];
  if (GeomBuildSurfaceNearestPoint(point, surface, *prepared, &u, &v, near) != 0) return;
  const bool outU = *closedU == 1 && (u < box[0] || u > box[1]);
  const bool outV = *closedV == 1 && (v < box[2] || v > box[3]);
  if (!outU && !outV) return;
  // The piece end nearest to (u, v).
  float best = 100000.0f, cu = 0.0f, cv = 0.0f;
  long at = 0;
  // Piece counts of one group lie G apart, while the records are contiguous, so the running offset
  // gives each piece's first record.
  for (int i = 1; i <= *pieceCount; ++i) {
    const int m = loopSizes[(i - 1) * *G + *group - 1];
    if (m <= 0) continue;
    const float* s = records + UV_SEGMENT_WORDS * at;
    const float* e = records + UV_SEGMENT_WORDS * (at + m - 1);
    at += m;
    const float ends[2][2] = {{s[0], s[4]}, {e[1], e[5]}};
    for (const auto& p : ends) {
      const float d = (p[0] - u) * (p[0] - u) + (p[1] - v) * (p[1] - v);
      if (d < best) best = d, cu = p[0], cv = p[1];
    }
  }
  if (at == 0) return;
  if (*closedU == 1)
    cu = 1.0f - cu;
  else
    cv = 1.0f - cv;
  // With u closed, equal v, the point at u = 0.95 and the nearest end at 0.1, best is 0.7225; the
  // mirrored end at 0.9 gives 0.0025, so the loop is mirrored. A tie also mirrors.
  const float mirrored = (cu - u) * (cu - u) + (cv - v) * (cv - v);
  if (mirrored > best) return;
  const int one = 1;
  UV_LOOP_MIRROR(G, &one, lastLoop, loopSizes, closedU, closedV, records);
  const int n = static_cast<int>(at);
  UV_SEGMENTS_BOX(&n, records, box);
}
