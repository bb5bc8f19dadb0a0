// Placement frames: 3 x 4 matrices stored row by row whose columns are three
// axes and an origin; a local point (a, b, c) is placed at
// origin + a axis1 + b axis2 + c axis3. Every argument by reference.
#pragma once

// Normalises each axis whose length is more than 0.0001 from 1 (in place),
// writes the matrix and sets flag 1 when a dot product of two axes exceeds
// 0.0001 (else 0). An axis of length 0 is left as it is and sets the flag.
void FRAME_FROM_DIRECTION(const float* origin, float* axis1, float* axis2, float* axis3, float* matrix, int* flag);
// C = A applied after B (C may be B).
void XFORM_COMPOSE(const float* a, const float* b, float* c);
