// An ordered chain of 3-D points lying on a face turned into runs of edge
// segments (12-real records: u cubic, v cubic, box) in the face's unit
// parameter plane: each point is placed on the face, given a parameter
// tangent, kept consistent at seams and collapsed edges, the chain is cut
// where it crosses a seam or leaves a trimmed face, and a piecewise cubic
// is fitted through each piece. Every argument by reference.
#pragma once

#include <cstdint>

// Runs and segments the outputs must have room for beyond the chain's own
// point count (seam points and boundary crossings are added).
constexpr int TS_CHAIN_EXTRA = 128;

// n points (3 reals each) on the surface or trimmed surface `face`, whose
// word 4 is cleared during the call and put back. closedU, closedV: the
// face's closure; poleDir: the direction of collapsed edges (0 none, 1 the
// edges of constant u, 2 of constant v) and poleFlags (2 ints) whether the
// edge at 0 and the one at 1 collapse. n comes back as the number of points
// kept after coincident ones are dropped. nruns runs of runLengths
// segments each, nseg in all, in segments (room for n + TS_CHAIN_EXTRA
// segments and runs). An empty result (nruns or nseg 0) is the failure.
// The single-surface group of the trace state receives the closure,
// extrapolation and collapsed-edge facts.
void TS_POINTS_TO_TRIM_SEGMENTS(int* n, const float* points, int32_t* face, const int* closedU, const int* closedV,
                                const int* poleDir, const int* poleFlags, int* nruns, int* nseg, int* runLengths,
                                float* segments);
