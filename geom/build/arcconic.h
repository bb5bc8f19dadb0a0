// Planar arcs (form 104) and conic arcs (form 107) in a local frame that
// the blob's placement maps into space. Every argument by reference.
#pragma once

#include <cstdint>

constexpr int GEOM_ARC_WORDS = 27;

// Circular arc about the centre from the start point (which gives the
// radius) to the angle of the end point, counter-clockwise; coinciding
// angles give the full circle.
void SGM_BUILD_ARC_BLOB(const float* z, const float* centre, const float* startPoint, const float* endPoint,
                        const int* transformFlag, const float* matrix, const int* origin, int32_t* blob);
// Brings the conic a x^2 + b xy + c y^2 + d x + e y + f = 0 (record: the six
// coefficients, z, start point, end point) to canonical position: type 1
// ellipse, 2 hyperbola, 3 parabola (0 with status 1 when degenerate or
// without real points); the canonical record, the centre or vertex (x0, y0)
// and the rotation theta. A discriminant within 1e-6 of the squared
// coefficients counts as zero (a parabola). The six coefficients are divided
// by |f| in the caller's record when |f| > 1e-6.
void CONIC_CANONICAL_FORM(float* record, int* type, float* canonical, float* x0, float* y0, float* theta, int* status);
// Conic arc of form 107 from the record; status 1 (word 1 left 0) when the
// conic cannot be built.
void SGM_BUILD_CONIC_BLOB(float* record, const int* transformFlag, const float* matrix, const int* origin,
                          int32_t* blob, int* status);
