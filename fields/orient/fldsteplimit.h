// Step limiter in the parameter space of a (possibly trimmed) surface.
// By-reference convention: every argument by address.
#pragma once

#include <cstdint>

// Step factor that reaches the edge of the parameter square when a step is
// not limited.
constexpr float FLD_STEP_FACTOR_FREE = 10000.0f;

// A 3-D step (three reals) from (*u, *v) on surface blob `surface`, carried
// into the surface's parameters (du, dv) through the tangents at (*u, *v),
// is limited by the edges of the unit parameter square and by *limit:
// *factor is the smaller of the factors that reach u or v = 0 or 1 (10000
// for a zero component), at least 0, and at most *limit; *boundary is 1 when
// an edge limits the step, 0 when *limit does. On a trimmed surface the
// segment from (u, v) to (u, v) + factor (du, dv) is cut at its nearest
// crossing with any trimming loop edge (crossings at the start excluded):
// the factor shrinks to the crossing and *boundary is 1. uv receives the new
// parameters, (u, v) + factor (du, dv).
// Returns 0, or 1 (factor 0, uv the start, boundary 0) when the surface
// cannot be evaluated at (u, v) or a tangent, or their cross product, has
// zero length.
int FLD_SURFACE_STEP_LIMIT(const int32_t* surface, const float* u, const float* v, const float* step,
                           const float* limit, float* factor, float* uv, int* boundary);
