// Prepared surfaces and the parameter box a curve covers on a surface.
//
// A prepared surface is the block of derived data that the nearest-point
// searches take (SurfSearchHooks::prepareSurface); its first three words
// are the singular-side header: D (0 none, 1 a side of constant u, 2 of
// constant v), E0 (the singular side lies at parameter 0), E1 (at 1).
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// ---- one-entry cache of a prepared surface ---------------------------------
// Releases the cached block, then prepares the blob (mode 0: the plain
// build, else the build with that mode). A failed build releases what it
// made and leaves the cache empty; a build with an index above 0 becomes
// the entry. The build's status (1 without a build service).
int SgmSurfaceCacheBuild(const int32_t* blob, int mode);
int SgmSurfaceCacheBuildDefault(const int32_t* blob);
// The cached index when blob is the very blob (same address) of the entry;
// else 0. The block stays the cache's.
MemWordIndex SgmSurfaceCacheLookup(const int32_t* blob);
// Releases the cached block and empties the cache.
void SgmSurfaceCacheClear();

// The singular-side header of the prepared block at index: first = D,
// rest[0] = E0, rest[1] = E1 (all 0 for index 0: no block). By reference,
// and by value in the shim.
void POOL_GET_TRIPLE(const MemWordIndex* index, int* first, int* rest);
void POOL_GET_TRIPLE_SHIM(MemWordIndex index, int* first, int* rest);

// Capacity of the point buffer of SURFACE_UV_BOX_OF_CURVE, in records of
// three reals.
constexpr int SURF_UV_BOX_MAX_POINTS = 400;

// The box (umin, vmin, umax, vmax) of the surface's parameters that the
// curve covers: the curve is sampled (step 10 x the geometry tolerance,
// refined up to three times while fewer than 21 points come), each sample
// projected onto the surface from the previous one's parameters, with the
// singular side, the closed directions and the seam looked after; the box
// of the parameters found is widened by a quarter of its extent on each
// side within the unit square, or is the whole square when the first and
// last sample lie across a closed direction. points (400 records of three
// reals) gets (u, v, 0) of each sample. The surface's extrapolation flag
// (word 24) may be switched off during a projection and is restored.
// Without samples or a projection service the box is the whole square.
void SURFACE_UV_BOX_OF_CURVE(int32_t* surface, const MemWordIndex* index, const int32_t* curve, float* points,
                             float* box);
