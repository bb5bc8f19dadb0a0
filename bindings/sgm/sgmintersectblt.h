// Built-ins of the intersection routines for the command language: the
// relation of two planes and the points where a curve crosses a plane.
#pragma once

struct SmValue;

// get_plane_plane_info(p1[3], n1[3], p2[3], n2[3], tol, OUT angle, OUT
// distance, OUT relation): the result is the relation code as well (0
// intersecting, 1 parallel, 2 degenerate).
void SmBltGetPlanePlaneInfo(int argc, SmValue* argv, SmValue* result);
// intersect_plane_curve(plane, curve blob, maximum, OUT count, OUT points):
// x, y, z and parameter of each crossing; no result value. A curve blob
// shorter than its own length word is reported (7000005) and not read.
void SmBltIntersectPlaneCurve(int argc, SmValue* argv, SmValue* result);

// intersect_curve_curve(curve1, curve2, tol, n, OUT count, OUT params,
// OUT distances, OUT points1, OUT points2): up to 10 pairs of points where
// the curves meet (always at least the closest pair); the value is the
// number of those pairs whose distance lies within tol (0 when the curves
// do not meet). A
// curve blob shorter than its own length word is reported (7000005) and
// not read.
void SmBltIntersectCurveCurve(int argc, SmValue* argv, SmValue* result);

// Registers the intersection built-ins whose routines are present.
void SgmBltIntersectRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry.
void SgmBltIntersectRegister();
