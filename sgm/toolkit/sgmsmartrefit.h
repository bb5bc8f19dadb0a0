// Smart refit: a curve, surface or solid blob given new, self-contained
// geometry within a tolerance of the old. Curves become piecewise cubics
// fitted round by round at half the tolerance until they match the source
// in length and shape (a curve that cannot be fitted and is shorter than
// the tolerance becomes a straight line); surfaces go to the general
// surface refit, solids to the six-face refit. Mode 0 refits the sub-curves
// and sub-surfaces of swept surfaces and solids one by one and rebuilds the
// blob in its own form. Not re-entrant: the curve refit sets the geometry
// tolerance preference while it runs.
#pragma once

#include <cstdint>

constexpr int SGM_STS_REFIT_FAILED = 38002000;
constexpr int SGM_STS_REFIT_NOT_GEOMETRY = 13000022;

// *out is the caller's blob (no new geometry) or a new block of the blob's
// word 1 words allocated with MemAlloc under application 15, which the
// caller frees. tolerance > 0 is the fitting tolerance; otherwise a fifth
// of the geometry tolerance (at least 1e-5). Status 0; 38002000 when no
// refit was made (also in mode 0) or the six-face refit failed; 13000022
// for a blob of no geometry form; 38000450 for a curve that cannot be
// evaluated or fitted and is not shorter than the tolerance; 1000025
// without memory; the statuses of the preference, the surface refit and
// the fitter. Mode 0 turns every other failure into 0 with the caller's
// blob.
int SgmDbSmartRefit(int32_t* blob, int mode, double tolerance, int32_t** out);

// The measures of a refit against its source: kind 1 (curves) g the larger
// of the length difference and the deviations both ways, f the deviation of
// the result from the source and flip 1 when it runs the other way; kinds 2
// and 3 (surfaces) g the deviation, f and flip 0.
void SgmSmartRefitMeasure(int kind, const int32_t* source, const int32_t* result, double tolerance, float* g, float* f,
                          int* flip);
