// One predictor-corrector step of a trace.
#pragma once

#include <cstdint>

// Moves the two-surface trace from the state to the next point of the
// intersection: predicted along the rates by the step length (doubled up to
// three times when a bound crossing makes no progress, halved while the
// predicted surface points lie more than 1 apart), corrected in double
// precision until the surface points meet within pointTol (10 rounds; the best
// point within 10 x pointTol is taken), with the bound and start events. The
// state takes the new point (the rates it started with), the records its last
// double-precision evaluations. fail: the step could not be completed; a
// surface that cannot be evaluated fails the step and leaves the state.
void SS_TRACE_STEP(const int32_t* surface1, const int32_t* surface2, float* state, float* record1, float* record2,
                   const int* nStart, const int* iStart, const float* starts, int* visited, const int* spare1,
                   const int* spare2, int* closed, int* stop, int* fail);

// The surface/plane step: poles lying on the plane captured in the
// predictor, up to 100 corrections that also converge when the change stops
// changing, starts within 0.01 captured, and a pole fallback after repeated
// failed corrections. The foot record is rewritten with the new point.
void SP_TRACE_STEP(const float* plane, const int32_t* surface, float* state, float* record, float* foot,
                   const int* nStart, const int* iStart, const float* starts, int* visited, const int* spare,
                   int* closed, int* stop, int* fail);
