// Small geometric routines of the curve and surface builders: crossing and
// orientation tests, point in polygon, segment splitting, conditioning of
// point sets, frames from directions and bookkeeping of parameter and index
// lists. Single precision, by reference unless said otherwise.
#pragma once

// 1 when CD crosses the mirror of AB through A (ends excluded by 0.001).
int LINE_PAIR_CROSSING_TEST(const float* a, const float* b, const float* c, const float* d);
// 1 when the loop of n parameter-space segments runs clockwise (or is
// degenerate or empty), else 0.
int UV_LOOP_IS_CLOCKWISE(const int* n, const float* segments);
void ARRAY_COPY_BACKWARD(const int* source, int* destination, const int* n);
int QUAD_OPPOSITE_SIDE(const int* side);
// Splits a space segment at t: the segment keeps 0..t, second gets t..1.
void PWC_SEGMENT_SPLIT_AT(float* segment, const float* t, float* second);
// 3 n + 1 parameter points of a loop of n parameter-space segments.
void UV_LOOP_POLYGON(const int* n, const float* segments, float* points);
// 1 inside, -1 outside, 0 on a vertex or an edge (within the tolerance).
void POINT_IN_POLYGON_WINDING(const float* point, const float* polygon, const int* count, const float* tolerance,
                              int* result);
// Moves the points (c reals each) so that the first is the origin and
// scales them so that the largest coordinate range is 100.
void POINTS_NORMALIZE_TO_100(float* points, const int* m, const int* c, const float* tolerance, float* scale,
                             float* work);
void VEC_REMOVE_COMPONENT(const float* a, const float* b, float* result);
// Rotation (by columns) whose third column points from origin to target and
// whose second follows the reference's part across that direction.
void FRAME_FROM_DIRECTION_AND_REFERENCE(const float* origin, const float* target, const float* reference,
                                        float* matrix);
float VEC3_NORM_OF_COMPONENTS(const float* x, const float* y, const float* z);
int ARRAYS_EQUAL_WITHIN(const float* a, const float* b, int rows, int columns, float tolerance);
// Bisects the parameter list until it holds the wanted count or the next
// pass would reach the capacity; the count reached in *result.
void PARAM_LIST_BISECT_UNTIL(const int* count, float* list, const int* capacity, const int* wanted, int* result);
// The common refinement of two lists of consecutive index ranges (pairs
// lower, upper; only the upper ends read), written over the first; at most
// 20 ranges. Returns the new count.
int INDEX_RANGES_REFINE(int* n, int* ranges, const int* m, const int* second);
