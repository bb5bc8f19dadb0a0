// Axes of solid elements relative to the frame of their first three
// corners, and the rotation of a 3 x 3 tensor. Points and vectors are three
// floats; 3 x 3 matrices are nine floats stored column by column; a frame's
// columns are its unit axes.
#pragma once

// R = M A M^T. R shares no storage with A or M.
void ROTATE_TENSOR3(const float* a, const float* m, float* r);

// The frame of a corner triangle: e1 along C1 -> C2, e3 normal to the
// triangle, e2 in its plane towards C3. 0, or 1 (F unchanged) for a
// degenerate triangle.
int FRAME_FROM_THREE_POINTS(const float* c1, const float* c2, const float* c3, float* f);

// |v| rounded to single precision.
float VEC3_LENGTH(const float* v);

// Element axes of solver versions that store them: nothing to compute; 0.
int ELEM_AXES_STUB(const void* a, const void* b, const void* c);

// Wedge with end triangles C1 C2 C3 and D1 D2 D3: R = F^T G, F the frame of
// the first end and G that of the mid-section. 0, or 1 (R unchanged) for a
// degenerate triangle.
int ELEM_AXES_PENTA(const float* c1, const float* c2, const float* c3, const float* d1, const float* d2,
                    const float* d3, float* r);

// Brick with corners 1-4 around one face and 5-8 above them: the mean edge
// directions X, Y, Z made orthogonal keeping the longest, the middle one
// kept in their plane (ties favour the earlier axis), R = F^T [X Y Z]. 0, or
// 1 (R unchanged) for a degenerate corner triangle or a zero mean edge.
int ELEM_AXES_HEXA(const float* c1, const float* c2, const float* c3, const float* c4, const float* c5, const float* c6,
                   const float* c7, const float* c8, float* r);

// Entries for the solver database reader; each forwards its arguments.
extern "C" {
void SolidElemRotateTensor(const float* a, const float* m, float* r);
int SolidElemAxesNone(const void* a, const void* b, const void* c);
int SolidElemAxesPenta(const float* c1, const float* c2, const float* c3, const float* d1, const float* d2,
                       const float* d3, float* r);
int SolidElemAxesHexa(const float* c1, const float* c2, const float* c3, const float* c4, const float* c5,
                      const float* c6, const float* c7, const float* c8, float* r);
// Called when a solver-database table is created; there is nothing to do.
void SolidElemNoOp();
}
