// Planar conic arcs in a plane z = const: ellipse (kind 1), hyperbola (2)
// and parabola (3) in their own axes, moved by a centre offset and turned
// in the plane, at a normalised parameter t (0 and 1 the ends).
//
// record (single-precision words, 1-based): kind, z, then for kinds 1 and
// 2: a, b, start and end angle, x0, y0, rotation cosine and sine and, for
// the hyperbola, a branch flag (negative: transverse axis x); for kind 3:
// s0, s1, x2, x1, y2, y1, x0, y0, cosine, sine (x = x0 + x1 s + x2 s^2 over
// s0..s1). out: 12 reals, point and up to three derivatives (x, y, z each);
// the z of every derivative is 0. An order above 3 acts as 3. status 1 for
// an unknown kind, when nothing is written.
#pragma once

void CONIC_EVAL(const float* record, const float* t, const int* order, float* out, int* status);
int ConicEval(const float* record, float t, int order, float* out);
