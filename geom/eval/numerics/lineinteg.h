// Integrals along iso-parameter lines of a trimmed surface (form 1002, 1030),
// over the stretches of the line inside its trimming loops: the inner
// integral of the area, centroid and inertia integrals that a driver forms
// line by line. Every argument by reference.
#pragma once

#include <cstdint>
#include <vector>

// Integrand: the surface evaluation at order 1 (point, normal, dP/du,
// dP/dv: 12 reals) in, the component values out.
using SrfLineIntegrand = void (*)(const float* evaluation, float* values);

// Values of the running parameter at which the line where parameter
// direction (1: u, 2: v) equals value crosses the trimming loops of the
// trimming data parent (the data of a form-1002 blob: loop count, base
// position, box, then the loops); sorted, so that consecutive pairs bound
// the stretches inside. tolerance bounds the residual of the crossing
// solve. status 0; 1 when the loops do not give an even count on the line
// or more than capacity crossings (count then the number of crossings).
void TRIM_ISO_LINE_CROSSINGS_DBL(const int32_t* parent, const int* direction, const double* value,
                                 const double* tolerance, const int* capacity, int* count, double* crossings,
                                 int* status);
// The crossings of one 12-word segment of the trimming data with the same
// line, appended unsorted to out: the loops' crossings are those of all
// their segments.
void TrimIsoSegmentCrossings(const int32_t* segment, int direction, double value, double tolerance,
                             std::vector<double>* out);
// Single-precision entry: status of the solve, or 2 when there are more than
// maxCount crossings (nothing copied). The line integrals below take every
// crossing, however many.
void TRIM_LINE_CROSSINGS(const int32_t* parent, const int* direction, const float* value, const float* tolerance,
                         const int* maxCount, int* count, float* crossings, int* status);
// sums[0 .. components-1] = the integral over the line's stretches inside
// the trimming, in the running parameter normalised over the loops' box,
// with Gauss points on pieces split at every break value (fractions of the
// running range, increasing), each piece of positive width integrated
// however narrow; each point of the loops' square is
// evaluated at the parameters that the blob's orientation code maps onto
// it. A composite (1030) runs over its base's trimming. Sums stay 0 for a
// blob that is no trimmed surface; without usable crossings the whole line
// is taken.
void SRF_LINE_INTEG(const int32_t* blob, const int* direction, const float* value, const int* breakCount,
                    const float* breaks, SrfLineIntegrand integrand, const int* components, float* sums);

// What line integration asks of the field layer, filled at start-up: the
// value of a field at a point (x, y, z); 0, or the evaluation's status.
struct SrfLineFieldHooks {
  int (*fieldValue)(int fieldId, const float* point, float* value) = nullptr;
};
void SrfLineIntegSetFieldHooks(const SrfLineFieldHooks& hooks);
// The installed entries, for the other integration kernels.
const SrfLineFieldHooks& SrfLineIntegFieldHooks();

// As SRF_LINE_INTEG with each sample weighted by the field's value at the
// sample point transformed by the 4 x 4 matrix (by columns); at most 50
// crossings a line. Returns 0, or the
// status of a field evaluation that failed (the sums then hold what was
// added so far); 1 when no field evaluator is installed.
int SRF_LINE_INTEG_FIELD(const int32_t* blob, const int* direction, const float* value, const int* breakCount,
                         const float* breaks, SrfLineIntegrand integrand, const int* components, const int* field,
                         const float* matrix, float* sums);
