// The state the intersection tracers share while one trace runs: its
// tolerances and step, and the closure, extrapolation and collapsed-edge
// facts of the surfaces traced. A tracer fills the fields it reads when it
// starts; nothing of one trace is read by the next.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

struct TraceState {
  // Two-surface group.
  float smallTolerance = 0.0f;
  float stepLength = 0.0f;
  int closedU1 = 0, closedV1 = 0, closedU2 = 0, closedV2 = 0;
  int extrapolate1 = 0, extrapolate2 = 0;
  int degenerate1 = 0, collapsedAt0First = 0, collapsedAt1First = 0;
  int degenerate2 = 0, collapsedAt0Second = 0, collapsedAt1Second = 0;
  MemWordIndex general1 = 0, general2 = 0;
  // Single-surface group.
  int degenerate = 0, collapsedAt0 = 0, collapsedAt1 = 0;
  int closedU = 0, closedV = 0, extrapolate = 0;
  int poleOnPlane = 0, poleOnPlaneAt0 = 0, poleOnPlaneAt1 = 0;
  float floatEpsilon = 0.0f;
};

// The one state of the program's tracers.
TraceState& SgmTraceState();

// Closure flags of a surface blob: words 22 and 23, or the closure test for
// form 1008.
void SgmTraceSurfaceClosure(const int32_t* surface, int* closedU, int* closedV);

// Releases the property records of the two-surface group and clears their
// indexes; the surface/surface entries call it before and after a trace.
void SgmTraceReleaseGeneralData();
