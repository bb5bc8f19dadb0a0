// Refitting a chain of parameter-plane segments of a curve on a surface,
// with ever finer sampling, until the curve they describe deviates from the
// reference curve by less than the geometry tolerance. Every argument by
// reference.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// reference: the curve; surface and handle (its surface-property block) as
// SGM_FIT_PWC_THROUGH_SAMPLES_E3 takes them; count and segments (room for
// GEOM_SAMPLE_FIT_MAX_SEGMENTS UvSegment records) in, and out when a refit
// came within the tolerance; at most maxPasses refits; deviation out the
// last one measured. Returns 0 (also when the pass limit is reached, the
// segments then unchanged), or 1000025 when pool memory cannot be had.
int PWC_REFIT_TO_TOLERANCE(const int32_t* reference, int32_t* surface, const MemWordIndex* handle, int* count,
                           float* segments, const int* maxPasses, float* deviation);
