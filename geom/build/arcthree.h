// The circular arc (form 104) that starts at a first point, passes through
// a second and ends at a third, with its centre, and the small routines it
// is built from. Every argument by reference.
#pragma once

#include <cstdint>

// Selector 1: 1e-6; selector 2: -1e9; any other leaves the value.
void SELECT_SMALL_TOLERANCE(const int* selector, float* value);
// The points moved so that point 1 is the origin and scaled so that their
// box is 100 units large (an x extent not above the minimum size counts as
// 1, larger y or z extents take over); scale, origin (point 1) and the
// moved points out.
void THREE_POINTS_NORMALISE(const float* p1, const float* p2, const float* p3, const float* minimumSize, float* scale,
                            float* origin, float* q1, float* q2, float* q3);
// Unit normal of the plane of three points; status 1 when a direction
// cannot be normalised (coincident or collinear points).
void THREE_POINTS_PLANE_NORMAL(const float* p1, const float* p2, const float* p3, const float* tolerance, float* normal,
                               int* status);
// A rotation (3 x 3, rows) taking the unit normal to (0, 0, 1): about x,
// then about y; a projected component of length 1e-6 or less needs no turn.
void ROTATION_NORMAL_TO_Z(const float* normal, float* rotation);
// The circle through three points of the xy plane: centre (x, y), radius and
// the start and end angles (degrees) of the arc from point 1 through point
// 2 to point 3 counter-clockwise, or of the reversed arc when point 2 is not
// on that way; the start is lowered by 360 when the end lies below it.
// status 1 for a singular system or a radius below the minimum.
void CIRCLE_THROUGH_THREE_POINTS_2D(const float* p1, const float* p2, const float* p3, const float* minimumRadius,
                                    float* centre, float* radius, float* startAngle, float* endAngle, int* status);
// The arc from p1 through p2 to p3 (GEOM_ARC_WORDS words) and its centre;
// status 1 (nothing written) for points too close together, collinear
// points or a radius below the minimum in the frame where the points' box
// is 100 units large. Unassociated database geometry is deleted on return.
void ARC_THROUGH_THREE_POINTS(const float* p1, const float* p2, const float* p3, const float* minimumRadius,
                              float* centre, int32_t* blob, int* status);
