// The LBCs that act on an element: through its application regions or its
// evaluated FE regions, on the element itself, its faces or its edges.
#pragma once

// Number of distinct LBCs; 0 or the failing walk's status.
int DbCountLbcsOnElems(int elementId, int* count);
// Their ids in increasing order. count must equal the number found:
// 13000093 when it is smaller, 13000157 when it is larger (nothing copied).
int DbGetLbcsOnElems(int count, int elementId, int* ids);
