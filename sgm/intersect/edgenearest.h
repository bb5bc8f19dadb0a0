// The parameter point of a numbered surface edge nearest to a point in
// space. The edges of an untrimmed surface are the sides of its parameter
// square (1 v = 0, 2 u = 1, 3 v = 1, 4 u = 0); those of a trimmed surface
// (form 1002) or a composite trimmed surface (form 1030, the loops of its
// member 0, its edge curves lying on the composite) its trimming edges,
// numbered through all loops. Every argument by reference.
#pragma once

#include <cstdint>

// (u, v) of the point of edge `edge` nearest to point, and with order
// non-zero the surface evaluated there (21 doubles, as SrfevlDbl) into out,
// with order 0 the nearest point (3 doubles). A solid-modeller face (form
// 1010) goes to the modeller tools' projection with t and order. status 0;
// 1 for an edge number that does not exist, a trimmed surface whose edge
// cannot be extracted, a degenerate loop box, a failed evaluation, or a
// modeller face without the modeller tools. A set orientation word (1)
// gives (u, v) exchanged, and the evaluation is of the surface as it
// stands, at the (u, v) given back.
void SURFACE_EDGE_NEAREST_UV(const int32_t* blob, const double* point, const int* edge, const double* t,
                             const int* order, double* u, double* v, double* out, int* status);
