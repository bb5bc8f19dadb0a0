// Locating points in elements: for each point the element (of a set of
// elements) that contains it, the interpolation weights of that element's
// nodes at the point and the point's parametric coordinates. Solids contain
// the points inside their volume, shells and bars those on them (within a
// thousandth of the element's size). Points on a shared boundary go to the
// element of the lowest index position.
#pragma once

// Locates n points (x, y, z each) among the elements at the index
// positions. Per point: weights (stride floats, one per element node slot,
// zeros past the element's nodes), the element id (0 when not found), the
// parametric coordinates (3 floats) and the not-found flag (1 when not
// found). 0, or the model entity index's status.
int ResLocatePoints(int elementCount, const int* elemPositions, int n, const double* points, int stride, float* weights,
                    int* elemIds, float* parametric, int* notFound);
// The largest node count among the elements of a group; 0 without elements.
int ResGroupMaxNodes(int groupId, int* count);
// The same over the elements of a group (the index validated first).
int GroupLocatePoints(int groupId, int n, const float* points, int stride, float* weights, int* elemIds,
                      float* parametric, int* notFound);
