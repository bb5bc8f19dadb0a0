// Carrying the trimming loops of a trimmed surface (form 1002) over to a
// refitted parent: every loop becomes one curve in space, the curves are
// mapped into the parameter square of the new surface and a new trimmed
// surface is built on it.
#pragma once

#include <cstdint>
#include <vector>

// Statuses of SgmTrimSurfaceRetrim beside 0.
constexpr int PS_RETRIM_NOT_TRIMMED = 1;
constexpr int PS_RETRIM_NO_LOOP = 2;
constexpr int PS_RETRIM_NO_CURVE = 3;
constexpr int PS_RETRIM_NO_CURVE_RESPLINED = 4;
constexpr int PS_RETRIM_TOO_LARGE = 5;
constexpr int PS_RETRIM_MAPPING = 6;
constexpr int PS_RETRIM_MEMORY = 38000462;

// The curve in space of loop `loop` (1-based) of a trimmed blob (1002 or
// 1030): its edges as curves, each dropped when the chords from its start
// to its middle and on to its end sum to less than the tolerance, chained
// into a composite curve (form 105) when more than one is kept. Mode 1 (or
// the variable REFITSPLINE beginning with "RefitCubicSpline") replaces every
// edge by a piecewise cubic through its samples within the tolerance.
// Returns 0; 1 for another form; 2 for a loop number outside 1 .. the loop
// count. curve is empty when no edge is kept.
int RefitCubicSpline(int mode, double tolerance, const int32_t* trimmed, int loop, std::vector<int32_t>* curve);

// Builds into result (room for capacity words) the trimmed surface of
// `parent` bounded by the loops of `old` mapped into the parameter square
// of `mapping` (its closure words 22 and 23 are refreshed), with the area
// stored as its cached area. The geometry tolerance preference is half the
// tolerance for the call and is put back on every path. Statuses: the
// constants above (38000462 also when the result does not fit).
int SgmTrimSurfaceRetrim(const int32_t* old, int32_t* mapping, const int32_t* parent, double tolerance, double area,
                         int32_t* result, long long capacity);
