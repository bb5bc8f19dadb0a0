/*
 * Brings segment records into the unit square of a parameter range, in place, and leaves the boxes
 * to SEGMENT_TABLE_SCAN. One entry rescales Hermite records; the other evaluates power-form
 * records at both ends and rebuilds them from values and tangents. Both divide by the range
 * widths, which must not be zero.
 */
#include "sgm/toolkit/sgmsegtable.h"

#include <algorithm>

#include "geom/eval/geocubicseg.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvchain.h"

void SEGMENT_TABLE_NORMALISE(const float* range, const int* n, float* table, float* box) {
  const float du = range[1] - range[0], dv = range[3] - range[2];
  for (int i = 0; i < *n; ++i) {
    float* s = table + 12 * i;
    // For a range of 2 to 6 in u, the value 3 becomes 0.25 and the tangent 2 becomes 0.5; tangents
    // take no offset.
    s[0] = (s[0] - range[0]) / du, s[1] = (s[1] - range[0]) / du;
    s[2] /= du, s[3] /= du;
    s[4] = (s[4] - range[2]) / dv, s[5] = (s[5] - range[2]) / dv;
    s[6] /= dv, s[7] /= dv;
    std::fill(s + 8, s + 12, 0.0f);
  }
  SEGMENT_TABLE_SCAN(n, table, box);
}

void SEGMENT_TABLE_FROM_POWER(const void*, const float* range, const float* params, const int* n, float* table,
                              float* box) {
  const float du = range[1] - range[0], dv = range[3] - range[2];
  for (int i = 0; i < *n; ++i) {
    float* s = table + 12 * i;
    float ends[2][6];
    // Each power segment has its own parameter, starting at 0 at its first break.
    const float local[2] = {0.0f, params[i + 1] - params[i]};
    const int one = 1;
    for (int k = 0; k < 2; ++k) {
      float out[6];
      POWER_SEGMENT_EVAL(s, &local[k], &one, out);
      ends[k][0] = std::clamp((out[0] - range[0]) / du, 0.0f, 1.0f);
      ends[k][1] = std::clamp((out[1] - range[2]) / dv, 0.0f, 1.0f);
      ends[k][2] = 0.0f;
      ends[k][3] = out[3] / du, ends[k][4] = out[4] / dv, ends[k][5] = 0.0f;
    }
    float record[12];
    // The new record is built aside because s still holds the power form that the evaluations
    // read.
    AXIS_RECORD_BUILD(ends[0], ends[0] + 3, ends[1], ends[1] + 3, record);
    std::copy(record, record + 12, s);
  }
  SEGMENT_TABLE_SCAN(n, table, box);
}
