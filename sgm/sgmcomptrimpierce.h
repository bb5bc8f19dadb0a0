// Where the projection line of a composite trim surface pierces one of its
// sub-surfaces, the warning when a sub-surface turns nearly parallel to the
// line ("approaching vertical") with its markers, and the line/plane
// intersection of the composite evaluator.
#pragma once

#include <cstdint>

// The vertical-surface warning of a piercing.
constexpr int SGM_MSG_COMPOSITE_VERTICAL = 38000199;

// The parameters (u, v) where the line (point Q, direction D: six doubles)
// pierces the surface, starting from the history's predicted (u, v)
// (history: predicted start, then the last three results, eight doubles)
// unless useHistory is 0 or the prediction lies more than 0.75 from 0.5,
// then from (0.5, 0.5). out: the surface's point, unit normal, Su and Sv
// there, to order 3 when order >= 2; surfacePoint: the surface point and
// its distance from the line. status 0 converged inside; -1 (-2) stopped on
// a u (v) edge with the line passing more than 0.0001 beside it (-3 both;
// out's point is then the line's point in the tangent plane); 3 no
// piercing; another positive value the failing evaluation's status. The
// history is shifted and the next start predicted (with useHistory), or
// every pair set to the result.
void CompTrimSfPierceSubSrf(int useHistory, const double* line, const int32_t* surface, int order, double* history,
                            double* out, double* surfacePoint, int* status);
// The iteration behind it, on the line through the points P1 and P2 (six
// doubles): a start grid (every eighth of each parameter, every knot line
// and every span's middle) when (u, v) lies more than 0.9 from 0.5 or the
// Newton iteration in the tangent plane does not converge, then the
// iteration, its steps kept in their span from the grid on; a step that
// does not move (u, v) ends it only on an edge. u and v are read and
// written back. A line within a tenth of a
// degree of the tangent plane is warned about, at most once a minute of
// processor time.
void CompTrimSfPierceIterate(const double* line, const int32_t* surface, double* u, double* v, double* out,
                             double* surfacePoint, int* status);

// Markers of the warnings: kind 0 closes the marker segment, 1 draws a
// point of three floats, 2 of three doubles, in the vertical style (style
// 0) or the gap style; 0, or 1 for another kind. Every call composes the
// legend of the two styles from the preferences.
int CompTrimSfMrkDrw(int kind, const void* point, int style);
// The legend the last marker call composed.
const char* CompTrimSfLegend();
// The processor-time clock of the warning's rate limit, in seconds (the
// process's processor time without one).
void CompTrimSfSetClock(double (*seconds)());

// The line (point Q, direction D) against the plane (point, normal): 0 and
// the intersection with offset 0; 1 when the line is parallel to the plane
// within 1e-12, point Q + D and offset the signed distance of Q from it.
int IntersLinPlaDbl(const double* line, const double* plane, double* point, double* offset);
