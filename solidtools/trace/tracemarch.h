// Direction and step length of the march along an intersection curve.
#pragma once

// The unit tangent of the curve (n1 x n2, turned by the direction sign +1 or
// -1) as parameter rates du1, dv1, du2, dv2 of the state, from the
// single-precision evaluation records of both surfaces at the state. A rate
// leaving a bound that is not closed is dropped when it is below 1% of the
// larger rate of its surface and stops the trace otherwise. Surfaces that
// touch (normals parallel within a sine of 1e-4) set stop and tangent and
// leave the rates. tangent is cleared on entry; stop is never cleared.
void SS_TRACE_DIRECTION(float* state, const float* record1, const float* record2, const int* direction, int* stop,
                        int* tangent);

// The surface/plane twin (plane normal from the foot record): near a pole
// that lies on the march a rate running into it is cut to reach it; a
// small outward rate (below 10% of the other) is dropped at a bound.
void SP_TRACE_DIRECTION(float* state, const float* record, const float* foot, const int* direction, int* stop,
                        int* tangent);

// The step length: baseStep over the curvature of the intersection curve,
// kept between 0.1 x baseStep and baseStep (0.1 x baseStep where a normal
// vanishes), then scaled by the ratio of the distance to a bound and the rate
// of every parameter the step would carry out of the square.
void SS_TRACE_STEP_LENGTH(const float* state, const float* record1, const float* record2, float* step);
// The surface/plane twin: a bound factor of 0 or below is not applied.
void SP_TRACE_STEP_LENGTH(const float* state, const float* record, const float* foot, float* step);
