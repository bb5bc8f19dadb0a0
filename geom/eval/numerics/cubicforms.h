// Cubic curve records, bicubic patches and tricubic solids in Hermite,
// Bezier, power and sample form: conversions, evaluation, edges, faces and
// iso-parametric pieces, and the chaining of piecewise-cubic segments.
// Single precision, every argument by reference; n records (patches,
// solids) at a time, n <= 0 writing nothing.
//
// Hermite record (p0, p1, t0, t1); power record (a, b, c, d) of a t^3 + b
// t^2 + c t + d; Bezier record (b0 .. b3); sample record: values at 0, 1/3,
// 2/3, 1. A segment is the three Hermite records x, y, z (12 reals).
// Hermite patch: 16 reals by columns, row r over u and column s over v,
// each over (value at 0, value at 1, derivative at 0, derivative at 1);
// power patch A(i, j) multiplies u^(4-i) v^(4-j); Bezier net B(i, j), i
// along u. A Hermite solid: 64 reals, P(r, s, q) at r + 4 s + 16 q.
#pragma once

void HERMITE_TO_BEZIER(const float* hermite, float* bezier, const int* n);
void BEZIER_TO_HERMITE(const float* bezier, float* hermite, const int* n);
void HERMITE_TO_CUBIC_POWER(const float* hermite, float* power, const int* n);
void FOUR_POINTS_TO_HERMITE(const float* samples, float* hermite, const int* n);
void CUBIC_FROM_FOUR_POINTS(const float* samples, float* power, const int* n);
// Power records of the curves of degree at most 2 through the values of
// three coordinates at 0, s and 1 (three per coordinate); status 1 for s
// outside [0, 1], the inversion's status for s = 0 or 1 (nothing written).
void QUADRATIC_FROM_THREE_POINTS(const float* samples, const float* s, float* power, int* status);
// The segment scaled about its mid-point with ratio 1 - s.
void PWC_SEGMENT_SCALE_ABOUT_MID(float* segment, const float* s);
// Orders n segments into one chain from the first, reversing and exchanging
// segments with their ids; *chained the segments chained, *closed 1 when
// the whole chain closes on itself.
void PWC_SEGMENTS_CHAIN(float* segments, const int* n, int* ids, const float* tolerance, int* chained, int* closed);
// The chain again from an end when the first segment lay inside it; *failed
// 1 when the segments still do not form one chain.
void PWC_CURVE_REORDER(float* segments, const int* n, int* ids, const float* tolerance, int* failed, int* closed);

// Bicubic and tricubic forms. The evaluators return the address after the
// last patch (solid).
const float* BICUBIC_HERMITE_EVAL(const float* patches, const float* u, const float* v, const int* n, float* values);
const float* TRICUBIC_HERMITE_EVAL(const float* solids, const float* u, const float* v, const float* w, const int* n,
                                   float* values);
void HERMITE_PATCH_TO_POWER(const float* hermite, float* power, const int* n);
void HERMITE_PATCH_TO_BEZIER(const float* hermite, float* bezier, const int* n);
void BEZIER_PATCH_TO_HERMITE(const float* bezier, float* hermite, const int* n);
// Edge 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0.
void BICUBIC_PATCH_EDGE(const float* patches, const int* edge, const int* n, float* records);
void TRICUBIC_SOLID_EDGE(const float* solids, const int* edge, const int* n, float* records);
// Face f fixes direction (f + 1) / 2 at 0 (odd f) or 1 (even f); n <= 3.
void TRICUBIC_SOLID_FACE(const float* solids, const int* face, const int* n, float* patches);
void BICUBIC_ISO_CURVE_U(const float* patches, const float* u, float* records, const int* n);
void BICUBIC_ISO_CURVE_V(const float* patches, const float* v, float* records, const int* n);
void TRICUBIC_ISO_PATCH_U(const float* solids, const float* u, float* patches, const int* n);
void TRICUBIC_ISO_PATCH_V(const float* solids, const float* v, float* patches, const int* n);
void TRICUBIC_ISO_PATCH_W(const float* solids, const float* w, float* patches, const int* n);
// Three coordinate patches scaled about S(1/2, 1/2) with ratio 1 - s.
const float* BICUBIC_PATCH_SCALE_ABOUT_MID(float* patches, const float* s);
void CUBIC_POWER_TO_FOUR_POINTS(const float* power, float* samples, const int* n);
// n grids of 4 x 4 values at 0, 1/3, 2/3, 1 (u fastest) to Hermite patches.
void BICUBIC_POINTS_TO_HERMITE(const float* grids, float* patches, const int* n);
