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

// Words out needs for the two faces of a split of surface.
int SplitSurfaceOutWords(const int32_t* surface);

// The two faces one after the other in out (room for SplitSurfaceOutWords
// words): the first clockwise from the chain's end, the second
// counter-clockwise; for a closed curve inside the surface, the surface
// with the curve as a hole, then the inside. status 0; 1 for a trimmed or
// composite trimmed surface, a curve that does not run from side to side
// and is not a closed curve inside, a failed fit, a chain that jumps across
// the seam of a closed surface or closes round it in several runs, or a
// face of no extent.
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
