// Cubic records of the element-property orientation definitions evaluated
// by their parametric dimension: a curve (t), a patch (u, v) or a cell (u,
// v, w), three coordinates each, in power form (sgmpowerform.h). The basis
// kind picks the degree of a patch or cell: 2 linear, 3 quadratic, any
// other value cubic. Every argument by reference.
#pragma once

// Derivative flag 0: the point (3 values). Flag 1: a curve's point and
// dP/dt then 6 zeros (12 values); a patch's point, dP/du, dP/dv and
// d2P/dudv (12); a cell's point, dP/du, dP/dv, dP/dw, d2P/dudv, d2P/dudw
// and d2P/dvdw (21). Any other dimension or flag writes nothing. Returns 0.
int CUBIC_RECORD_EVAL(const int* kind, const int* dimension, const float* record, const float* params, const int* flag,
                      float* result);
