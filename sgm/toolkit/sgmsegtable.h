// Tables of cubic segments in a surface's parameter plane (12 reals each:
// u and v as Hermite cubics, then a third block that receives the segment's
// box u min, u max, v min, v max) brought into the unit square of a range
// and given their boxes. Every argument by reference; box: the union of the
// segments' boxes, (1e9, -1e9, 1e9, -1e9) for none.
#pragma once

// Hermite segments of the range (ua, ub, va, vb) mapped onto its unit square
// (values and tangents divided by the widths), then scanned.
void SEGMENT_TABLE_NORMALISE(const float* range, const int* n, float* table, float* box);
// Power-form segments (the first argument is not read; params: n + 1 break
// values) turned into Hermite segments in the unit square of the range,
// clamped to it, then scanned.
void SEGMENT_TABLE_FROM_POWER(const void* unused, const float* range, const float* params, const int* n, float* table,
                              float* box);
