// Foot points of a space point on analytic surfaces in closed form.
#pragma once

#include <cstdint>

// The (u, v) of the nearest point of the whole surface to point, for a
// plane, circular cylinder, sphere or ring torus (major radius above the
// minor one) held in the blob itself, with the blob's placement, stored
// ranges and orientation code applied. False for any other form, for a
// point without a unique foot (on an axis, at a centre or on a torus's
// core circle), and when the foot lies outside the parameter square:
// then the nearest point of the bounded surface need not be that of the
// whole surface.
bool SgmAnalyticFootPoint(const int32_t* blob, const double* point, double* u, double* v);

// The (u, v) of the nearest point of the bounded surface (its parameter
// square) to point, for a plane or circular cylinder held in the blob
// itself with a placement that keeps distances: the squared distance
// parts into a term of each parameter, so each is chosen alone. False for
// any other form or placement.
bool SgmAnalyticBoundedFootPoint(const int32_t* blob, const double* point, double* u, double* v);
