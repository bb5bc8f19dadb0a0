// Six-face solids (form 2006): six face surfaces given with the ids of
// their four corners (positions 1 to 4 at the face's parameter corners
// (0, 0), (0, 1), (1, 1), (1, 0)) are recognised as a hexahedron, a wedge
// or a pyramid and laid down, each face reoriented into the place and the
// parameter orientation of the form-2006 evaluator. Every argument by
// reference.
#pragma once

#include <cstdint>

// Status of a face topology that is not a hexahedron, a wedge or a
// pyramid, or of a face of bad length.
constexpr int GEOM_SIX_FACE_BAD_TOPOLOGY = 38000406;

// Words a reoriented copy of the face may take (it is the face seen
// through the linear map of its unit square that the orientation code
// gives).
int GeomSurfaceReorientWords(const int32_t* face);

// Writes into dest the face reoriented by code (1 to 7, the maps of
// PatchOrientationMap): the new surface at (u, v) is the face at
// PatchOrientationMap(code, u, v). Returns 0, or 1 for another code or a
// face that cannot be mapped (dest then holds what was written).
int GeomSurfaceReorient(const int32_t* face, int code, int32_t* dest);

// For base position k of the solid's order, the pairs (base position j,
// face position l) of equal ids, j then l ascending; a face collapsed
// (collapsed[k - 1] non-zero) keeps one pair per base id: a further match
// replaces the face position of pair 1 and sets flag1 when exactly one
// pair exists, else flag2.
void FACE_SHARED_CORNERS(const int* k, const int32_t* baseIds, const int32_t* faceIds, const int* collapsed, int* count,
                         int* basePositions, int* facePositions, int* flag1, int* flag2);

// Turns the face position pair (m, n) into a pair of neighbouring
// positions: equal positions become (1, 4), (2, 3), (3, 4), (4, 1); for a
// diagonal pair m moves to the first other position holding m's id, else n
// to the first other position holding n's id.
void FACE_EDGE_NORMALISE(const int32_t* ids, int* pair);

// Copies the face to dest reoriented so that old position m becomes
// corner 1 and old position n corner 4 (dest holds
// GeomSurfaceReorientWords words; (1, 4) copies only); ids are permuted
// alike. status 0, 1 for a pair that is not neighbouring, or the
// reorientation's status.
void FACE_REORIENT_BY_CORNERS(const int32_t* face, const int* m, const int* n, int32_t* dest, int32_t* ids,
                              int* status);

// Places a face by the base edge it shares: slot s (1 to 7) starts at
// slots + (s - 1) * stride. No shared corner: the face is copied to slot 7
// and its ids returned as the opposite ids. Base edge (1, 2) goes to slot
// 3, (3, 4) to slot 4, (1, 4) to slot 5 (its far ids, new positions 4 and
// 3, returned), (2, 3) to slot 6; another pair does nothing.
void FACE_PLACE_BY_BASE_EDGE(const int* shared, const int32_t* face, int32_t* ids, const int* basePositions,
                             const int* facePositions, const int* flag1, const int* flag2, const int* stride,
                             int32_t* oppositeIds, int32_t* farIds, int32_t* slots, int* status);

// faces: the six surface blobs one after another (length in word 1);
// table: 6 x 4 corner ids. Writes the form-2006 solid into solid: the
// 29-word header (identity placement, origin 52054), the base face, the
// opposite face, the side faces on base positions (1, 2), (3, 4), (1, 4),
// (2, 3) (a face of a form kept on 8-byte boundaries preceded by one
// skipped word counted in word 5 or in the length of the face before it),
// then the corners A(0, 0), A(1, 0), B(1, 0), B(0, 0), A(0, 1), A(1, 1),
// B(1, 1), B(0, 1) of the base A and the opposite face B. solid must hold
// 29 + 8 + 24 + the six lengths + 6 GeomSurfaceReorientWords overheads.
// status 0; 38000406 for a topology that is not a hexahedron, a wedge or a
// pyramid, or a face of bad length; else the failing reorientation's or
// corner evaluation's status.
void SGM_BUILD_SIX_FACE_SOLID(const int32_t* faces, const int32_t* table, int32_t* solid, int* status);

// The same, each face stored reparameterised by the arc length of its
// edges where that succeeds and fits, the face itself otherwise; then the
// solid is replaced by its refit (the six-face refit entry of
// geom/build/buildhooks.h) when that stays within the geometry tolerance
// and fits. capacity: words of solid. status 1 (nothing written) for a
// capacity below the six face lengths + 52, or when a face does not fit
// the capacity (the blob then holds what was written); else as above.
void SGM_BUILD_SIX_FACE_SOLID_REFIT(const int32_t* faces, const int32_t* table, int32_t* solid, const int* capacity,
                                    int* status);

// Words SGM_BUILD_SIX_FACE_SOLID may write for these faces.
int GeomSixFaceSolidWords(const int32_t* faces);
