// Vectors of load and boundary-condition values moved between coordinate
// frames, keeping the components that hold the undefined value. Every
// argument by address, arrays by their first element.
#pragma once

// The vector, given in the local basis of a frame of type *frameType (1
// rectangular, 2 cylindrical, 3 spherical) at the global point, becomes its
// global components. rotation is row-major, its columns the frame's axes in
// global components. 0.
int LBC_VEC_FRAME_TO_GLOBAL(const int* frameType, const float* origin, const float* rotation, const float* point,
                            float* vector);

// The vector, in components of frame *sourceId at the global point, becomes
// its components in frame *targetId (0 the global frame). A component that
// holds the undefined value stays undefined where it lands on a component
// of its own; *clean is 0 when an undefined component mixed with a defined
// one. Equal frames or an all-zero vector change nothing (*clean = 1).
// 0, or the status of the frame read or of the transform.
int LBC_VEC_FRAME_TO_FRAME(const int* targetId, const int* sourceId, float* vector, const float* point, int* clean);
