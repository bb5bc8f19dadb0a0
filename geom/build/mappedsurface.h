// Boundary-mapped surfaces (form 1008): a base surface seen through a
// Coons patch of its parameter square. Body: the Coons record (its first
// word raised to the body position of the base copy), an alignment word
// when the base needs an 8-byte boundary, then a copy of the whole base
// blob. Every argument by reference; status 0 on success.
#pragma once

#include <cstdint>

// Words a form-1008 blob of this record and base may take.
int GeomMappedSurfaceWords(const int32_t* record, const int32_t* base);

// Refuses (status 1, nothing written) a trimmed base other than a CAD face
// (form 1010); the new surface's orientation word is set to 1 and its
// closure flags exchanged when its normal at the centre opposes the
// base's normal at the mapped point.
void SGM_BUILD_MAPPED_SURFACE(const int* origin, const int32_t* base, const int32_t* record, const int* transformFlag,
                              const float* matrix, int32_t* blob, int* status);
// Any base.
void SGM_BUILD_MAPPED_SURFACE_ANY(const int* origin, const int32_t* base, const int32_t* record,
                                  const int* transformFlag, const float* matrix, int32_t* blob, int* status);
// Any base; the area stored as the cached area.
void SGM_BUILD_MAPPED_SURFACE_AREA(const int* origin, const int32_t* base, const int32_t* record,
                                   const int* transformFlag, const float* matrix, const float* area, int32_t* blob,
                                   int* status);
// As the area entry, without the orientation comparison.
void SGM_BUILD_MAPPED_SURFACE_NO_FLIP(const int* origin, const int32_t* base, const int32_t* record,
                                      const int* transformFlag, const float* matrix, const float* area, int32_t* blob,
                                      int* status);

// A surface covering the part of a base surface inside a closed loop of
// four sides in its parameter square (UvSegment records, side 1 first, the
// segment counts of the four sides in sideCounts): a copy of the base with
// a narrower parameter window when the loop is an axis-parallel rectangle
// (and the base is unoriented and no CAD face), else a boundary-mapped
// surface over the Coons patch of the sides. A new surface whose normal
// vanishes or turns over along an edge is refused (status 1, blob left in
// place) unless the base does the same. nSides must be 4.
void SGM_BUILD_SURFACE_BLOB(const int* nSides, const int32_t* base, const int* sideCounts, const float* segments,
                            const int* origin, const int* transformFlag, const float* matrix, int32_t* blob,
                            int* status);
// The same with a known area stored as the cached area.
void SGM_BUILD_SURFACE_BLOB_AREA(const int* nSides, const int32_t* base, const int* sideCounts, const float* segments,
                                 const int* origin, const int* transformFlag, const float* matrix, const float* area,
                                 int32_t* blob, int* status);
// result 1 when every side is parallel to an axis (its segment boxes span
// at most 0.00001 in u or in v) and the extent lies within [-0.01, 1.01]
// in both directions; the extent out in any case as far as it was taken.
void SGM_LOOP_IS_PARAM_RECTANGLE(const int32_t* base, const int* sideCounts, const float* segments, float* umin,
                                 float* umax, float* vmin, float* vmax, int* result);
// status 1 when the unit normal along one of the surface's edges vanishes
// (|N| <= 1e-10) or turns by acos(threshold) or more between neighbouring
// samples (51 per edge); a trimmed surface is sampled along the edges of
// its outer loop through the nearest-point search, or where an edge cannot
// be extracted or projected along the loop's segments on the base; status 2
// when an edge's segments lie beyond the loop's (that edge is not checked).
void SGM_SURFACE_EDGE_NORMAL_CHECK(const int32_t* blob, const float* threshold, int* status);
// The same, with the (u, v) of the sample at which the turn test failed
// (0, 0 otherwise).
void SGM_SURFACE_EDGE_NORMAL_CHECK_UV(const int32_t* blob, const float* threshold, float* u, float* v, int* status);
