// The smart refit's curve conversion: any curve blob to a piecewise-cubic
// blob (form 101) within a tolerance, and the adapters through which the
// refit, which holds its single-precision values by address, calls kernels
// that take them by value.
#pragma once

#include <cstdint>

// Statuses of RefitCurveBlobToPwc.
constexpr int REFIT_CURVE_OK = 0;
constexpr int REFIT_CURVE_FIT_FAILED = 1;
constexpr int REFIT_CURVE_TOO_FEW_SAMPLES = 2;

// Most samples the refit takes along a curve.
constexpr int REFIT_CURVE_MAX_SAMPLES = 10000;

// Frees the result of the previous call, then (mode other than 1) sets
// *result to a shared buffer holding the curve as a form-101 blob: a copy
// of a form-101 or form-103 blob, otherwise a fit through samples of the
// curve over its whole normalised range within the tolerance clamped to
// [1e-5, 0.1]. The buffer stays valid until the next call of any mode.
// Returns 0 (result set, or mode 1), 1 when the fit fails, 2 when the curve
// samples to fewer than two points; *result is left alone on failure.
int RefitCurveBlobToPwc(int mode, const int32_t* curve, double tolerance, const int32_t** result);

// Words held by the shared result buffer (0 when there is none).
int RefitCurveBufferWords();

// Adapters: each forwards to its kernel, dereferencing the marked arguments.
void SgmCvcompAdapter(int32_t* a, const int32_t* b, const float* tol, float* deviation, int* reversed);
float SurfacePointProjectE3Adapter(const int32_t* a, const int32_t* b, const float* tolerance);
void SgmCurveEvaluateAdapter(const int32_t* blob, const float* t, int order, float* result, int* status);
int DbFSetRealPrefAdapter(int id, const float* value);
// Samples of a curve blob between two normalised parameters within a chord
// tolerance: points and unit tangents (three reals each), at most room.
void GeomSpanSubdivideE2Adapter(const float* t0, const float* t1, const float* tol, const int32_t* blob, int room,
                                float* points, float* tangents, int* count);
void GeomSpanSubdivideE2AdapterB(const float* t0, const float* t1, const float* tol, const int32_t* blob, int room,
                                 float* points, float* tangents, int* count);
// Piecewise-cubic fit through points (mode 3: flagged tangents given).
void PwcFitPointsAdapter(const float* points, int n, int mode, int32_t* blob, float* realScratch, int* intScratch,
                         int* status, const float* tolerance, int* tangentFlags, float* givenTangents, int origin);
void PwcFitPointsAdapterB(const float* points, int n, int mode, int32_t* blob, float* realScratch, int* intScratch,
                          int* status, const float* tolerance, int* tangentFlags, float* givenTangents, int origin);
// A B-spline curve blob (form 102) through the points: the builder's
// arguments in its order, the parameter range's start and end by address.
void Form102FromPointsAdapter(int n, int k, int rational, int tangentFlag, int knotCount, int d, const float* points,
                              const float* weights, float* knots, int transformFlag, const float* matrix,
                              const float* start, const float* end, int origin, int convert, int32_t* blob,
                              int* status);
