// Division of a curve, or of a chain of curves taken as one, into n pieces
// of equal arc length, each refitted as a piecewise-cubic curve (form 101)
// through samples of its span.
#pragma once

#include <cstdint>

// nc input curves one after another in input; n pieces into output, whose
// capacity is given in words; positions (max(nc, n) + 1 entries): the
// 1-based starts of the pieces in output and one past the last. Entry A
// samples within the tolerance t and fits a short span (at most 11 samples)
// through 12 evaluations of that span; entry B samples its first piece
// within 0.1 t. Later pieces, and every retry after a piece, sample from t.
// status: 0 (or the last fit's status); 1 n < 1; 2 no work memory; 3 the
// curves cannot be chained; 4 the next piece would not fit the output (the
// pieces before it stay); 5 a span still needs 2^20 samples or more after
// two samplings ten times coarser each and a room doubled from 400 (every
// joint of a span keeps its sample below that); 6 an evaluation of the
// fallback failed; otherwise the status of the arc-length conversion. Every
// argument by reference.
void CURVE_EQUAL_ARC_POINTS_A(const int* nc, const int32_t* input, const int* n, const int* capacity, const float* t,
                              int* positions, int32_t* output, int* status);
void CURVE_EQUAL_ARC_POINTS_B(const int* nc, const int32_t* input, const int* n, const int* capacity, const float* t,
                              int* positions, int32_t* output, int* status);
