// Evaluation points of elements: a chosen node of each element, or the
// shape-function weighted centre of its type. By-reference convention:
// every argument by address, arrays passed by their element 1.
#pragma once

// LOC(:, i): XYZ(:, POS(EVALNODE(i), i)) when 0 < EVALNODE(i) <= MAXN, else
// the sum over j = 1..min(TNUSED(t), MAXN, 64) of WEIGHTS(j, t) x
// XYZ(:, POS(j, i)), t = TYPEIDX(i).
// POS(MAXN, N) holds rows of XYZ(3, *); WEIGHTS has 64 rows. NLIST is not
// used. 0.
int ELEM_EVAL_POINTS(const int* POS, const int* N, const int* MAXN, const float* XYZ, const int* EVALNODE,
                     const int* NLIST, const int* TYPEIDX, const float* WEIGHTS, const int* TNUSED, float* LOC);
