// Break points of curves: the increasing parameter values in [0, 1] at
// which a curve's stored pieces (segments, knot spans, member curves,
// sample intervals) meet. Every argument by reference; the caller states
// the list's room, which a curve's stored count (at most 401 values from a
// subdivision) needs.
#pragma once

#include <cstdint>
#include <vector>

// Largest number of values a subdivision delivers.
constexpr int SGM_BREAKPOINTS_SAMPLED_MAX = 401;

// Sorts the list ascending and removes every value within 0.0001 of its
// predecessor, the first always kept: lists of up to 1000 values compare
// with the predecessor in the sorted list, longer ones with the last value
// kept. Fewer than 2 values are left alone.
void GEOM_SAMPLE_TOLERANCE(float* list, int* count);

// The break points of a curve on a surface (form 110) carrying its surface:
// CURVE_ON_SURFACE_BREAKPOINTS within the tolerance (the segment ends and
// the crossings of the surface's own breaks, each span refined), in the
// curve's own parameter (the evaluator's: segment break values, or the
// surface parameter along an iso line). At most capacity values, sorted and
// merged; (0, 1) when nothing can be read, the surface is named by id or
// the refined spans pass the capacity.
void FORM110_BREAK_POINTS(const int32_t* blob, const float* tol, const int* capacity, float* list, int* count);

// The break points of a composite curve (form 105) from its data (the word
// after the header on: member count, joints, member positions): each
// member's break points by its form, mapped onto the member's share of the
// joints, joined, sorted and merged. A member that is itself a composite
// ends the scan. At most room values are written: a member whose values the
// list cannot hold gives its two ends, and a list too short for the joints
// gives nothing (count 0).
void BREAK_POINTS_GENERAL(const int32_t* record, const int* room, int* count, float* list);

// The break points of a curve blob in [0, 1], read from its stored data by
// form (forms without stored pieces are subdivided with the tolerance),
// normalised, mapped onto its trimmed range and direction where they came
// from stored pieces, sorted and merged. At most room values are written:
// (0, 1) when nothing can be read or the stored values do not fit the room,
// nothing (count 0) for a room under 2.
void CURVE_BREAK_POINTS(const int32_t* blob, const float* tol, const int* room, int* count, float* list);
// The same, every form but the composite by subdivision.
void CURVE_BREAK_POINTS_E1(const int32_t* blob, const float* tol, const int* room, int* count, float* list);

// The break points of CURVE_BREAK_POINTS for integration and search: values are merged only when
// within 1e-6 (a knot difference the evaluator takes as an empty span), so that no knot span,
// segment or member of a curve is dropped.
void CURVE_SPAN_BREAK_POINTS(const int32_t* blob, const float* tol, const int* room, int* count, float* list);
// The distinct knots (more than 1e-6 apart) of a B-spline curve blob (form 102) as parameters of
// the blob strictly inside (0, 1), in double precision through its range and direction, ascending;
// none for other forms or data that do not fit the blob.
void CurveKnotBreaksDbl(const int32_t* blob, std::vector<double>* out);
