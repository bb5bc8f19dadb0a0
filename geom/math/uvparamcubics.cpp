/*
 * Rescales cubic segments from a surface's parameter ranges to its unit square, then has the
 * segment table scan deal with the boxes.
 */
#include "geom/math/uvparamcubics.h"

#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"

void UV_SEGMENTS_FROM_PARAM_CUBICS(const int* np, float* breaks, const float* segments, const int32_t* surface,
                                   float* records, float* box, int* status) {
  const int n = *np;
  float range[4];
  GeomBlobGetReals(surface, GEOM_BLOB_RANGE, range, 4);
  const float du = range[1] - range[0], dv = range[3] - range[2];
  if (n < 1 || du == 0.0f || dv == 0.0f) {
    *status = 1;
    return;
  }
  *status = 0;
  for (int k = 0; k < n; ++k) {
    float h = breaks[k + 1] - breaks[k];
    if (h < 0) {
      // The segment before has already used the old value, so the order of the loop matters:
      // breaks 0.9, 0.2 become -0.1, 0.2 and h is 0.3.
      breaks[k] -= 1.0f;
      h = breaks[k + 1] - breaks[k];
    }
    const float* in = segments + 8 * k;
    float* out = records + UV_SEGMENT_WORDS * k;
    const float start[2] = {range[0], range[2]}, span[2] = {du, dv};
    for (int c = 0; c < 2; ++c) {
      out[4 * c] = (in[4 * c] - start[c]) / span[c];
      out[4 * c + 1] = (in[4 * c + 1] - start[c]) / span[c];
      // h turns a tangent per parameter unit into one per segment: tangent 8, h 0.5 and span 4
      // give 1.
      out[4 * c + 2] = h * in[4 * c + 2] / span[c];
      out[4 * c + 3] = h * in[4 * c + 3] / span[c];
    }
    for (int w = 8; w < 12; ++w) out[w] = 0.0f;
  }
  SEGMENT_TABLE_SCAN(np, records, box);
}
