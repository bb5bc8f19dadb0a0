// Transformation of blocks of points by a 4 x 4 matrix (by reference).
#pragma once

// points: *nb blocks of 3 N reals each (the N x values, then the y values,
// then the z values), N = 4^(*order - 1); m: 4 x 4 stored by columns. Each
// row (x, y, z, w) becomes the first three components of m . (x, y, z, w),
// where w is 1 in the first 2^(*order - 1) rows of the row list 1, 2, 5, 6,
// 17, 18, 21, 22 and 0 elsewhere. An order outside 1 to 4 or *nb <= 0
// changes nothing.
void MATRIX4_SOLVE(float* points, const int* nb, const int* order, const float* m);
