// A trimmed surface (form 1002) cut into two faces along a closed curve
// lying inside it: the old face with a hole along the curve, and the face
// inside the curve. A face with one loop takes the curve as a new loop; a
// face with holes has its base surface split by the curve, its outer loop
// put back and each hole handed to the face that holds it. Every argument
// by reference.
#pragma once

#include <cstdint>

// The face with the curve added as a new loop (its old loops kept), then
// the face inside the curve: a four-sided surface when the curve's
// projection has four runs and the builder takes it, else a trimmed surface
// of one loop, placed as the face is. status 0; 1 when the loop cannot be
// added or normalised; the four-sided builder's refusal stays in status
// although the trimmed inside face is built.
void TsCurveLoopAndInside(const int32_t* blob, const int32_t* curve, int32_t* out, int* status);

// Words out needs for the two faces.
int SplitTrimmedSurfaceOutWords(const int32_t* blob);

// The two faces one after the other in out (room for
// SplitTrimmedSurfaceOutWords words). With holes and a placement, the
// embedded base surface of blob comes back with the placement applied (its
// word 3 set). status 0; 1 for any failure here (out may hold the first
// face), or the failing status of the surface split.
void SPLIT_TRIMMED_SURFACE_BY_CURVE(int32_t* blob, const int32_t* curve, int32_t* out, int* status);
