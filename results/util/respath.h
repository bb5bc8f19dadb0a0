// Path results: the values of a result at points in space, interpolated
// from the element-node values of the element of the current group that
// contains each point.
#pragma once

struct SmValue;

// Rows of stride floats per point (zero for a point outside every element
// of the current group), per component the 1-based rows of the smallest and
// largest values (6 entries each; ties keep the earlier row) and the element
// id per point (0 when none). The result is read as real values and brought
// to the element nodes, averaged over all elements, derived and expressed in
// the frame (an id; -99 as is). 4500001 when the stride is below the
// derivation's component count; statuses of the result, the request, the
// current group and the locator are passed on.
int ResUtlCExtractPathResults(const int ids[5], int count, const float* points, const char* derivation, int frameId,
                              int stride, int unused, float* values, int* minimum, int* maximum, int* elemPerPoint);
// The same with a coordinate text. The elements found become the target
// list of an object of the request's own (the current result keeps its
// lists), so that element nodes are averaged over them.
int ResUtlInterpolatePath(const int ids[5], int count, const float* points, const char* derivation,
                          const char* coordinate, int stride, float* values, int* minimum, int* maximum,
                          int* elemPerPoint);
// The script form: a new real array of the values (1 .. count, and 1 ..
// components of the derivation when there are several) and, when a cell is
// given, a new integer array of the element per point. 4500004 for no
// points, the derivation's status for an unknown name, 4500017 when the
// derivation does not fit the result, 4500003 when an array cannot be made.
int ResUtlExtractPathResults(const int ids[5], int count, const float* points, const char* derivation,
                             const char* coordinate, SmValue* values, int* minimum, int* maximum,
                             SmValue* elemPerPoint);
