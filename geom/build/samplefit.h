// A curve lying on a surface turned into its image in the surface's unit
// parameter square: a chain of UvSegment records (u cubic, v cubic, box)
// fitted through samples of the curve projected onto the surface,
// conditioned at degenerate edges, cut at closed seams and joined end to
// start. Every argument by reference.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Most samples a fit takes.
constexpr int GEOM_SAMPLE_FIT_MAX_SAMPLES = 401;
// UvSegment records the output needs room for.
constexpr int GEOM_SAMPLE_FIT_MAX_SEGMENTS = GEOM_SAMPLE_FIT_MAX_SAMPLES + 20;

// The geometry tolerance of the model. handle: the surface-property block
// (its first three words the degenerate-edge record; 0 for none) that also
// seeds the nearest-point search. The surface's no-clamp word (24) is
// changed around single projections and put back. count 0 on failure.
void SGM_FIT_PWC_THROUGH_SAMPLES(const int32_t* curve, int32_t* surface, const MemWordIndex* handle, int* count,
                                 float* segments);
// The caller's tolerance.
void SGM_FIT_PWC_THROUGH_SAMPLES_E3(const int32_t* curve, int32_t* surface, const MemWordIndex* handle, int* count,
                                    const float* tolerance, float* segments);
// Between two end points (6 reals, A then B; the result starts at the one
// nearer the curve's first sample, which must lie within the tolerance):
// samples > 0 asks for that many evenly spaced samples, 0 for adaptive
// sampling and receives the number taken.
void SGM_FIT_PWC_THROUGH_SAMPLES_E2(const int32_t* curve, int32_t* surface, const MemWordIndex* handle,
                                    const float* ends, const float* tolerance, int* samples, int* count,
                                    float* segments);

// Compares the curve with the image of the segments on the surface (the
// largest distance from points of the segments mapped onto the surface to
// the curve) and, while that deviation is at least the geometry tolerance
// and fewer than rounds refits were made, fits the curve again with the
// tolerance divided by ten times the ratio of deviation to tolerance
// (never below 1e-6), keeping a refit only when it gives segments. Returns
// 0; deviation out is the last one measured.
int UV_FIT_REFINE(const int32_t* curve, int32_t* surface, const MemWordIndex* handle, int* count, float* segments,
                  const int* rounds, float* deviation);
