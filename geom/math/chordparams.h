// Parameters of a point sequence in [0, 1] from its chords, and the
// magnitudes of its end tangents.
#pragma once

// n points (column k: positions 1..nc of ld reals), unit start and end
// tangents, mode 1 chord length, 2 chord length lengthened by the mean of
// the turning angles at its ends, 3 uniform (another mode keeps the
// caller's params(2..n) and normalises them). params: n reals from 0 to 1;
// lengths: the suggested end-tangent magnitudes at the first and last point
// per unit of the parameter. Points that all coincide give uniform
// parameters; an end angle of 120 degrees gives that end the plain chord
// length. Every argument by reference.
void CHORD_LENGTH_PARAMS(const int* n, const int* ld, const int* nc, const float* points, const float* startTangent,
                         const float* endTangent, const int* mode, float* params, float* lengths);
