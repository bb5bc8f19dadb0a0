// An untrimmed surface cut into two faces along a curve: a curve that runs
// from one side of the parameter square to another (or round a closed
// surface), or a closed curve inside the surface. The curve is fitted into
// the parameter plane; each face's loop is the fitted chain followed by
// straight segments along the sides of the unit square back to the chain's
// start, clockwise for the first face and counter-clockwise for the second.
// A face of four member curves becomes a four-sided surface when the
// builder accepts it, otherwise a trimmed surface of one loop. Every
// argument by reference.
#pragma once

#include <cstdint>

// Sides of the unit parameter square: 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0.
// The sides at which the curve starts and ends within the parameter
// tolerance (0: on none); flag 1, both sides 0, for a closed curve that
// lies inside the surface. status 1 when the curve cannot be evaluated.
void CURVE_BOUNDARY_SIDES(const int32_t* curve, const int32_t* surface, const float* ptol, int* startSide, int* endSide,
                          int* flag, int* status);

// Puts the nruns runs (runLengths segments each, nseg in all) of a closed
// fitted chain that goes round a surface closed in u (else v) in order for
// the boundary walks: the chain starts after its jump across the seam (else
// at the first run starting on the seam) and runs from the seam at 0 to the
// seam at 1, turned round when it ran the other way. status 0; 1 when the
// chain does not go round the surface from seam to seam with its runs
// meeting end to start (segments and runLengths are then left alone).
void CLOSED_CHAIN_REORDER(const int* nseg, const int* nruns, const int* closedU, const int* closedV, float* segments,
                          int* runLengths, int* status);

// Splits surface along a fitted chain whose runs jump across the seam of
// the closed surface: a closed curve that goes round the surface, its
// start and end sides 0. The chain is put in order (CLOSED_CHAIN_REORDER)
// and cut into the faces below and above it. With ids, record and count
// given the faces are written as SPLIT_SURFACE_BY_CURVE_DB writes them;
// null, they are laid one after the other in out. status 0; 1 for a chain
// with an end on a side (a curve that crosses the seam without going round
// the surface), one that cannot be put in order or a face of no extent; or
// a writer's failing status.
void SPLIT_SURFACE_BY_SEAM_CURVE(int* ids, int* record, const int32_t* surface, const float* tol, const int* startSide,
                                 const int* endSide, const int* nseg, const int* nruns, int* runLengths,
                                 const int* closedU, const int* closedV, float* segments, int* count, int32_t* out,
                                 int* status);

// Words out needs for the two faces of a split of surface.
int SplitSurfaceOutWords(const int32_t* surface);

// The status of a split whose curve (or a piece of a composite curve)
// leaves the surface and comes back, which would cut it more than once;
// the split writes a message naming the piece.
constexpr int SPLIT_CURVE_REENTERS = 2;

// The two faces one after the other in out (room for SplitSurfaceOutWords
// words): the first clockwise from the chain's end, the second
// counter-clockwise; for a closed curve inside the surface, the surface
// with the curve as a hole, then the inside. status 0; SPLIT_CURVE_REENTERS
// for a curve that leaves the surface and comes back; 1 for a trimmed or
// composite trimmed surface, a curve that does not run from side to side
// and is not a closed curve inside, a piece of a composite curve that
// cannot be evaluated, a failed fit, a chain that jumps across the seam
// without going round the surface, or a face of no extent.
void SPLIT_SURFACE_BY_CURVE(const int32_t* surface, const int32_t* curve, const float* tol, int32_t* out, int* status);

// The same split, each face written to the database as it is built: a
// four-sided face through the surface writer (one the writer keeps as an
// equal surface or under a refused label counts as done without being
// counted; one it cannot write is written as a trimmed surface), a trimmed
// face through the trimmed-surface writer. ids: the labels of the first and
// second face in ids[0] and ids[1] (in/out, as the writers take them) and a
// third word; record: the writers' four batch answers; count: the faces
// written. out is a work buffer (room for SplitSurfaceOutWords words) that
// each face overwrites. status as the plain entry, or the trimmed-surface
// writer's failing status.
void SPLIT_SURFACE_BY_CURVE_DB(int* ids, const int32_t* surface, const int32_t* curve, const float* tol, int* record,
                               int* count, int32_t* out, int* status);
