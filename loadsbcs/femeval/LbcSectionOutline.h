// Outline polygons of the cross-shaped and tube beam sections, handed to the
// beam-section library's polygon section-property routine, which answers 30
// section values.
#pragma once

// The polygon section-property routine: loop count, points per loop, the
// points ((x, y) pairs, loop after loop, each loop closed on its first
// point), a zeroed block of four words and the 30 values out; its status.
typedef int (*LbcSectionPolygonRoutine)(int loops, const int* loopCounts, const float* points, int* zeroBlock,
                                        float* values);
// Installs the polygon routine (null restores the one linked in the
// translator, which answers 0 and writes nothing); returns the previous one.
LbcSectionPolygonRoutine LbcSetSectionPolygonRoutine(LbcSectionPolygonRoutine routine);

// Cross: a D2 x D3 rectangle crossed at half height by a bar of thickness D4
// reaching D1/2 beyond each side (one loop of 13 points).
int LBC_SECTION_CROSS_PROPS(const float* d1, const float* d2, const float* d3, const float* d4, float* values);
// Tube: loops of 300 points on the outer and the inner radius. 1 when the
// output is missing.
int LBC_SECTION_TUBE_PROPS(const float* outerRadius, const float* innerRadius, float* values);
// Double-precision forms: inputs clamped to single precision (magnitudes
// below 2^-126 become 0, beyond the largest single the largest with the
// input's sign); the 30 values are copied out when the status is 0.
int LBC_SECTION_CROSS_PROPS_DBL(const double* d1, const double* d2, const double* d3, const double* d4, double* values);
int LBC_SECTION_TUBE_PROPS_DBL(const double* outerRadius, const double* innerRadius, double* values);
