// Evaluation of surface evaluator records by type: ruled, revolved,
// extruded, plane, loft, curve-network, rational B-spline, offset and
// externally evaluated surfaces.
#pragma once

#include "geom/eval/evrec/evcurve.h"
#include "geom/eval/evrec/evrecord.h"

// Evaluates a surface record at uv = (u, v): the point and the members the
// request selects. A set normal-reversal flag negates the requested
// normals. A type without an evaluator leaves the result unchanged.
void evsrf(EvSurfaceRecord* record, EvSurfRequest request, const double uv[2], EvSurfResult* result);

// Per-type evaluators on the type data. Variant A maps u in [0, 1] onto a
// curve's parameter range, B passes it unchanged (types 16 and 20); for
// types 17 and 18 A takes u as the profile parameter and B takes v.
void EvSurfType16A(EvCurveRecord* const* pair, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType16B(EvCurveRecord* const* pair, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType17A(const EvRevolvedBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType17B(const EvRevolvedBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType18A(const EvRevolvedBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType18B(const EvRevolvedBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType19A(const EvRevolvedCurveBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType19B(const EvRevolvedCurveBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType20A(const EvExtrudedBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType20B(const EvExtrudedBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType22(const EvPlaneBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
// Three-curve loft (type 23): curves middle, v = 0 and v = 1, each of type
// 8 taken at u times its parameter span.
void EvSurfType23(const EvCurvesBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
// Curve network (type 24): the patch of (u, v) prepared on first use.
void EvSurfType24(EvNetworkSurface* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
void EvSurfType24PatchSetup(EvNetworkSurface* data, int i, int j, int uOrder, int vOrder);
// The first (Su, Sv), second (Suu, Suv, Svv) and third (Suuu, Suuv, Suvv,
// Svvv) derivatives of the point that EvSurfType24 evaluated last, each
// member only when its request bit is set; the patch's orders bound the
// derivatives that come out exact.
void EvSurfType24FirstDerivs(EvSurfRequest request, EvSurfResult* result);
void EvSurfType24SecondDerivs(EvSurfRequest request, EvSurfResult* result);
void EvSurfType24ThirdDerivs(EvSurfRequest request, EvSurfResult* result);
// Cubic Hermite blending functions at s = e (x - start), h = 1 / e: the
// position weights H0, H1 and the tangent weights H2, H3, each with its
// derivatives in x up to the order.
void EvSurfType24HermiteBasis(double s, double e, double h, int order, double H0[4], double H1[4], double H2[4],
                              double H3[4]);
// Offset (type 65) of its base record by the distance along the base's unit
// normal; the base's own reversal flag orients it.
void EvSurfType65(const EvOffsetBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
// Externally evaluated surface (type 66): the external routine's point and
// derivatives placed by the block's matrix and translation (reals 3..11 and
// 0..2); the third derivatives by forward differences.
void EvSurfType66(const EvExternalBlock* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);

// The external surface routines: evaluation at (u, v) to the order (1 or
// 2) into P, Pu, Pv, Puu, Pvv, Puv, and a 3 x 3 matrix (by rows) applied to
// a vector. Without an installed pair both write nothing.
using EvExternalSurfaceFn = void (*)(const double* handle, const double* u, const double* v, const int* order,
                                     const int* one, double* out, int* status);
using EvExternalTransformFn = void (*)(const double* vector, const double* matrix, double* out);
void EvSetExternalSurfaceRoutines(EvExternalSurfaceFn evaluate, EvExternalTransformFn transform);
void ExternalSurfaceEvaluate(const double* handle, const double* u, const double* v, const int* order, const int* one,
                             double* out, int* status);
void ExternalVectorTransform(const double* vector, const double* matrix, double* out);

void EvSurfType43(EvSplineSurface* data, EvSurfRequest request, const double uv[2], EvSurfResult* result);
// Fills a cache slot with the Bezier net of span (i, j) and the nets of its
// partial derivatives to orders a along u and b along v.
void EvSurfType43SpanSetup(EvSplineSurface* data, EvSplineCacheSlot* slot, int j, int i, int a, int b);
