// Replacement of curve, surface and solid records by a new image, and the
// finders that close a new surface or solid on existing topology or find an
// equal plane or vector. In-memory style: relation statuses, no reports.
#pragma once

#include <cstdint>

// Tolerance on the components of a plane's normal or a vector's displacement.
constexpr double DB_EQUAL_DIRECTION_TOL = 2e-6;

// Replace the stored record (mapped for writing; its id selects the record,
// which is found again after each allocation) by the new image of 68, 68 or
// 56 bytes. Label index, blob, embedded-geometry associations and the upward
// lists of the entities below follow. 0 or the first failing status (the
// replacement may then be half done).
int dbModifyCurveRecord(void* record, void* image);
int dbModifySurfaceRecord(void* record, void* image);
int dbModifySolidRecord(void* record, void* image);

// How many edge (face) items of the surface (solid) name the curve (surface),
// and 1 when the surface (solid) is in the curve's (surface's) distinct
// upward list, else 0. Either output may be null.
int dbCountSurfaceEdgeUses(int surfaceId, int curveId, int* uses, int* listed);
int dbCountSolidFaceUses(int solidId, int surfaceId, int* uses, int* listed);

// An existing surface whose edges are the given n edge items (curve, loop,
// orientation; 3 words each) in the same cyclic order, forwards or
// backwards, and which lies on the given surface blob: by_area 0, the point
// of the blob nearest to the candidate's parametric centre is within tol;
// otherwise the candidate's stored area (blob word 26) is below tol.
int DbCloseSurface(int n, const int32_t* edgeItems, double tol, int byArea, const int32_t* surface, void** found,
                   int* isFound);
// An existing solid on the surfaces of the n face items (surface, shell,
// orientation) with exactly n faces.
int DbCloseSolid(int n, const int32_t* faceItems, void** found, int* isFound);
// First plane (vector) in id order whose point lies within tol of the given
// record's point, coordinate by coordinate, and whose normal (displacement)
// within 2e-6.
int DbFindEqualPlane(const void* plane, double tol, int* isFound, void** found);
int DbFindEqualVector(const void* vector, double tol, int* isFound, void** found);

// Replaces the stored blob of a curve by a copy of `blob` (blob[1] words):
// the old storage is released and the embedded-geometry associations follow
// the new blob. 0, the relation's bad-argument status for a missing blob
// or one shorter than its header (nothing changed), the lookup's not-found
// status, or a heap status.
int DbReplaceCurveBlob(int32_t curveId, const int32_t* blob);
// Moves a point, plane or vector record (relation DB_REL_POINT,
// DB_REL_PLANES or DB_REL_VECTORS) to a new label: the label index, the
// cached highest label (the new label when higher than the highest in use,
// unknown when the old label was the highest), the record's label word and
// the clean-up candidates follow. 0 (also for an unchanged label), the
// lookup's not-found status, or the relation's bad-argument status for
// another relation.
int DbRelabelGeomRecord(int relation, int32_t id, int32_t newLabel);
