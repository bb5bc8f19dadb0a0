// Faces of solids of the six-face family given by the ids of their four
// corners, in order around the face: distinct corners, and the topology of
// five faces that form a wedge or a pyramid. Every argument by reference.
#pragma once

#include <cstdint>

// For each of n faces (4 ids each) its distinct ids in order of first
// appearance (4 per face, the unused ones 0) and their count.
void FACE_DISTINCT_CORNERS(const int* n, const int32_t* faces, int* counts, int32_t* distinct);

// faces: six records of 4 ids, faces 1 to 5 given, face 6 written: the
// collapsed sixth face (an edge for a wedge, the apex for a pyramid). kind
// 1 wedge (three quadrilaterals, two triangles), 0 pyramid (one
// quadrilateral, four triangles with one apex). The side face (1-5) is the
// first quadrilateral (wedge) or triangle (pyramid) other than the face
// opposite the collapse; direction and value name its side that meets the
// collapse: corner positions 1, 2 give (1, 0.0), 3, 4 (1, 1.0), 1, 4
// (2, 0.0), 2, 3 (2, 1.0). status 0, or 1 when the five faces form
// neither (the outputs then hold what was written before the failure).
void FIVE_FACE_SOLID_TOPOLOGY(int32_t* faces, int* sideFace, int* direction, float* value, int* kind, int* status);
