// Where a curve's definition breaks, and at which of those places it turns
// a corner: the exact parameters at which its stored pieces meet (knots,
// segment and vertex bounds, composite members, the pieces of a base curve
// under an offset, projection or reference, and the crossings of a curve
// on a surface with the surface's own joints), read from the stored values
// in double precision, never merged.
#pragma once

#include <cstdint>
#include <vector>

// The joints of a surface blob's unit square: u values and v values, false
// when it has none to give.
using GeomSurfaceJointsFn = bool (*)(const int32_t* surface, std::vector<double>* u, std::vector<double>* v);

// The parameters of the curve blob strictly inside (0, 1), over its range
// and direction, at which its stored pieces meet, ascending and distinct:
// B-spline knots (102), the segment bounds of piecewise forms (101, 103,
// 109, 116, 117), polyline vertices (108), the equal pieces of form 114,
// the member bounds of a composite (105) and its members' own joints, the
// joints of the base of an offset (113), a projection (120) or a reference
// (119), and of a curve on a surface (110) its parameter-plane segments'
// bounds and, with surfaceJoints, where its (u, v) crosses a joint of the
// surface (every crossing of a segment's u or v cubic with a joint value).
// Forms of one smooth piece and data that do not fit the blob give none.
std::vector<double> GeomCurveJointParams(const int32_t* blob, GeomSurfaceJointsFn surfaceJoints = nullptr);

// A corner of a curve: a joint at which the first derivatives a little way
// into the two sides differ by more than a thousandth of the longer.
struct GeomCurveCorner {
  double t;
  // The derivative on the side of smaller t and on the side of larger t.
  double left[3], right[3];
};

// The corners of the curve strictly between t0 and t1 in order from t0 to
// t1 (either may be the larger), found among GeomCurveJointParams.
std::vector<GeomCurveCorner> GeomCurveCorners(const int32_t* blob, double t0, double t1,
                                              GeomSurfaceJointsFn surfaceJoints = nullptr);
