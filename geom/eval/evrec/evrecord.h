// Evaluator records: the typed form of curves and surfaces whose definition
// comes from another modelling system's evaluators, built from one packed
// array of doubles and released by type.
//
// Packed curve array: [1] type, [2] length in positions, [3] parameter
// start, [4] parameter scale, [5] an integer, [6..] type data. Curve types:
// 2 point, 3 line, 5 circular arc, 6 conic, 8 piecewise polynomial, 9
// rational B-spline. Packed surface array: [0] version, [1] type, [2]
// length, [3..6] u and v ranges, [7, 8] integers, [9, 10] reals, from
// version 2 [11] parametric and [12] reversed flags; type data from
// position 11 (13 from version 2). Surface types: 16 ruled with seven reals,
// 17 revolved line, 18 revolved arc, 19 revolved curve, 20 extruded curve,
// 21 ruled between two curves, 22 plane, 23 three-curve surface, 24 curve
// network, 43 rational B-spline, 65 offset, 66 externally evaluated.
// Integers are stored as reals and read by truncation toward zero.
#pragma once

#include <cstddef>
#include <cstdint>

// A curve record.
struct EvCurveRecord {
  void* data = nullptr;  // the type data block (owned)
  int32_t type = 0;
  double start = 0.0;  // the curve parameter is scale x s + start
  double scale = 0.0;
  int32_t carried = 0;
};

// A surface record.
struct EvSurfaceRecord {
  int32_t type = 0;
  void* data = nullptr;  // the type data block (owned)
  double uRange[2] = {}, vRange[2] = {};
  double reals[2] = {};
  int32_t ints[2] = {};
  int32_t parametric = 1;  // chooses the evaluator variant of types 16 to 20
  int32_t reversed = 0;    // the evaluation negates the normals
};

// Conic block (curve type 6): four reals, the conic kind (2 ellipse, 3
// parabola, 4 hyperbola), the centre and the two axis vectors.
struct EvConicBlock {
  double reals[4];
  int32_t kind;
  double rest[9];
};

// Piecewise polynomial curve object (type 8): n segment records of 7 reals
// (the first the segment's start parameter) in a private copy, a current
// segment, the parameter span, and per segment boundary (n - 1 entries) a
// zeroed integer (the prepared derivative order + 1, 0 while unprepared), 4
// and 30 reals of work area (the segment's polynomial coefficients).
struct EvPolyCurve {
  int32_t flag = 0;
  int32_t count = 0;
  double* records = nullptr;
  int32_t current = 0;
  double span = 0.0;
  int32_t* marks = nullptr;
  double* work4 = nullptr;
  double* work30 = nullptr;
};

// Rational B-spline curve (type 9): the knots (n + k) and the control points
// (n of w x, w y, w z, weight), both kept, the counts, the periodic flag, a
// flag set when every weight is exactly 1 and the span of the last
// evaluation.
struct EvBsplineCurve {
  double* knots = nullptr;
  double* points = nullptr;
  int32_t n = 0, k = 0, degree = 0, carried = 0, polynomial = 0;
  int32_t current = 0;
};

// The type-9 block: the B-spline curve with a zeroed integer (the span's
// prepared derivative order + 1) and 3 reals per control point and rows x n
// homogeneous work points of 4 reals (the span's coefficient rows of
// derivative levels 0 to 3), rows 4 for k <= 1, 5 for k = 2, 7 for k = 3,
// 4 k - 6 above.
struct EvBsplineCurveBlock {
  EvBsplineCurve* curve = nullptr;
  int32_t* marks = nullptr;
  double* work3 = nullptr;
  int32_t rows = 0;
  double* work = nullptr;
};

// Type 16: the two curve records, then seven reals.
struct EvRuledBlock {
  EvCurveRecord** curves = nullptr;  // a pair
  double reals[7] = {};
};

// Types 17 and 18: the revolved line (6 reals) or arc (12 reals, stored as
// for curve type 5), the axis point and direction, two reals.
struct EvRevolvedBlock {
  double* profile = nullptr;
  double axisPoint[3] = {}, axisDirection[3] = {};
  double reals[2] = {};
};

// Type 19: the curve, the axis, two reals, an option (1 below version 2).
struct EvRevolvedCurveBlock {
  EvCurveRecord* curve = nullptr;
  double axisPoint[3] = {}, axisDirection[3] = {};
  double reals[2] = {};
  int32_t option = 1;
};

// Type 20: the curve, the extrusion vector, two reals.
struct EvExtrudedBlock {
  EvCurveRecord* curve = nullptr;
  double vector[3] = {};
  double reals[2] = {};
};

// Type 21 (two curves) and 23 (three curves).
struct EvCurvesBlock {
  EvCurveRecord* curves[3] = {};
};

// Type 22: scale factor, origin, u axis, v axis, unit normal.
struct EvPlaneBlock {
  double reals[13];
};

// Curve network (type 24): m curves one way and n the other, n and m reals,
// n rows of m records of 7 reals and of m points, a zeroed integer per
// patch ((n - 1) rows of m - 1) and 19 and 40 reals of work area per patch.
struct EvNetworkSurface {
  int32_t m = 0, n = 0;
  EvCurveRecord** curvesM = nullptr;
  EvCurveRecord** curvesN = nullptr;
  double* realsN = nullptr;
  double* realsM = nullptr;
  int32_t zero[2] = {};
  double** records = nullptr;  // n row pointers over one block
  double** points = nullptr;   // n row pointers over one block
  double* work19 = nullptr;
  int32_t** patchMarks = nullptr;  // n - 1 row pointers over one block
  double* work40 = nullptr;
};

// One cache slot of the B-spline surface: ten grids of kv rows of ku
// homogeneous points sharing one zeroed block and one pointer table.
struct EvSplineCacheSlot {
  int32_t zero[2] = {};  // the prepared u and v derivative orders
  int32_t span[2] = {-1, -1};
  int32_t used = 0;  // evaluations since the slot was last used
  double* block = nullptr;
  double** rows = nullptr;  // 10 kv row pointers
  double h[2] = {};         // reciprocal u and v span lengths
};

// Rational B-spline surface (type 43): counts, knots, nv rows of nu
// control points (x, y, z, weight) over one block, four cache slots.
struct EvSplineSurface {
  int32_t nu = 0, nv = 0, ku = 0, kv = 0, i5 = 0, i6 = 0, nku = 0, nkv = 0;
  double* uKnots = nullptr;
  double* vKnots = nullptr;
  double** rows = nullptr;
  int32_t slotCount = 4;
  EvSplineCacheSlot* slots = nullptr;
};

// Type 65: the base surface and the distance.
struct EvOffsetBlock {
  EvSurfaceRecord* base = nullptr;
  double distance = 0.0;
};

// Type 66.
struct EvExternalBlock {
  int32_t first[67] = {};
  double prepared = 0.0;
  int32_t preparedInts[2] = {};
  double reals[12] = {};
  int32_t second[67] = {};
  int32_t ints[2] = {};
};

// Allocation with a trace tag naming the routine and step; the tags are
// ignored.
void* SgmTaggedMalloc(size_t bytes, const char* tag);
void* SgmTaggedCalloc(size_t count, size_t size, const char* tag);
void SgmTaggedFree(void* block, const char* tag);
void SgmFreeIfSet(void* block);
int32_t* SgmAllocWords(size_t count);

// Type objects; null when an allocation fails.
EvPolyCurve* ev081p_create(int n, int flag, const double* records);
EvPolyCurve* ev08p0_create(int n, int flag, const double* records);
EvBsplineCurve* ev091p_create(int n, int k, int carried, double* knots, double* points);
EvBsplineCurveBlock* ev09p0_create(int n, int k, int carried, double* knots, double* points);
EvSplineSurface* ev43p0_create(const int32_t counts[8], const double* uKnots, const double* vKnots,
                               const double* points);
// Releases a B-spline curve with its knots and points; null is ignored.
void ev0952_free(EvBsplineCurve* curve);

// Builds a curve record: status 0 and the record, or status 1 (unknown type
// or a length other than the type's) with *record untouched.
void c_crv_make(const double* packed, int* status, EvCurveRecord** record);
// Builds a surface record: status 0 and the record; 1 when a nested curve
// fails, the base's status when an offset's base fails, 2 when the
// preparation of type 66 fails (all built so far released, *record
// untouched); status 0 and *record untouched for an unknown type, a plane
// of the wrong length or B-spline knot counts that do not match.
void SgmBuildEvaluatorRecord(const double* packed, int* status, EvSurfaceRecord** record);
// Release of a record and everything it owns; null is ignored.
void evcrvf(EvCurveRecord* record);
void evsrff(EvSurfaceRecord* record);
