// Conditioning of surface parameter point lists before a fit: repairs on
// degenerate edges, thinning to a chord tolerance, cuts at the seams of
// closed surfaces, and reversal. A parameter point is three reals (u, v, w);
// only u and v are conditioned. The edge direction names the candidate
// degenerate edges: 1 the edges u = 0 and u = 1, 2 (or any other non-zero
// value) v = 0 and v = 1; a is the parameter across them, b the other. The
// edge flags tell whether the edge at a = 0 and the one at a = 1 collapse.
// A piece table holds (first, last) pairs of 1-based point indexes. Every
// argument by reference.
#pragma once

// Repairs the leading run on a degenerate edge, thins the list so that each
// dropped point lies within the tolerance of the chord between kept points
// (at most 19 dropped in a row) and cuts it at the seams of closed
// directions, where a seam point is added. capacity: the points the list
// (and the piece table, in pairs) has room for. When scratch is short or the
// output would exceed the capacity the list is left as the leading repair
// made it, the last index of the piece entry that the incoming piece count
// names is set to 0 and the count is left unchanged.
void SGM_SNAP_CLOSED_PARAMS(int* n, const int* edgeDirection, const int* edgeFlags, const int* closedU,
                            const int* closedV, float* points, const float* tolerance, int* pieceCount, int* pieceTable,
                            const int* capacity);
// Repairs the first place where the path runs onto, or jumps through, the
// degenerate edge (the edge at 0 when its flag is 1, else the edge at 1) and
// cuts the list there into two pieces by inserting one point: the list and
// the tangent list need room for n + 1 points. Without such a place: one
// piece, nothing changed.
void SGM_SNAP_BOUNDARY_PARAMS(const int* edgeDirection, const int* edgeFlags, int* n, float* points, float* tangents,
                              int* pieceCount, int* pieceTable);
// Reverses a parameter list (c = 1: entries become 1 minus their mirror) or
// a table of r rows of c values (rows exchanged end for end, each value
// multiplied by its column's sign) in place.
void PARAM_LIST_REVERSE(const int* c, const int* r, float* table, const float* signs);
