// Values of cubic polynomials in power form. Single precision, every
// argument by reference.
#pragma once

// result(i) = a t^3 + b t^2 + c t + d from the power record (a, b, c, d) of
// coordinate i, for the n coordinates of the record; n <= 0 writes nothing.
void CUBIC_SEG_EVAL(const float* record, const float* t, const int* n, float* result);
