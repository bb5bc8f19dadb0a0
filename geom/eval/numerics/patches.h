// Hermite bicubic patches built from curves and corners, the orientation
// test of two curves and the closest approach of points, lines and
// segments. Single precision, every argument by reference; curves are
// single Hermite segments (12 reals), patches three coordinate patches (48
// reals, by columns).
#pragma once

// A the edge v = 0, B the edge v = 1, straight in v; with the orient flag B
// is first reversed when the straight pairing would twist the patch.
void RULED_PATCH_FROM_TWO_CURVES(const float* a, float* b, const int* orient, float* patch);
// P00 = C1, P01 = C2, P11 = C3, P10 = C4.
void BILINEAR_PATCH_FROM_CORNERS(const float* corners, float* patch);
// The curves as iso-curves u = 0, s and 1; status of the quadratic fit.
void BICUBIC_PATCH_THROUGH_THREE_CURVES(float* c1, float* c2, float* c3, const int* orient, const float* s,
                                        float* patch, int* status);
// Four consecutive curves as iso-curves u = 0, 1/3, 2/3, 1.
void BICUBIC_PATCH_THROUGH_FOUR_CURVES(float* curves, const int* orient, float* patch);
// Reverses B in place (*reversed 1) when joining the ends start to start
// gives crossing rulings.
void CURVE_PAIR_ORIENT(const float* a, float* b, const float* tolerance, int* reversed);
void SEGMENT_SEGMENT_CLOSEST(const float* q1, const float* q2, const float* q3, const float* q4, const float* tolerance,
                             int* parallel, float* s, float* t, float* distance);
void LINE_LINE_CLOSEST(const float* q1, const float* q2, const float* q3, const float* q4, const float* tolerance,
                       int* parallel, float* s, float* t, float* distance);
void SEGMENT_SEGMENT_ENDS(const float* q1, const float* q2, const float* q3, const float* q4, const float* tolerance,
                          float* s, float* t, float* distance);
void POINT_LINE_CLOSEST(const float* q1, const float* q2, const float* x, const float* tolerance, float* s,
                        float* distance, int* degenerate);
// Transposes each of n 4 x 4 coordinate patches in place (u and v exchanged).
void PWC_TRANSFORM_SEGMENTS(float* patches, const int* n);
