// The pieces of a loop in a surface's parameter square, each a run of
// UvSegment records with their boxes filled, put into one closed chain:
// from a starting piece the piece whose start or end lies nearest the
// current end is appended (turned round when its end is nearer), pieces
// are moved by one period across the seam of a surface closed in one
// direction, small gaps at the joints and at the end are closed, and the
// result tells whether the loop closed. Every argument by reference.
#pragma once

// Words the work area needs for n segments in p pieces.
constexpr int UvBoxChainWorkWords(int n, int p) { return 12 * n + 2 * p; }

// ld, row: leading dimension and row of the piece-count table (count of
// piece k of this loop at (k - 1) ld + row), rewritten in chain order with
// the segments. ends: 4 reals per piece (start u, v, end u, v). work: the
// first 12 n words a copy of the segments on entry, the first word then
// 1.0, or -1.0 when a piece was moved across the seam; the next p words
// the chain order (piece numbers, integers) and the p after them the
// counts given. status 0 closed, 1 no next piece (the chain as far as it
// got), 2 the final gap too large.
void BOX_OF_SEGMENTS(const int* ld, const int* row, const int* n, const int* p, int* counts, const int* closedU,
                     const int* closedV, float* segments, float* ends, float* work, int* status);
