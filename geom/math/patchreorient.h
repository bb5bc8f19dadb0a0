// Control values of one bicubic patch (three blocks of 16, x then y then z;
// grid value g(i, j) at 4i + j of each block) rearranged by a surface's
// orientation code, with an optional test whether the patch closes on
// itself.
#pragma once

// With reorient non-zero and code 1 to 7, g'(i, j) becomes: 1 g(j, i);
// 2 g(3 - i, j); 3 g(j, 3 - i); 4 g(3 - j, 3 - i); 5 g(3 - i, 3 - j);
// 6 g(3 - j, i); 7 g(i, 3 - j). With closureTest non-zero, *closed is 1
// when the first and last columns, or else the last and first rows, agree
// within 1e-6 in every value (after the rearrangement). Returns 0.
int AsmUPatchGraphicsReorient(float* patch, int reorient, int code, int closureTest, int* closed);

// The (s, t) of the stored parameter square for (u, v) of orientation code
// `code`: 1 (v, u); 2 (u, 1 - v); 3 (v, 1 - u); 4 (1 - u, 1 - v);
// 5 (1 - v, 1 - u); 6 (1 - v, u); 7 (1 - u, v); any other code (u, v).
void PatchOrientationMap(int code, double u, double v, double* s, double* t);
// The inverse of PatchOrientationMap: (u, v) for the stored (s, t).
void PatchOrientationUnmap(int code, double s, double t, double* u, double* v);
