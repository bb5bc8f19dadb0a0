// Loose cubic segments of a loop in a surface's parameter plane (12 reals
// each: u and v Hermite cubics and their box, as SEGMENT_TABLE_SCAN leaves
// them) ordered into one closed chain: from a first segment the one whose
// start or end lies nearest the current end is appended (turned round when
// its end is nearer), segments are moved by one period across the seam of
// a surface closed in one direction, and gaps are closed at their midpoints.
// Every argument by reference. scratch: 12 n reals; work: 13 n words, the n
// after the first 12 n receive the chain order (segment numbers from 1).
// status 0, or 1 when no continuation is found (the segments placed so far
// in chain order).
#pragma once

// The joining tolerance given.
void GEOM_TABLE_AUX_E1(const int* n, const int* closedU, const int* closedV, float* segments, float* scratch, int* work,
                       const float* tolerance, int* status);
// The joining tolerance half the shortest segment chord.
void GEOM_TABLE_AUX(const int* n, const int* closedU, const int* closedV, float* segments, float* scratch, int* work,
                    int* status);
