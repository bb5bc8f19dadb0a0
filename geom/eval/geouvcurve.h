// Nearest point of a parameter-space Hermite curve to a surface's
// parameter pair.
#pragma once

#include <cstdint>

// The nearest point of m parameter-plane Hermite segments (8 single-
// precision words each: u start, end, start tangent, end tangent, then the
// same for v) to q: the 1-based segment (0 when no segment has finite
// data), the local parameter t in [0, 1], the point (u, v) and its distance.
// settled is false when the search spent its budget of halvings with
// pieces left whose bound lies below the distance found: the point is the
// nearest found, not shown to be the nearest.
struct UvSegmentFoot {
  int segment = 0;
  double t = 0.0, u = 0.0, v = 0.0, distance = 0.0;
  bool settled = true;
};

// Halvings a search may spend beyond eight for every segment.
constexpr long long kUvNearestPieces = 200000;

// Every segment is searched whole: the squared distance of each is a
// polynomial of degree 6 whose Bernstein coefficients bound it from below,
// and pieces are halved, nearest bound first over all segments, until no
// piece's bound lies below the best distance found (to 1e-14 of its square);
// the answer is then polished by Newton steps on its segment. The first of
// equally near points wins, except that a segment's end gives way to the
// next segment's start when that lies as near. pieces is the budget of
// halvings beyond eight a segment.
UvSegmentFoot UvHermiteSegmentsNearest(const int32_t* segments, int m, double qu, double qv,
                                       long long pieces = kUvNearestPieces);

// Nearest point of a parameter-space curve (form 110 holding 2-coordinate
// Hermite segments) to the surface parameters (u, v): (u, v) is carried
// through the orientation code (0..7, others as 0) into the parameter box
// (x0, x1, y0, y1) and the point found (UvHermiteSegmentsNearest) is
// carried back. Outputs (uo, vo), the local parameter t on the segment and
// the 1-based segment, written on status 0 and 3 only; status 1 for a curve
// that is not of that kind, 2 when the curve comes nowhere within 10 of the
// point, 3 when the search spent its budget of halvings: the outputs hold
// the nearest point found, not shown to be the nearest.
void UV_CURVE_NEAREST_POINT_DBL(const int32_t* curve, const int* code, const float* box, const double* u,
                                const double* v, double* uo, double* vo, double* t, int* segment, int* status);

// The parameter-plane point (u, v) of an edge curve of form 110 at t: for
// an iso-parameter line (kinds 1 and 11) the fixed value and t; for one
// holding 2-coordinate Hermite segments (kinds 2 and 12) at t in breakpoint
// units, on the first segment
// whose end breakpoint is not below t (the last one past the end), passing
// over segments of zero length; not clamped, so t outside the breakpoints
// extrapolates the end segments. status 0; 1 for another form or kind, no
// segments, data that run past the blob, or only segments of zero length
// from the one found on.
void EDGE_CURVE_UV_AT_PARAMETER(const int32_t* curve, const double* t, double* u, double* v, int* status);
