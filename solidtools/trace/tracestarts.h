// Start points reached by a trace: the start nearest to the point where a
// trace ends, and the starts that an accepted step reaches. A trace that
// reaches its own start is a closed loop.
#pragma once

// Finds the start nearest to the state (4-D parameter distance; of equal
// distances the later start): nearest receives it, closed is set when it is
// the trace's own visited start (at any distance), and within a squared
// distance of 0.005 the state's parameters snap onto it (rates kept), it is
// marked visited and so is its seam twin when the trace runs along the seam.
void SS_TRACE_MATCH_START(float* state, const int* iStart, const int* nStart, const float* starts, int* visited,
                          int* nearest, int* closed);

// Marks every start (unvisited, or the trace's own) that the step from old to
// new passed within 0.005 in parameter space, with its seam twin; reaching
// the own start sets closed and stop. A start across the seam of a closed
// surface (further from new than the step is long) is left unmarked.
void SS_TRACE_STARTS_ON_STEP(const float* old, const float* nw, const int* iStart, const int* nStart,
                             const float* starts, int* visited, int* closed, int* stop);

// The surface/plane twins: 2-D distances, a snap within a squared distance of
// 0.001, no seam guard, and a step that does not move stops the trace.
void SP_TRACE_MATCH_START(float* state, const int* iStart, const int* nStart, const float* starts, int* visited,
                          int* nearest, int* closed);
void SP_TRACE_STARTS_ON_STEP(const float* old, const float* nw, const int* iStart, const int* nStart,
                             const float* starts, int* visited, const int* spare, int* closed, int* stop);
