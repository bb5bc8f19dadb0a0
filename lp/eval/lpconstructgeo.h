// Construct operations that yield curves, surfaces and solids: the straight
// curve between two points, the piece of a curve between two points, the
// intersection curve of two surfaces, the surface through two curves and
// the solid between two surfaces.
#pragma once

#include <cstdint>

struct LpEvalStore;
struct LpNode;

// Runs the construction of keyword row 2 with the given code (1, 3, 4, 5
// or 17) on the list of arguments; on success *result is the new sublist list.
// 14000044 for another code.
int LpConstructGeometry(LpEvalStore* store, int construction, LpNode* arguments, LpNode** result);

// Whether the solid blob's parametrization is left-handed: the determinant
// of its unit parametric derivatives at (1/3, 1/3, 1/3), then (2/3, 1/3, 1/3)
// and (2/3, 2/3, 1/3) while a derivative cannot be normalised (the previous
// determinant stands, 0 before the first) or the determinant's magnitude is
// below the threshold; after the third sample the last determinant decides.
// Returns 0 with *flag 1 (determinant <= -1e-6) or 0 (>= 1e-6); 1 with the
// flag unchanged in between; 38000452 when the solid cannot be evaluated.
int LpSolidOrientationTest(const int32_t* solid, float threshold, int* flag);
