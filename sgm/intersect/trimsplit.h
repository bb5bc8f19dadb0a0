// A trimmed surface (form 1002) cut into two faces along a closed curve
// lying inside it: the old face with a hole along the curve, and the face
// inside the curve. A face with one loop takes the curve as a new loop; a
// face with holes has its base surface split by the curve, its outer loop
// put back and each hole handed to the face that holds it. Every argument
// by reference.
#pragma once

#include <cstdint>

#include "sgm/intersect/ixcommon.h"

// The face with the curve added as a new loop (its old loops kept), then
// the face inside the curve: a four-sided surface when the curve's
// projection has four runs and the builder takes it, else a trimmed surface
// of one loop, placed as the face is. status 0; 1 when the loop cannot be
// added or normalised; the four-sided builder's refusal stays in status
// although the trimmed inside face is built. With a store each face is
// written as it is built (the first under ids[0], the inside under ids[1];
// a four-sided inside the surface writer refuses is rebuilt and written as
// a trimmed surface); a failed write gives status 1.
void TsCurveLoopAndInside(const int32_t* blob, const int32_t* curve, int32_t* out, int* status,
                          const sgmix::FaceStore* store = nullptr);

// Words out needs for the two faces.
int SplitTrimmedSurfaceOutWords(const int32_t* blob);

// The two faces one after the other in out (room for
// SplitTrimmedSurfaceOutWords words). With holes and a placement, the
// embedded base surface of blob comes back with the placement applied (its
// word 3 set). status 0; 1 for any failure here (out may hold the first
// face), or the failing status of the surface split.
void SPLIT_TRIMMED_SURFACE_BY_CURVE(int32_t* blob, const int32_t* curve, int32_t* out, int* status);

// The same split with both faces written to the database, the first under
// ids[0] and the second under ids[1] (labels in/out, as the writers take
// them) with the geometry tolerance; record: the writers' four batch
// answers; count: the faces written. The faces stay in out. status as the
// plain entry; 1 when a face cannot be written (the first may be written
// already).
void SPLIT_TRIMMED_SURFACE_BY_CURVE_DB(int* ids, int32_t* blob, const int32_t* curve, int* record, int* count,
                                       int32_t* out, int* status);
