// Bounded surfaces from closed loops of boundary curves: on a patch-grid
// surface (form 1020) whose parameters the curves are drawn in, or on a
// plane built here around the curves drawn in its axes; and a given surface
// trimmed by loops of curves lying on it. A single loop of four edges is
// offered to the four-sided surface builder first; otherwise the loops
// become a trimmed surface (form 1002). Every argument by reference.
#pragma once

#include <cstdint>

// Company-of-origin codes of the two builders.
constexpr int GEOM_ORIGIN_BOUNDARY_SURFACE = 40686;
constexpr int GEOM_ORIGIN_TRIMMED_FROM_CURVES = 32465;

// Statuses of SGM_BUILD_SURFACE_FROM_BOUNDARY.
enum GeomBoundarySurfaceStatus {
  GEOM_BOUNDARY_OK = 0,
  GEOM_BOUNDARY_NO_MEMORY = 1,
  GEOM_BOUNDARY_EDGE_SCAN = 2,
  GEOM_BOUNDARY_PLANE = 3,
  GEOM_BOUNDARY_OPEN_AFTER_POLES = 4,
  GEOM_BOUNDARY_OPEN_NO_POLE = 5,
  GEOM_BOUNDARY_SEGMENTS_FULL = 7,
  GEOM_BOUNDARY_FLAT_OUTER = 8,
  GEOM_BOUNDARY_TOO_SMALL = 99,
};

// Points (3 reals each, count of them) mapped in place from the box (u min,
// u max, v min, v max) onto the unit square, tangents (3 reals each) scaled
// alike.
void UV_POINTS_TO_UNIT_BOX(const float* box, const int* count, float* points, float* tangents);
// The same map applied to count UvSegment records (ends and box words as
// points, slopes as tangents).
void UV_SEGMENTS_TO_UNIT_BOX(const int* count, float* segments, const float* box);

// Corners of a double-precision segment curve (form 114; body: member count
// M first, member i covering [(i - 1)/M, i/M]) within the parameter range
// (2 reals): the list 0, each junction where the two members' tangents meet
// at 0.15 rad or more (as a fraction of the range), 1, sorted and merged
// within 0.0001; sampleBase = M + 1. params needs room for M + 1 values.
void COMPOSITE_CURVE_CORNER_PARAMS(const int32_t* body, const float* range, int* count, float* params, int* sampleBase);

// Words of scratch-free room the curve array needs after its last curve:
// two straight curves may be put in front of the outer loop.
constexpr int GEOM_BOUNDARY_CURVE_SPARE = 56;

// tolerance: fitting tolerance in model units. base: a form-1020 surface,
// or a plane record of 9 reals (origin, axis A, axis B) in storage of 28
// words that receives the bounded plane built around the outer loop.
// curves: the curve blobs laid end to end (GEOM_BOUNDARY_CURVE_SPARE words
// spare after them); positions: 1-based position of each curve's word 0,
// loop after loop, with room for three more entries; loop k has r(k)
// curves on entry and r(k) edges on return (a composite curve gives one
// edge per span between its corners; a span whose fit yields nothing is no
// edge). The curves are reordered and turned head to tail in place. area:
// recorded as the new surface's area. capacity: words of blob, on status
// 99 the words needed. fourSided: 1 when the four-sided builder made the
// result. status: GeomBoundarySurfaceStatus (4 also for n below 1 or a
// loop without curves).
void SGM_BUILD_SURFACE_FROM_BOUNDARY(const float* tolerance, int32_t* base, int32_t* curves, int* positions,
                                     const int* n, int* r, const double* area, int* capacity, int32_t* blob,
                                     int* fourSided, int* status);

// box = (0, 1, 0, 1); the surface is not read.
void UV_UNIT_BOX(const int32_t* surface, float* box);

// The surface trimmed by n + 1 loops (loop 1 the outer boundary, the others
// holes). c(k): curves of loop k on entry, edges kept on return (4 for an
// outer loop given without curves, which stands for the whole unit
// square). records: per curve (1-based position of its word 0 in curves,
// kind): kind 2 a curve whose x, y are (u, v) in the unit square, fitted;
// any other kind a model-space curve, projected onto the surface. A curve
// that yields no segment is dropped. capacity: words of blob; status 0, 1
// when a loop could not be closed (or kept no curve) or the result does not
// fit (capacity then the words needed), else the status of the surface's
// edge scan.
void SGM_BUILD_TRIMMED_FROM_CURVES(const int32_t* surface, const int* n, int* c, const int* records, int32_t* curves,
                                   int* fourSided, int* capacity, int32_t* blob, int* status);
