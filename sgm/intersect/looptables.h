// Members of composite curves (form 105) as curve blobs of their own, and
// the loop tables of a face to which the face's inner loops are appended.
// Every argument is by reference.
#pragma once

#include <cstdint>

// Number of members of the composite.
int COMPOSITE_CURVE_MEMBER_COUNT(const int32_t* composite);
// Member i (1-based) copied to out with its trimming range (words 18, 19)
// narrowed to the part the composite's trimming range keeps. status 0; 1
// for a member number out of range, -1 for a member outside the kept range
// (nothing written either way).
void COMPOSITE_CURVE_MEMBER(const int32_t* composite, const int* i, int32_t* out, int* status);

// Loop tables: m loops; S(j) segment records of loop j; A(j) its edges;
// V(j, e) segment records of its edge e, stored by columns with m as the
// leading dimension (columns: the most edges of any loop); D scratch of
// V's size; records the loops' 12-word segment records one after another.
// Appends loop k of the face when the start of its first segment lies
// inside the first loop of the tables (m grows by 1); otherwise nothing
// changes. Returns 0.
int FACE_INNER_LOOP_APPEND(const int32_t* face, const int* k, int* m, int* S, int* A, int* V, int* D, int32_t* records);
