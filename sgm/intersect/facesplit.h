// A trimmed surface (form 1002, a face) cut along a curve lying on it: a
// closed curve inside the face gives the face with a hole and the face
// inside the curve; a curve from one boundary member to another gives two
// faces, each bounded by the curve's image and one of the two stretches of
// the outer loop between its ends, the face's holes going to the face that
// holds them. Every argument by reference.
#pragma once

#include <cstdint>

// Words out needs for the faces of a split of face by curve at tol: room
// for the curve's image (TsCurveImageRoom) in each.
int SplitFaceOutWords(int32_t* face, int32_t* curve, const float* tol);

// The new faces one after the other in out (room for SplitFaceOutWords
// words). The face's word 4 is cleared during the call and put back; the
// curve may keep the range cut to the face. status 0; 1 for a face that is
// not trimmed, a curve along the boundary or not crossing it twice, an end
// off the boundary or a failed build; a delegated split's status.
void SPLIT_FACE_BY_CURVE(int32_t* face, int32_t* curve, const float* tol, int32_t* out, int* status);

// The same split with every new face written to the database (the first
// under ids[0], the second under ids[1]: labels in/out, as the writers take
// them) with tolerance tol: a four-sided face through the surface writer,
// rebuilt and written as a trimmed surface when that writer refuses it; a
// trimmed face through the trimmed-surface writer. record: the writers'
// four batch answers; count: the faces written. The faces stay in out.
// status as the plain entry; 1 when a face cannot be written.
void SPLIT_FACE_BY_CURVE_DB(int* ids, int32_t* face, int32_t* curve, const float* tol, int* record, int* count,
                            int32_t* out, int* status);

// By-value entry: the tolerance as a value.
void SplitFaceByCurveShim(int32_t* face, int32_t* curve, float tol, int32_t* out, int* status);
