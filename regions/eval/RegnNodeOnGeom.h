// Which of a set of nodes or points lie on a curve or surface: per-axis
// deviations from the nearest point on the geometry, compared with a
// tolerance as a box test. Statuses: 0 success; 1111 no curve or surface;
// 3333 no node or point; 4444 tolerance not above 0; 67001003 out of memory;
// 1000564 / 1000547 a curve / every curve unreadable; 1000716 / 1000707 a
// surface unreadable / no surface read; 48000004 nodes unreadable.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// The accepted node ids go into acceptedIds (room for nodeCount). The
// search count counts examined (node, curve) pairs within searchDistance on
// every axis; maxDeviation is the largest per-axis deviation of an accepted
// node.
int RegnNodeOnCurve(float tolerance, int curveCount, const int* curveIds, int nodeCount, const int* nodeIds,
                    int* acceptedCount, int* acceptedIds, float searchDistance, int* searchCount, float* maxDeviation);
// As RegnNodeOnCurve; only the first surface id is used.
int RegnNodeOnSurface(float tolerance, int surfaceCount, const int* surfaceIds, int nodeCount, const int* nodeIds,
                      int* acceptedCount, int* acceptedIds, float searchDistance, int* searchCount,
                      float* maxDeviation);

// (u, v) against the domain of a surface blob: 0 inside, 1 on the
// boundary, -1 outside. Untrimmed surfaces against the unit square with
// tolerance 0.0001; genSrf is not used.
void RegnPointOnSurfaceCheck(const int32_t* blob, double u, double v, MemWordIndex genSrf, int* result);
// Which of the points (3 reals each) lie on the surface within the
// tolerance: flags 1 or 0, and the nearest points on the surface.
int RegnPointOnSurface(float tolerance, int surfaceId, int pointCount, const float* points, float* nearest, int* flags);
int RegnPointOnSurfaceEntry(float tolerance, int surfaceId, int pointCount, const float* points, float* nearest,
                            int* flags);

// The switch "fem_geo_lbc_prox_check" (environment preference, else
// database preference 1106, else 0).
void RegnGetProxCheckFlag(int* flag);
