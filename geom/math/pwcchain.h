// Chaining of 3-D piecewise-cubic segments (12 reals each: the Hermite
// cubics of x, y and z) that arrive in any order and orientation. Every
// argument by reference.
#pragma once

// Approximate arc length of one segment: the integral over [0, 1] of the
// cubic through its speed at t = 0, 1/3, 2/3 and 1.
float PWC_SEGMENT_ARC_LENGTH(const float* segment);

// Reorders and reorients n segments in place into one chain that starts
// with segment 1; the companion word of each segment moves with it.
// *chained: how many segments form the chain; *closed: 1 when all n are
// chained and the chain ends where it starts. Points coincide when every
// coordinate differs by at most a tolerance adapted from *tolerance to the
// shortest chord and the shortest arc length.
void PWC_CHAIN_SEGMENTS(float* segments, const int* n, int* companions, const float* tolerance, int* chained,
                        int* closed);
