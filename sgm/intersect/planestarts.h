// Start points of the plane tracer on every span of a B-spline surface:
// the plane's value over each span, weighted by the rational weights, is a
// tensor-product polynomial whose Bernstein net bounds it, so that a span
// whose net lies wholly on one side of the plane holds no crossing, and
// the crossings of a span's sides are isolated one by one by the sign
// changes of their nets.
#pragma once

#include <cstdint>
#include <vector>

// What the span search found: crossings of the plane with iso-parameter
// lines of the surface as (u, v) pairs of the blob, each with its
// tangential flag (1 when the surface normal lies within about 3 degrees
// of the plane normal).
struct PlaneSpanStarts {
  std::vector<float> pairs;
  std::vector<int> flags;
  // The search reached its bound on nets (kPlaneSpanNetLimit) before every
  // piece was settled: the starts may miss a branch.
  bool exhausted = false;
};

// Whether the placed control net of a B-spline surface (or of the surface
// its reference names) with positive weights has points on both sides of
// the plane (or on it), so that the surface may meet it; false for other
// surfaces.
bool PlaneSplineNetCrosses(const float* plane, const int32_t* surface);

// Pieces of spans the search may look at for one surface.
constexpr int kPlaneSpanNetLimit = 1 << 18;

// The crossings of the plane (a, b, c, d: a x + b y + c z = d) with the
// sides of pieces of the surface's spans that together settle every
// branch: each span is halved while its net changes sign and the plane's
// value is monotone in neither parameter over it, so that every branch
// inside a piece reaches one of its sides. small is the distance within
// which a point counts as on the plane. False when the surface (or the
// surface its reference names) is no B-spline surface (form 1001) with
// positive weights whose data fit; the pairs are then empty.
bool PlaneSplineSpanStarts(const float* plane, const int32_t* surface, double small, PlaneSpanStarts* out);
