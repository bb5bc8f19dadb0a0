/*
 * Lays out a trimmed-surface blob word by word, then sets its closure flags and turns its loops to
 * the required sense. Both build entries bring their box to single precision and share one
 * builder, which ends by running the orientation step on the blob it has just filled. That step
 * finds the loops and edge lists again from the counts and the base position stored in the blob.
 * The blob must already have the room that the size function counts.
 */
#include "geom/build/trimsurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/surfclosure.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"

namespace {

constexpr int kTrimBody = GEOM_SURFACE_BODY - 1;

// The index w is the 0-based write position throughout. The records of all loops are read as one
// run in loop order, so segments must hold the sum of m records. A null area leaves the area word
// as the header setup made it.
void trimBuild(const int32_t* base, int n, const int* m, const int* c, const int* E, float* segments, const float* box,
               int origin, int transformFlag, const float* matrix, const double* area, int* flags, int32_t* blob) {
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1002, origin, transformFlag, matrix, blob);
  if (area) GeomBlobSetReal(blob, GEOM_SURFACE_AREA, static_cast<float>(*area));
  blob[kTrimBody] = n;
  GeomBlobSetReals(blob, kTrimBody + 2, box, 4);
  int w = kTrimBody + 6;
  float* seg = segments;
  for (int k = 0; k < n; ++k) {
    blob[w++] = m[k];
    for (int s = 0; s < m[k]; ++s, seg += UV_SEGMENT_WORDS) {
      // Widen the box to hold the end points (an undefined value leaves it).
      auto lower = [](float& b, float x) {
        if (x < b) b = x;
      };
      auto upper = [](float& b, float x) {
        if (x > b) b = x;
      };
      lower(seg[8], seg[0]), lower(seg[8], seg[1]);
      upper(seg[9], seg[0]), upper(seg[9], seg[1]);
      lower(seg[10], seg[4]), lower(seg[10], seg[5]);
      upper(seg[11], seg[4]), upper(seg[11], seg[5]);
      GeomBlobSetReals(blob, w, seg, UV_SEGMENT_WORDS);
      w += UV_SEGMENT_WORDS;
    }
  }
  // The test looks at the actual address of blob + w, so the same input can give a blob one word
  // longer at another address. Readers must therefore reach the base copy through the stored
  // position, not by adding up the loops.
  if (SGM_BLOB_FORM_IN_SET(base) == 1 && MEM_IS_DOUBLE_ALIGNED(blob + w) == 0) GeomBlobSetReal(blob, w++, 0.0f);
  // The position is 1-based within the body: one loop of 4 records ends at offset 6 + 1 + 48 = 55,
  // so without padding 56 is stored.
  blob[kTrimBody + 1] = w - kTrimBody + 1;
  const int baseWords = base[GEOM_BLOB_LENGTH];
  std::copy(base, base + baseWords, blob + w);
  w += baseWords;
  for (int k = 0; k < n; ++k) {
    blob[w++] = c[k];
    for (int j = 0; j < c[k]; ++j) blob[w++] = E[k + j * n];
  }
  blob[GEOM_BLOB_LENGTH] = w;
  int cu = 0, cv = 0;
  SGM_SURFACE_IS_CLOSED_UV(blob, &cu, &cv);
  blob[GEOM_SURFACE_CLOSED_U] = cu;
  blob[GEOM_SURFACE_CLOSED_V] = cv;
  int status = 0;
  // Only the blob's records are reversed here; the caller's segments keep their order, and flags
  // tells which loops now differ.
  SGM_TRIM_LOOPS_ORIENT(blob, flags, &status);
}

}  // namespace

void SGM_BUILD_TRIMMED_SURFACE(const int32_t* base, const int* n, const int* segmentCounts, const int* edgeCounts,
                               const int* edgeSegments, float* segments, const float* umin, const float* umax,
                               const float* vmin, const float* vmax, const int* origin, const int* transformFlag,
                               const float* matrix, int* flags, int32_t* blob) {
  const float box[4] = {*umin, *umax, *vmin, *vmax};
  trimBuild(base, *n, segmentCounts, edgeCounts, edgeSegments, segments, box, *origin, *transformFlag, matrix, nullptr,
            flags, blob);
}

void SGM_BUILD_TRIMMED_SURFACE_DBL(const int32_t* base, const int* n, const int* segmentCounts, const int* edgeCounts,
                                   const int* edgeSegments, float* segments, const double* umin, const double* umax,
                                   const double* vmin, const double* vmax, const int* origin, const int* transformFlag,
                                   const float* matrix, const double* area, int* flags, int32_t* blob) {
  const float box[4] = {static_cast<float>(*umin), static_cast<float>(*umax), static_cast<float>(*vmin),
                        static_cast<float>(*vmax)};
  trimBuild(base, *n, segmentCounts, edgeCounts, edgeSegments, segments, box, *origin, *transformFlag, matrix, area,
            flags, blob);
}

void SGM_TRIMMED_SURFACE_SIZE(const int32_t* base, const int* n, const int* segmentCounts, const int* edgeCounts,
                              const int* edgeSegments, int* size) {
  (void)edgeSegments;
  // When the base's body starts where this one does, its 1-based start equals the header words
  // plus one, which pays for the alignment word. A loop of 4 segments and 4 edges then adds 48 + 4
  // + 2 = 54, the 2 being its two count words.
  int s = base[GEOM_BLOB_BODY_START] + 6 + base[GEOM_BLOB_LENGTH];
  for (int k = 0; k < *n; ++k) s += 12 * segmentCounts[k] + edgeCounts[k] + 2;
  *size = s;
}

void SGM_TRIM_LOOPS_ORIENT(int32_t* blob, int* flags, int* status) {
  if (SgmBlobIsTrimmed(blob) == 0) {
    *status = 1;
    return;
  }
  const int n = blob[kTrimBody], D = blob[kTrimBody + 1];
  const int32_t* copy = blob + kTrimBody + D - 1;
  int32_t* edges = blob + kTrimBody + D - 1 + copy[GEOM_BLOB_LENGTH];
  int w = kTrimBody + 6;
  for (int k = 0; k < n; ++k) {
    const int m = blob[w];
    flags[k] = 0;
    std::vector<float> records(static_cast<size_t>(UV_SEGMENT_WORDS) * static_cast<size_t>(std::max(m, 0)));
    GeomBlobGetReals(blob, w + 1, records.data(), UV_SEGMENT_WORDS * m);
    const int cw = TRIM_LOOP_IS_CLOCKWISE(&m, records.data());
    if ((k == 0 && cw == 1) || (k > 0 && cw == 0)) {
      flags[k] = 1;
      int st = 0;
      UV_CHAIN_REVERSE(&m, records.data(), &st);
      GeomBlobSetReals(blob, w + 1, records.data(), UV_SEGMENT_WORDS * m);
      // The edge counts must follow the records: edges of 1 and 3 segments become 3 and 1, so each
      // count still covers its own run.
      std::reverse(edges + 1, edges + 1 + edges[0]);
    }
    w += 1 + UV_SEGMENT_WORDS * m;
    edges += edges[0] + 1;
  }
}
