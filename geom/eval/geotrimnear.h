// Nearest point of the trimming loops of a trimmed surface to a parameter
// point. Trimming data, words from 0: loop count, parent offset (unread),
// loop box (u min, u max, v min, v max), then per loop its segment count
// and 12-word segments (u cubic P0 P1 T0 T1, v cubic, segment box u min,
// u max, v min, v max; single-precision reals) that close onto the first.
// Points are passed and returned as fractions of the loop box.
#pragma once

#include <cstdint>

// Nearest point of one cubic Hermite segment in the plane (words 0 to 7 of
// a segment) to p (two doubles): its distance, the point and its parameter
// t in [0, 1]; status (when given) 0, or 1 when the search spent its budget
// of halvings (UvHermiteSegmentsNearest): the point is the nearest found,
// not shown to be the nearest.
void HERMITE_SEGMENT_NEAREST_POINT(const double* p, const float* segment, double* distance, double* nearest, double* t,
                                   int* status = nullptr);
// The same answer under the kernels' name: the segment's nearest point over
// all of [0, 1] (a Newton iteration from the middle alone can stop in the
// farther of two local minima).
void HERMITE_SEGMENT_CLOSEST_POINT_2D(const double* point, const float* segment, double* distance, double* foot,
                                      double* t, int* status = nullptr);

// Nearest boundary point of loops first .. last - 1 (0-based) to (a, b):
// (x, y), the segment parameter t and the 1-based loop and segment. Segments
// whose boxes lie farther than the best distance so far are skipped; the
// search starts from the radius of the last result's segment. The best
// segment of each loop is refined by Newton steps, and a result at a
// segment end is compared with the neighbouring segment. With no loop or
// no segment the outputs are loop 0, segment 0, t 0 and the loop-box
// point (0, 0). Keeps the last loop and segment between calls: not
// re-entrant.
void TrimLoopPointEvalRange(const int32_t* data, int first, int last, double a, double b, double* x, double* y,
                            double* t, int* loop, int* segment);
// All loops of the data.
void TRIM_LOOP_POINT_EVAL(const int32_t* data, const double* u, const double* v, double* x, double* y, double* t,
                          int* loop, int* segment);
