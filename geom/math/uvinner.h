// Inner trimming loops that meet the seam of a closed surface, reconciled
// with the outer loop (loop 1): cut at the seam lines, moved by one period,
// or merged with the outer loop. A set of n loops keeps per loop l its
// piece count NP(l) and record count NS(l); the records (UvSegment, 12
// reals) of loop 1 come first, then those of loop 2, and so on; the
// piece-count table holds count(loop, piece) at entry (piece - 1) n + loop
// (1-based), so its leading dimension is the loop count. Every argument by
// reference; the caller leaves room in the arrays for the records and
// pieces the cuts and merges add.
#pragma once

// Most pieces a loop may be cut into.
constexpr int UV_INNER_MAX_PIECES = 200;

// Re-cuts the pieces of loop L so that a piece ends at every record whose
// closed-direction value at its end lies on a seam line (within 0.0001 of
// 0, or between 0.9999 and 1.0001), then splits every record that crosses
// a seam line (from below -0.0001 to above 0.0001 or back, the same about
// 1) at the crossing and ends a piece there.
void UV_LOOP_CUT_AT_SEAM_LINES(const int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                               const int* closedV, float* segments);
// Moves by +1 in a closed direction every piece of loop L whose largest
// box word in that direction lies below the box's minimum there; scratch
// receives the extent of the loop's records.
void UV_LOOP_SHIFT_BEFORE_BOX(const int* n, const int* loop, const int* np, const int* pieceCounts, const int* ns,
                              const int* closedU, const int* closedV, const float* box, float* segments,
                              float* scratch);
// Appends to loop L the pieces of loop 1 on one side of the seam value s in
// the other direction (side 1: above s, 0: below; a piece along the seam
// line cut at s), then puts loop L in the place of loop 1 and drops one
// loop. status 1 (loop 1 and the count kept) when loop L ends up with fewer
// records than loop 1 and L is not 2.
void UV_LOOP_MERGE_ONE_SIDE(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                            const int* closedV, float* segments, const float* seam, const float* side, int* status);
// As UV_LOOP_MERGE_ONE_SIDE with every piece of loop 1 appended, those
// along the seam line without their part between the two seam values.
void UV_LOOP_MERGE_BETWEEN(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                           const int* closedV, float* segments, const float* seams, int* status);

// Reconciles loop L with the outer loop: cut at the seam lines; when the
// outer loop's seam pieces were moved (seamShift non-zero) the pieces of L
// before the outer box move by one period; otherwise the records are
// wrapped into the square and the values at which L meets the seam decide:
// none or more than two, nothing more; one, the outer loop's pieces on the
// side L runs to are merged in (not on a surface closed in u with a
// collapsing boundary, nor closed in v without one); two, the outer loop
// is merged in around them. status is written only on failure (1 from a
// merge).
void UV_INNER_LOOP_RECONCILE(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                             const int* closedV, const float* outerBox, const int* edgeDirection,
                             const int* collapseFlags, float* segments, const int* seamShift, int* status);
// The same, first refusing (status 99, nothing changed) a loop that
// touches a seam line at two or three records.
void UV_INNER_LOOP_RECONCILE_STRICT(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                                    const int* closedV, const float* outerBox, const int* edgeDirection,
                                    const int* collapseFlags, float* segments, const int* seamShift, int* status);
