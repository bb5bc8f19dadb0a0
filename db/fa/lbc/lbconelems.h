// The loads and boundary conditions applied to an element, its faces or its
// edges, through their application regions and their FE regions.
#pragma once

// Number of distinct LBCs on the element; 0 or a region walk's status.
int DbCountLbcsOnElems(int elemId, int* count);
// Their ids, ascending, when `expected` equals their number; 13000093 when
// it is smaller, 13000157 when it is greater (nothing written then).
int DbGetLbcsOnElems(int expected, int elemId, int* ids);
