// The point where two surfaces, or a surface and a plane, touch: refined by
// Newton's method from a nearby guess so that the surface points coincide
// (the surface point lies on the plane) and the normals are parallel.
#pragma once

#include <cstdint>

// At most 10 rounds; each parameter clamped to [0, 1]. The parameters are
// always written back: where the iteration converged, where the Jacobian
// became singular (tolerance 1e-6), or after the last round.
void SS_TANGENT_CONTACT_POINT(const int32_t* surface1, const int32_t* surface2, float* u1, float* v1, float* u2,
                              float* v2);
void SP_TANGENT_CONTACT_POINT(const float* plane, const int32_t* surface, float* u, float* v);
