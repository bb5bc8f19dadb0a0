// Break-point lists: ascending curve parameters in [0, 1] from 0 to 1 at
// which a curve is cut into spans. Every argument by reference.
#pragma once

// list(1) = p, then each value (in the given order) above the last one
// appended and not above q; the scan ends once the list holds n - 1 values.
void BREAKPOINT_COLLECT(const int* n, const float* values, const float* p, const float* q, int* count, float* list);
// Carries a list made for a whole curve over to the sub-range [t0, t1] of
// its parameter (t0 > t1: the range taken backwards) and mirrors it when
// reverse is non-zero; a range of zero length gives (0, 1).
void BREAKPOINTS_TO_RANGE(int* n, float* list, const float* t0, const float* t1, const int* reverse);
