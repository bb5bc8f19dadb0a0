// The centre and radius of the circle that matches a curve around a
// parameter: an arc from its own data, any other curve from three points
// close together around the parameter.
#pragma once

#include <cstdint>

// Codes of ARC_CENTER_RADIUS_DBL.
constexpr int SGM_ARC_CENTER_OK = 0;
constexpr int SGM_ARC_CENTER_EVAL_FAILED = 1;
constexpr int SGM_ARC_CENTER_NO_CHORD = 2;
constexpr int SGM_ARC_CENTER_STRAIGHT = 3;

// The curve's point at t, and the centre and radius of the circle through
// three of its points around t (computed in double precision): 0; 1 when an
// evaluation fails; 2 when the outer points coincide (radius 0, the point
// as centre); 3 when the points lie on a line (radius and centre unset).
int ARC_CENTER_RADIUS_DBL(const int32_t* blob, float t, float* radius, float* point, float* centre);

// By id, at the middle of the curve or at t: 0 (radius -1 for a straight
// curve, the centre then unchanged; radius 0 and the point as centre when
// the curve closes on itself around t); 1 when an evaluation fails; the
// curve read's status (outputs unwritten). Failures are reported.
int SgmGetArcCenterRadius(int curveId, float* point, float* centre, float* radius);
int SgmUGetArcCenterRadius(int curveId, float t, float* point, float* centre, float* radius);
