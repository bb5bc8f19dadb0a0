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

// Whether the solid blob's parametrization is left-handed: the triple
// product of its unit parametric derivatives at (1/3, 1/3, 1/3), moving one
// parameter on by 1/3 for each of at most two further tries while a
// derivative vanishes or the product's magnitude is below the tolerance.
// Returns 0 with *inverted 1 (product <= -1e-6) or 0 (product >= 1e-6); 1
// without a decision; 38000452 when the solid cannot be evaluated.
int LpSolidIsInverted(const int32_t* solid, float tolerance, int* inverted);
