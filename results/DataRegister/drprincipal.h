// Principal values and directions of symmetric tensors. Tensors of six
// components are ordered xx, yy, zz, xy, yz, zx. Values come out in
// descending order; directions, when asked for, as three unit row vectors
// (direction k in directions[3k..3k+2]) forming a right-handed frame.
#pragma once

// The in-plane tensor (xx, yy, xy taken from components 0, 1 and 3): values
// 0 and 1 in the plane (descending), value 2 the zz component.
void MathPrincipal2D(const float tensor[6], float values[3], float directions[9]);
void MathPrincipal3D(const float tensor[6], float values[3], float directions[9]);
// A 3x3 matrix, row-major; only its symmetric part is used.
void MathPrincipalMatrix3(const float matrix[9], float values[3], float directions[9]);
