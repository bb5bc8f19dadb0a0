// The surface minimum-distance kernel's entries with a three-real result
// (the nearest point only) and with a size tolerance of the caller's; the
// twelve-real entries E3, E4, E9 and E10 are declared with the surface
// services. Start: from the sample grid at word index grid (E1, E5, E6) or
// searched (E2, E7, E8) when (u, v) is no usable start. Tolerances: scaled
// with the point and the surface size (E1, E2), the size tolerance given
// (E5, E7), or the geometry tolerance (E6, E8).
#pragma once

#include <cstddef>
#include <cstdint>

#include "utilities/memory/membase.h"

void MDPTSF_KERNEL_E1(const double* point, const int32_t* blob, const MemWordIndex* grid, double* u, double* v,
                      double* result);
void MDPTSF_KERNEL_E2(const double* point, const int32_t* blob, double* u, double* v, double* result);
void MDPTSF_KERNEL_E5(const double* point, const int32_t* blob, const MemWordIndex* grid, double* u, double* v,
                      const double* sizeTol, double* result);
void MDPTSF_KERNEL_E6(const double* point, const int32_t* blob, const MemWordIndex* grid, double* u, double* v,
                      double* result);
void MDPTSF_KERNEL_E7(const double* point, const int32_t* blob, double* u, double* v, const double* sizeTol,
                      double* result);
void MDPTSF_KERNEL_E8(const double* point, const int32_t* blob, double* u, double* v, double* result);

// Room and work of the kernel's proven search over the knot-span patches of
// B-spline surfaces (and trimmed surfaces over one): the doubles of patch
// nets kept with a surface (past them a span's net is built when a query
// reaches it), the doubles of nets one query's search may hold, and the
// splits one query may make (basePops, and popsPerSpan more a span). A
// search whose pool is full goes on depth first in a stack of fixed size; one
// whose splits run out settles each region it left within a few splits of
// its own, then by descents. The setter returns the limits it replaces and
// drops the patches kept under them.
struct SgmSurfacePatchLimits {
  size_t maxDoubles = size_t{1} << 22;
  size_t poolDoubles = size_t{1} << 22;
  long long basePops = 20000;
  long long popsPerSpan = 16;
};
SgmSurfacePatchLimits SgmSetSurfacePatchLimits(const SgmSurfacePatchLimits& limits);
