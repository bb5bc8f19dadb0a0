// Composite curves (form 105): a chain of member curve blobs with a break
// parameter between consecutive members. Body: N, the N + 1 break
// parameters from 0 to 1, N member pointers (member j starts at blob word
// pointer + 20), then the members, a member of form 114 starting at an even
// word. Every argument by reference.
#pragma once

#include <cstdint>

// Words the composite of N members of the given total length needs at most.
constexpr int GeomCompositeCurveWords(int n, int memberWords) { return 22 + 2 * n + 1 + memberWords + n; }

// Builds the composite of N members (member j at 1-based word offsets(j) of
// members, offsets(N+1) - 1 words in all): the members' directions made to
// follow one another (toggled in place), break parameters from the lengths
// of the members' end derivatives (total <= 0) or from the caller's
// cumulative values (total > 0), normalised into breaks.
void SGM_BUILD_COMPOSITE_CURVE(const int* n, const int* offsets, int32_t* members, const int* transformFlag,
                               const float* matrix, const int* origin, float* breaks, float* total, int32_t* blob);
