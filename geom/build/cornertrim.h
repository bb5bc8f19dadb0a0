// Two consecutive edges of a profile met at a sharp corner: the end of one
// curve and the start of the next moved, through their parameter ranges, to
// the point where they cross in the xy-plane. Every argument by reference.
#pragma once

#include <cstdint>

// mode < 0: B runs the other way (its direction word is flipped first and
// its range end moves instead of its start). status 0 done or nothing to
// do, 1 no convergence (curves trimmed to the last iterate) or a parameter
// outside its window (curves unchanged), 2 tangents nearly parallel or a
// new length over twice the old (ranges restored); an evaluation failure
// leaves the evaluator's status.
void CURVES_TRIM_TO_CORNER(const int* mode, int32_t* a, int32_t* b, const float* tolerance, int* status);
