// Parameter values of the grid lines of a surface refit: a walk along one
// parameter on ten iso-parameter lines at once, emitting a value wherever
// one cubic Hermite segment per line would no longer follow the surface.
#pragma once

#include <cstdint>

// Largest deviation of points from the cubic Hermite segment through the
// first and last of them. points and unitTangents: count x 3 doubles (the
// tangents are normalised in place). With fewer than 3 points: deviation 0,
// cosine 1, point numbers 1. Otherwise the largest distance of an inner
// point from the segment and the smallest cosine between its tangent and the
// segment's unit tangent at its nearest position, with their 1-based point
// numbers.
void SgmHermiteSegmentDeviation(const double* points, double* unitTangents, int count, double* deviation,
                                int* deviationAt, double* cosine, int* cosineAt);

// Distance from point p to the Hermite segment of the 12-double matrix of
// HermiteSegmentFromEndsDbl (rows x, y, z: start, end, start tangent, end
// tangent), the segment parameter of the nearest position and the unit
// tangent there (zero when the segment's derivative vanishes).
void SgmHermitePointDistance(const double* segment, const double* p, double* distance, double* t, double* unitTangent);

// Parameter values (at most maxCount, normalised parameters within range)
// of the grid lines of the surface blob along direction 1 (u) or 2 (v)
// within the tolerance and the angle (degrees). mode is not read. Returns 0,
// 3 for another direction, or the evaluator's status (the values emitted so
// far kept in values and count).
int SgmSurfaceParamSpacing(int mode, const int32_t* blob, int direction, double tolerance, double angle,
                           const double* range, int maxCount, double* values, int* count);
