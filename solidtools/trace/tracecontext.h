// Shared state and records of the solid-modeller intersection tracing: the
// two-surface family (SS_) marches along the curve where two surfaces meet,
// the surface/plane family (SP_) along the curve where a surface meets a
// plane. Every routine takes its arguments by reference, reals in single
// precision; start indexes are 1-based.
//
// Trace state (TraceState): two-surface 8 reals u1, v1, du1, dv1, u2, v2,
// du2, dv2 (the rates are parameter changes per unit length along the curve);
// surface/plane 4 reals u, v, du, dv. Start list: 4 reals a start (u1, v1,
// u2, v2) or 2 (u, v), with a parallel array of visited flags.
// Evaluation record (SurfaceEvalRecord): 7 vectors P, N, Pu, Pv, Puu, Pvv,
// Puv (21 reals). Plane (TracePlane): a, b, c, d with unit (a, b, c); foot
// record (PlaneFootRecord): the projection Q of the surface point, then the
// plane normal.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Positions in a two-surface trace state and start point.
enum SsTraceIndex { SS_U1 = 0, SS_V1 = 1, SS_DU1 = 2, SS_DV1 = 3, SS_U2 = 4, SS_V2 = 5, SS_DU2 = 6, SS_DV2 = 7 };
enum SsStartIndex { SS_START_U1 = 0, SS_START_V1 = 1, SS_START_U2 = 2, SS_START_V2 = 3 };
constexpr int SS_START_WIDTH = 4;
constexpr int SP_START_WIDTH = 2;
constexpr int TRACE_EVAL_RECORD = 21;

struct IntersectTraceContext {
  float pointTol = 0.0f;  // a point within it lies on both surfaces
  float baseStep = 0.0f;  // largest step of the march
  int closedU1 = 0, closedV1 = 0, closedU2 = 0, closedV2 = 0;
  int closedU = 0, closedV = 0;
  // Per surface (index 0: surface 1 or the one surface of the plane
  // family): 0 no collapsed bound, 1 a bound in u collapses to a pole, 2 a
  // bound in v; the low (parameter 0) and high (parameter 1) flags say which.
  int collapseKind[2] = {0, 0};
  int collapseLow[2] = {0, 0};
  int collapseHigh[2] = {0, 0};
  int poleOnPlane = 0, poleLowOnPlane = 0, poleHighOnPlane = 0;
  float epsilon = 0.0f;  // single-precision machine epsilon (plane family)
  MemWordIndex nearPointData1 = 0, nearPointData2 = 0;
};

// The one context of the process: written by an intersection's set-up, read
// by every tracing routine.
IntersectTraceContext& IntersectTraceContextGet();

// Output record widths of the modes: two-surface 1 -> 4 (u1, v1, u2, v2),
// 2 -> 6 (mid-point, unit tangent), 3 -> 12 (as 2, unit normals of both
// surfaces); surface/plane 1 -> 2 (u, v), 2 -> 6, 3 -> 9 (as 2, unit surface
// normal), 4 -> 6 (u, v, 0, du, dv, 0). 0 for an unknown mode.
int SsTraceRecordWidth(int mode);
int SpTraceRecordWidth(int mode);

// Appends the point of state as record count + 1 of output (record width
// `width`, room for `capacity`): dropped when the surface points lie more than
// 10 x pointTol apart or repeat the last record within 1e-6; full set and count
// set to capacity when there is no room.
void SS_TRACE_RECORD_POINT(const float* record1, const float* record2, const float* state, float* output,
                           const int* capacity, const int* mode, const int* width, int* count, int* full);

// The surface/plane twin: dropped when it repeats the last record, or when the
// surface point lies more than 10 x pointTol from the plane and two records
// exist; full set (count kept) when there is no room.
void SP_TRACE_RECORD_POINT(const float* record, const float* foot, const float* state, float* output,
                           const int* capacity, const int* mode, const int* width, int* count, int* full);
