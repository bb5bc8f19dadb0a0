// Start points of an intersection found along iso-parameter lines: a line
// of one surface (one parameter fixed, t the other) touching the other
// surface or a plane, and the point where its signed separation changes
// sign. pointTol of the tracing context is both the distance and the line
// parameter tolerance. Every argument by reference.
#pragma once

#include <cstdint>

// Contact from the line parameter t (in: the contact; out: the parameter of
// the last record): records (u1, v1, u2, v2) the contact and, when it
// persists, where it ends (t = 1 when it runs to the end of the line; not
// when it ends within 0.01 of its start), each with its tangency flag (1
// when the sine of the normals' angle is at most 0.05). which: the surface
// carrying the line (1 or 2); fixedIdx 1 fixes u at `fixed` (t is v), 2
// fixes v. (uOther, vOther): the other surface's parameters, updated by
// every projection. count: records in starts and tangent, appended to.
// capacity is not read.
void SS_ISO_LINE_CONTACT(const int32_t* surface1, const int32_t* surface2, const int* which, const int* fixedIdx,
                         const float* fixed, const int* capacity, float* t, float* uOther, float* vOther, float* starts,
                         int* count, int* tangent);
// The crossing between tLo and tHi (signed separations sLo, sHi of opposite
// signs): Newton steps on the line and the other surface from the regula
// falsi guess, restarted at 1/2, 1/3, 1/4 of the bracket; found 1 with t,
// uOther and vOther at the crossing (the surface points within pointTol).
void SS_ISO_LINE_CROSSING(const int32_t* surface1, const int32_t* surface2, const int* which, const int* fixedIdx,
                          const float* fixed, const float* tLo, const float* tHi, const float* sLo, const float* sHi,
                          float* uOther, float* vOther, float* t, int* found);

// The plane twins (plane a, b, c, d with unit normal): records (u, v),
// tangency when the sine of the angle between the normals is at most 0.02,
// separation |P.n - d|.
void SP_ISO_LINE_CONTACT(const float* plane, const int32_t* surface, const int* fixedIdx, const float* fixed,
                         const int* capacity, float* t, float* starts, int* count, int* tangent);
void SP_ISO_LINE_CROSSING(const float* plane, const int32_t* surface, const int* fixedIdx, const float* fixed,
                          const float* tLo, const float* tHi, const float* sLo, const float* sHi, float* t, int* found);
