// Comparison of two curves: the largest distance of one curve's samples
// from the other (the deviation) and whether the second runs against the
// first. The curve with more samples within 5% of A's length is the one
// sampled; a sample within tol of the other curve at the same (possibly
// reversed) parameter is not searched further. Every argument by reference;
// deviation -1 when nothing was measured. A's length is kept in its blob.
#pragma once

#include <cstdint>

void SGM_CVCOMP(int32_t* a, const int32_t* b, const float* tol, float* deviation, int* reversed);
// As SGM_CVCOMP, stopping once the deviation passes the limit; samples
// within the limit are not searched further.
void SGM_CVCOMP1(int32_t* a, const int32_t* b, const float* tol, const float* limit, float* deviation, int* reversed);
// As SGM_CVCOMP; the fourth argument is not read.
void SGM_CVCOMP2(int32_t* a, const int32_t* b, const float* tol, const float* unused, float* deviation, int* reversed);

// By-value shims.
void SgmCvcomp(int32_t* a, const int32_t* b, float tol, float* deviation, int* reversed);
void SgmCvcomp1(int32_t* a, const int32_t* b, float tol, float limit, float* deviation, int* reversed);
