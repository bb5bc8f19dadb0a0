// Seams of closed parameters during a trace, and the correction that moves a
// point near the intersection onto it.
//
// Seam twins: on a surface closed in a parameter, start points at 0 and at 1
// of it with the same other parameter are one point of the curve; reaching
// one reaches both.
#pragma once

// Marks visited the first other start point that is the seam twin of start
// `index` (1-based) on surface 1 or surface 2 of the context. A start at an
// interior value of a closed parameter of surface 2 marks nothing.
void SS_TRACE_MARK_SEAM_TWIN(const int* index, const int* nStart, const float* starts, int* visited);
void SP_TRACE_MARK_SEAM_TWIN(const int* index, const int* nStart, const float* starts, int* visited);

// A trace whose first direction leaves the parameter square through a seam
// at its start point iStart moves onto the twin across the seam: the state
// takes the twin's parameters, iStart becomes the twin (marked visited) and
// the old start is unmarked. No twin: stop is set. A visited twin: nothing
// changes. direction is not read.
void SS_TRACE_SEAM_JUMP(const int* nStart, const float* starts, float* state, int* iStart, int* visited,
                        const int* direction, int* stop);
void SP_TRACE_SEAM_JUMP(const int* nStart, const float* starts, float* state, int* iStart, int* visited,
                        const int* direction, int* stop);

// Parameter changes that bring the two surface points together to first
// order (e = P1 - P2; records in double precision), holding fixed the one
// parameter whose removal leaves the best-conditioned 3 x 3 system. fail 1
// (changes not written) when every such system is singular (|det| < 1e-6).
void SS_TRACE_CORRECT(const double* record1, const double* record2, const double* e, float* du1, float* dv1, float* du2,
                      float* dv2, int* fail);

// Parameter changes that bring the surface point onto the plane (e = P - Q',
// Q' its projection): along the surface's steepest approach to the plane, by
// the linearised plane offset. fail 1 when e has no part in the tangent plane,
// the normal vanishes, or the move does not change the offset.
void SP_TRACE_CORRECT(const float* plane, const double* record, const double* e, float* du, float* dv, int* fail);
