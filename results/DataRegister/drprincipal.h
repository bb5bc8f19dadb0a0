// Principal values and directions of symmetric tensors, real and complex
// (Hermitian). Tensors of six components are ordered xx, yy, zz, xy, yz, zx;
// a complex tensor holds six (real, imaginary) pairs in the same order.
// Values come out in descending order; directions, when asked for, as unit
// row vectors (direction k in directions[3k..3k+2]). Everything works on
// stack storage.
#pragma once

#include "results/DataRegister/drcomplex.h"

// Cyclic Jacobi rotations on a copy of the matrix in double precision. The
// matrix is n x n stored by rows; only its symmetric part is used. The
// diagonal after the rotations goes to values (descending); rotation, when
// not null, receives the n x n rotation whose row k is the unit direction of
// value k. MathJacobiN does nothing for n outside 1..6.
void MathJacobi3(const float matrix[9], float values[3], float rotation[9]);
void MathJacobiN(const float* matrix, int n, float* values, float* rotation);

// The in-plane tensor (xx, yy, xy taken from components 0, 1 and 3) by its
// Mohr circle: values 0 and 1 in the plane (descending), value 2 the zz
// component; directions (cos t, sin t, 0), (-sin t, cos t, 0), (0, 0, 1).
void MathPrincipal2D(const float tensor[6], float values[3], float directions[9]);
void MathPrincipal3D(const float tensor[6], float values[3], float directions[9]);
// A 3x3 matrix, row-major; only its symmetric part is used.
void MathPrincipalMatrix3(const float matrix[9], float values[3], float directions[9]);

// Values only. With isComplex 0 the tensor holds six reals; otherwise six
// complex pairs, and imaginary (when not null) receives the imaginary parts
// of the values, which are 0 for a Hermitian tensor.
void MathPrincipal2DValues(const float* tensor, int isComplex, float values[2], float imaginary[2]);
void MathPrincipal3DValues(const float* tensor, int isComplex, float values[3], float imaginary[3]);

// Complex tensors (twelve reals). Values are real (imaginary parts 0).
// Direction k of the 3D form is the complex unit vector directions[3k..3k+2];
// the 2D form has two directions of three components, the third 0.
void MathPrincipal3DComplex(const float tensor[12], DrComplex values[3], DrComplex directions[9]);
void MathPrincipal2DComplex(const float tensor[12], DrComplex values[2], DrComplex directions[6]);
