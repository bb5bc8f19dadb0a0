// Break points of curves lying on surfaces (form 110): the curve's own
// segment ends and every parameter where it passes from one piece of the
// surface's construction to the next, each span between them refined; and
// the same along an edge of a boundary-mapped surface (form 1008), read
// from the boundary record of that edge. Every argument by reference.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Capacity the general break-point routines pass.
constexpr int GEOM_SURFACE_BREAKS_CAPACITY = 401;

// Body of the curve (words from 1): kind (2 a piecewise cubic in the
// surface's parameters, else an iso-parametric line), the body word where
// the carried surface starts, then for kind 2 the segment count m, m + 1
// break values and m segments of 8 reals (u and v cubics in Hermite form);
// otherwise the selector (1: u constant) and the constant value. Each span
// is refined by the curve's subdivision (kind 2) or the surface's iso-line
// breaks within the span control value; the list comes back sorted with
// values within 0.0001 merged. The list (0, 1) when scratch cannot be had
// or the output would pass capacity.
void CURVE_ON_SURFACE_BREAKPOINTS(const int32_t* curve, const float* control, const int* capacity, float* list,
                                  int* count);
// The iso-parametric line (selector, value) on the boundary-mapped surface
// kept in the pool block aux: the edge's boundary record (u = 0: record 1,
// v = 1: 2, u = 1: 3, v = 0: 4, the value compared exactly) gives its break
// values and its crossings with the base's nu u and nv v break values
// (breaks: u values then v values); each span between them is refined on
// the form-1008 surface. (0, 1) for a line on no edge or an overflow.
// work: room for 2000 values.
void SUBSURFACE_EDGE_BREAKPOINTS(const int* selector, const float* value, const float* control, const int* capacity,
                                 const MemWordIndex* aux, const int* nu, const int* nv, const float* breaks,
                                 float* work, int* count, float* list);
