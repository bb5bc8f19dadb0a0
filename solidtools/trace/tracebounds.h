// Parameter bounds during a trace: a step that crosses a bound is cut back
// onto it (or onto a pole, or a start point close by), the starts it passed
// are marked, and an accepted point on a bound with its rate pointing out of
// the parameter square ends the trace.
#pragma once

// nw is the predicted or corrected point, old the last accepted one (rates of
// old decide the direction). Moves nw back onto the first bound the step
// reaches; onto a collapsed bound (stop set) when it is a pole; onto the
// nearest start (stop set, marked visited with its seam twin) when that lies
// within 5% of the step's parameter length. The starts the cut-back step
// passes are marked.
void SS_TRACE_BOUNDARY_CROSSING(float* nw, const float* old, const int* nStart, const float* starts, int* visited,
                                int* stop);
// Marks the unvisited starts lying (within 1e-3) on the step's parameter
// segments of both surfaces.
void SS_TRACE_MARK_PASSED_STARTS(const float* old, const float* nw, const int* nStart, const float* starts,
                                 int* visited);
// The first parameter within 1e-4 of a bound with a rate beyond 1e-4 out of
// the square is put on the bound, the trace stops (closed cleared) and the
// nearest start is matched.
void SS_TRACE_BOUNDARY_STOP(float* state, int* stop, const int* iStart, const int* nStart, const float* starts,
                            int* visited, int* closed);

// Surface/plane twins: a rate negligible against the other (5%) crosses no
// bound; a crossing always stops and marks the nearest start, moving onto it
// when it lies within the step's length; a bound stop needs a rate that is not
// negligible.
void SP_TRACE_BOUNDARY_CROSSING(float* nw, const float* old, const int* nStart, const float* starts, int* visited,
                                int* stop);
void SP_TRACE_MARK_PASSED_STARTS(const float* old, const float* nw, const int* nStart, const float* starts,
                                 int* visited);
void SP_TRACE_BOUNDARY_STOP(float* state, int* stop, const int* iStart, const int* nStart, const float* starts,
                            int* visited, int* closed);
