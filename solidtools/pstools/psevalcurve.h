// Curves held by the solid-modelling kernel (form 112): evaluation through
// the kernel's point-on-curve evaluator, and the length of a kernel curve.
#pragma once

#include <cstdint>

// Evaluates the curve of the blob's kernel tag at normalised parameter u
// (0 to 1 over the blob's trimmed range): position and up to order % 10
// (at most 3) derivatives with respect to the kernel's parameter, into
// result. data is the blob's data (word 0 the kernel tag of a curve, or of
// an entity whose curve the kernel gives); blob holds the trim words and the
// reversed flag. The parameter is kept inside the kernel's interval; a
// refused evaluation is retried with a nudged parameter or fewer
// derivatives. 0; 1 when the tag names no usable curve; otherwise the
// kernel's last failure code. Failures are reported on standard output.
int SgmPsEvalCadCurve(const int32_t* data, double u, const int32_t* blob, int order, double mapped, double* result);
// The entry of the curve dispatcher; passes its arguments on.
int CrvevlDblForm112(const int32_t* data, double u, const int32_t* blob, int order, double mapped, double* result);

// The length of a kernel curve through the mass properties of its first
// edge: 0; -1 when the curve has no edge or its edges cannot be asked (the
// length untouched); otherwise the kernel's failure code.
int PsCurveLength(int curve, double* length);
int PsCurveLengthEntry(const int* curve, double* length);
