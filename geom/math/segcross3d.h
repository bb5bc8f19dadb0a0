// Whether two straight space segments cross. Every argument by reference.
#pragma once

// 1 when the segments AB and CD cross: with d1 = B - A, d2 = D - C and
// n = d1 x d2, |n|^2 above 1e-12 and the parameters of the lines' closest
// points, ((C - A) x d2) . n / |n|^2 along AB and ((C - A) x d1) . n / |n|^2
// along CD, both strictly between 0.001 and 0.999; else 0 (parallel
// segments too). Single precision.
int SEGMENTS_CROSS_3D(const float* a, const float* b, const float* c, const float* d);
