// Vectors given in components of a coordinate frame at points, turned into
// global components. By-reference convention: every argument by address,
// arrays passed by their element 1.
#pragma once

// VEC(3, N) in/out: each vector, in components of frame *frameId at the
// global point XYZ(:, i), becomes its global components. Rectangular frames
// use their axes; cylindrical frames the radial, tangential and axial
// directions at the point; spherical frames the radial, polar and azimuthal
// directions. Frame 0 leaves the vectors. -1 when the frame cannot be read.
int LBC_VEC_LOCAL_TO_GLOBAL(const int* frameId, const int* n, const float* xyz, float* vec);
