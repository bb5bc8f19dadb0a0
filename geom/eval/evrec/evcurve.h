// Evaluation of curve evaluator records by type, and the request and result
// records that the curve and surface evaluators share.
#pragma once

#include <cstdint>

#include "geom/eval/evrec/evrecord.h"

// Point and first to third derivatives of a curve.
struct EvCurveResult {
  double v[4][3];
};

// Bits of a surface request: which members of EvSurfResult to compute (the
// point is always computed).
using EvSurfRequest = uint32_t;
enum : EvSurfRequest {
  kEvSu = 0x001,
  kEvSv = 0x002,
  kEvUnitNormal = 0x004,
  kEvSuu = 0x008,
  kEvSuv = 0x010,
  kEvSvv = 0x020,
  kEvSuuu = 0x040,
  kEvSuuv = 0x080,
  kEvSuvv = 0x100,
  kEvSvvv = 0x200,
  kEvNormal = 0x400,
};

// Members of EvSurfResult in order.
enum EvSurfMember { kEvP, kEvU, kEvV, kEvN1, kEvUU, kEvUV, kEvVV, kEvUUU, kEvUUV, kEvUVV, kEvVVV, kEvN };

struct EvSurfResult {
  double v[12][3];
};

// Derivative orders along u and v that a request needs.
int EvSurfOrderU(EvSurfRequest request);
int EvSurfOrderV(EvSurfRequest request);

// Curve record at t to derivative order 0..3. An unknown type prints
// "evcrve: Unknown curve type <type>" and leaves the result unchanged.
void evcrve(EvCurveRecord* record, int order, double t, EvCurveResult* result);
// The per-type evaluators on the type data.
void EvCurveType2(const void* data, int order, double t, EvCurveResult* result);
void EvCurveType3(const void* data, int order, double t, EvCurveResult* result);
void EvCurveType5(const void* data, int order, double t, EvCurveResult* result);
void EvCurveType6(const void* data, int order, double t, EvCurveResult* result);
void EvCurveType8(EvPolyCurve* curve, int order, double t, EvCurveResult* result);
void EvCurveType9(EvBsplineCurveBlock* curve, int order, double t, EvCurveResult* result);
// Prepares segment i of a piecewise cubic (span i of a B-spline) to order m
// in its cache.
void EvCurveType8Segment(EvPolyCurve* curve, int i, int m);
void EvCurveType9Span(EvBsplineCurveBlock* curve, int i, int m);

void SinCosPair(double angle, double* sine, double* cosine);
// evcrve with the record pointer and the order read through addresses.
void EvCurveByRef(EvCurveRecord* const* record, const int* order, const double* t, EvCurveResult* result);
