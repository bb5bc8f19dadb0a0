// Nearest parameter of a curve to a point in double precision: the search
// over every span of the curve, and the equal-step helpers (the squared
// distance sampled at n parameters, a bracket refined by Brent's
// minimisation with first derivatives).
#pragma once

#include <cstdint>

// Callback: (t, point, curve, f out, f' out).
using CrvNearestParamFn = void (*)(double t, const double* point, const int32_t* curve, double* f, double* df);

// f = |C(t) - P|^2 and f' = 2 (C(t) - P) . C'(t) by the curve evaluator
// (its status is not looked at).
void CrvNearestParamDistDbl(double t, const double* point, const int32_t* curve, double* f, double* df);

// n samples t_i = t0 + i (t1 - t0) / (n - 1): f and f' into the tables and
// *best the 1-based index of the smallest f below 1e10 (the first of equal
// ones; 0 for none), moved to the other end of a curve whose two ends are
// equally near (within 0.001 of the best) when f grows from the start or
// falls towards the end.
void CrvNearestParamSampleDbl(const double* point, const int32_t* curve, double t0, double t1, CrvNearestParamFn fn,
                              int n, double* fTable, double* dfTable, int* best);

// Brent's minimisation over the bracket (ax, bx, cx), bx inside, with
// relative tolerance tol (plus 1e-10): the abscissa and value of the
// minimum; status 1 when 100 iterations did not converge (the best point
// is still written), else 0.
void CrvNearestParamBrentDbl(const double* point, const int32_t* curve, double ax, double bx, double cx,
                             CrvNearestParamFn fn, double tol, double* tMin, double* fMin, int* status);

// The parameter t in [0, 1] of the curve point nearest to point and that
// point in out (3 doubles): the nearest point over every knot span of a
// B-spline (CrvNearestParamOverSpans; for other forms the whole range as one
// span, started from the best of 101 equal steps refined by Brent's
// minimisation), far points included; the answer always lies on the curve. Returns
// 0; the evaluator's non-zero status when the curve gives no point at t
// (out then holds what the evaluator left).
int CrvNearestParamDbl(const double* point, const int32_t* curve, double* t, double* out);

// The parameter of the curve's nearest point to point over [0, 1]: every
// span between the count break values (ascending; those outside (0, 1)
// are left out) sampled at least eight times and 256 times in all, steps
// whose chord passes 1/256 of the polygon's length halved (a few rounds, at
// most 8192 samples); every step whose chord comes nearer than the best
// point found so far by less than its length starts a Newton descent of the
// squared distance (second derivatives, steps halved until the distance
// drops, an end held while the slope points out of the range) at the foot
// of the point on its chord (kept inside the step), kept to the step's span
// (its upper end a few rounding steps short of the joint, where the span's
// own derivatives hold), nearest chords first, every one whose chord
// and bulge may still come nearer than the best point and whose step holds
// no minimum found before; a sample nearer than every descent (a joint of a
// C0 curve) is taken. A from in [0, 1] starts a first descent that bounds
// the search from above (outside that range there is none); from (0 when
// outside the range) is returned when nothing evaluates.
double CrvNearestParamOverSpans(const double* point, const int32_t* curve, const double* breaks, int count,
                                double from);
