// A curve in space lying on or near a surface turned into its image in the
// surface's parameter square: the curve is sampled with its tangents within
// a tolerance, each sample is projected onto the surface and carried into
// (u, v) with its tangent, consistently across poles and seams, and a chain
// of piecewise-cubic segments (12 reals each: u, v and a zero third
// coordinate, each as start, end, start tangent, end tangent) is fitted
// through them, split at seam crossings and joined end to start. Every
// argument by reference; a failure leaves the segment count 0.
//
// closedU, closedV: the surface's closure flags (its words 22 and 23).
// poleDirection: 0 none, 1 a boundary at constant u collapses to a point, 2
// one at constant v; poleFlags: whether the boundary at 0 and at 1 of that
// direction is collapsed. The curve's length is kept in its blob; the
// surface's extension word (24) is cleared around single projections and
// always put back. The caller's segment room: 420 segments.
#pragma once

#include <cstdint>

// The geometry tolerance of the model; work is not read (the stages keep
// their own scratch).
void CURVE_PROJECT_ONTO_SURFACE(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                const int* poleDirection, const int* poleFlags, float* work, int* segmentCount,
                                float* segments);
// Between two end points (6 reals: E0 then E1; the result starts at the one
// nearer the curve's first sample, which must lie within the tolerance);
// sampleCount > 0 (at most 400) asks for that many equally spaced samples,
// 0 for adaptive sampling and receives the number taken.
void CURVE_PROJECT_ONTO_SURFACE_B(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                  const int* poleDirection, const int* poleFlags, const float* endPoints, float* work,
                                  const float* tolerance, int* sampleCount, int* segmentCount, float* segments);

// Most samples a projection takes.
constexpr int SGM_PROJECT_MAX_SAMPLES = 400;
