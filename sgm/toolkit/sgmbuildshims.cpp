/*
 * Bridges two ways of passing scalars to the geometry builders. The functions ending in SHIM take
 * scalars by value and hand on the addresses of their own parameters, while those ending in F read
 * scalars through pointers and call routines that take values. Arrays and blobs go through as the
 * caller's pointers, so results land directly in the caller's memory, but anything written to a
 * scalar's address is lost on return. Arguments are not checked and statuses are not examined
 * here. The only state is a refit flag, set and read by the last two functions.
 */
#include "sgm/toolkit/sgmbuildshims.h"

#include "geom/build/arcconic.h"
#include "geom/build/arcreparam.h"
#include "geom/build/boundarysurface.h"
#include "geom/build/curvechainorient.h"
#include "geom/build/arcthree.h"
#include "geom/build/bsplinecurve.h"
#include "geom/build/bsplinesurface.h"
#include "geom/build/compositecurve.h"
#include "geom/build/curveforms.h"
#include "geom/build/framed.h"
#include "geom/build/loftsolid.h"
#include "geom/build/loftsurface.h"
#include "geom/build/mappedsurface.h"
#include "geom/build/planarsurface.h"
#include "geom/build/planecurve.h"
#include "geom/build/sixfacesolid.h"
#include "geom/build/ruledsurface.h"
#include "geom/build/surfaceforms.h"
#include "geom/build/surfclosure.h"
#include "geom/build/tricubicsolid.h"
#include "geom/build/trimboundary.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geobicubicldp.h"
#include "geom/math/coons.h"
#include "geom/math/placement.h"
#include "geom/math/pwccorners.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvparamcubics.h"
#include "sgm/sgmblob.h"
#include "sgm/toolkit/sgmglide.h"
#include "sgm/toolkit/sgmsixrefit.h"

namespace {

// Starts at 0, is set by SURFACE_REFIT_FLAG_SET and read through SurfaceRefitFlag. It is a plain
// int without locking, so setting it while another thread reads it needs outside synchronisation.
int gBsRefitFlag = 0;

}  // namespace

// One of three header shims with identical parameter lists, each tied to its own initialiser.
// Calling the wrong one compiles without complaint, so check the suffix when changing a call. The
// header length comes back through a pointer, and there is no status.
void SGM_BLOB_HEADER_INIT_22_SHIM(int form, int company, int matrixGiven, const float* matrix, int* headerLength,
                                  int32_t* blob) {
  SGM_BLOB_HEADER_INIT_22(&form, &company, &matrixGiven, matrix, headerLength, blob);
}

// The knots are passed as writable memory, unlike the points and weights, so a caller should not
// count on them being unchanged afterwards. Note also that n, k, rational, tangentFlag, knotCount
// and d are six ints in a row, whose order the compiler cannot check.
void SGM_BUILD_FORM102_FROM_POINTS_SHIM(int n, int k, int rational, int tangentFlag, int knotCount, int d,
                                        const float* points, const float* weights, float* knots, int transformFlag,
                                        const float* matrix, float start, float end, int origin, int convert,
                                        int32_t* blob, int* status) {
  SGM_BUILD_FORM102_FROM_POINTS(&n, &k, &rational, &tangentFlag, &knotCount, &d, points, weights, knots, &transformFlag,
                                matrix, &start, &end, &origin, &convert, blob, status);
}

// The capacity is handed on as given, with no change of unit, and must describe the room behind
// blob. Both knot arrays are read-only here, in contrast to the curve builder above.
void SGM_BUILD_FORM1001_BLOB_SHIM(int nu, int nv, int ku, int kv, const float* points, int rational,
                                  const float* weights, int nuk, const float* uKnots, int nvk, const float* vKnots,
                                  float umin, float umax, float vmin, float vmax, int transformFlag,
                                  const float* matrix, int origin, int convert, int capacity, int32_t* blob,
                                  int* status) {
  SGM_BUILD_BSPLINE_SURFACE(&nu, &nv, &ku, &kv, points, &rational, weights, &nuk, uKnots, &nvk, vKnots, &umin, &umax,
                            &vmin, &vmax, &transformFlag, matrix, &origin, &convert, &capacity, blob, status);
}

// Takes the same arguments in the same order as SGM_BUILD_FORM1001_BLOB_SHIM but calls the
// periodic builder. The choice between the two is made entirely by the caller.
void SGM_BUILD_FORM1001_BLOB_E2_SHIM(int nu, int nv, int ku, int kv, const float* points, int rational,
                                     const float* weights, int nuk, const float* uKnots, int nvk, const float* vKnots,
                                     float umin, float umax, float vmin, float vmax, int transformFlag,
                                     const float* matrix, int origin, int convert, int capacity, int32_t* blob,
                                     int* status) {
  SGM_BUILD_BSPLINE_SURFACE_PERIODIC(&nu, &nv, &ku, &kv, points, &rational, weights, &nuk, uKnots, &nvk, vKnots, &umin,
                                     &umax, &vmin, &vmax, &transformFlag, matrix, &origin, &convert, &capacity, blob,
                                     status);
}

// The parameter limits are doubles here, and area sits between capacity and blob. Passing by value
// lets a caller supply floats, which widen on the way in; the builder itself takes addresses,
// where no such conversion takes place.
void SGM_BUILD_FORM1001_BLOB_DBL_SHIM(int nu, int nv, int ku, int kv, const float* points, int rational,
                                      const float* weights, int nuk, const float* uKnots, int nvk, const float* vKnots,
                                      double umin, double umax, double vmin, double vmax, int transformFlag,
                                      const float* matrix, int origin, int convert, int capacity, double area,
                                      int32_t* blob, int* status) {
  SGM_BUILD_BSPLINE_SURFACE_DBL(&nu, &nv, &ku, &kv, points, &rational, weights, &nuk, uKnots, &nvk, vKnots, &umin,
                                &umax, &vmin, &vmax, &transformFlag, matrix, &origin, &convert, &capacity, &area, blob,
                                status);
}

void SGM_BLOB_HEADER_INIT_SHIM(int form, int company, int matrixGiven, const float* matrix, int* headerLength,
                               int32_t* blob) {
  SGM_BLOB_HEADER_INIT(&form, &company, &matrixGiven, matrix, headerLength, blob);
}

void SGM_BLOB_HEADER_INIT_29_SHIM(int form, int company, int matrixGiven, const float* matrix, int* headerLength,
                                  int32_t* blob) {
  SGM_BLOB_HEADER_INIT_29(&form, &company, &matrixGiven, matrix, headerLength, blob);
}

// The curves are writable for the loft, so keep a copy if their words are needed unchanged.
// byDistance and curveWords are neighbouring ints and easy to swap.
void SGM_BUILD_FORM1025_BLOB_SHIM(int n, int32_t* curves, int byDistance, int curveWords, int origin, int transformFlag,
                                  const float* matrix, int32_t* blob, int* status) {
  LOFT_SURFACE_THROUGH_CURVES(&n, curves, &byDistance, &curveWords, &origin, &transformFlag, matrix, blob, status);
}

// The argument named unused is still forwarded, because the solid loft has a place for its
// address. Dropping it would shift the arguments that follow.
void SGM_BUILD_FORM2004_BLOB_SHIM(int n, int32_t* surfaces, int byDistance, int unused, int origin, int transformFlag,
                                  const float* matrix, int32_t* blob, int* status) {
  LOFT_SOLID_THROUGH_SURFACES(&n, surfaces, &byDistance, &unused, &origin, &transformFlag, matrix, blob, status);
}

// Forwards no area; the E2 form below is the one that lets the caller supply it.
void SGM_BUILD_SURFACE_BLOB_SHIM(int nSides, const int32_t* base, const int* sideCounts, const float* segments,
                                 int origin, int transformFlag, const float* matrix, int32_t* blob, int* status) {
  SGM_BUILD_SURFACE_BLOB(&nSides, base, sideCounts, segments, &origin, &transformFlag, matrix, blob, status);
}

// The area is a float here and must stay one, since its address goes to a builder that reads a
// float. The patch grid and the double-precision shims hold theirs as a double.
void SGM_BUILD_SURFACE_BLOB_E2_SHIM(int nSides, const int32_t* base, const int* sideCounts, const float* segments,
                                    int origin, int transformFlag, const float* matrix, float area, int32_t* blob,
                                    int* status) {
  SGM_BUILD_SURFACE_BLOB_AREA(&nSides, base, sideCounts, segments, &origin, &transformFlag, matrix, &area, blob,
                              status);
}

// There is no status argument, so a caller learns nothing from this call about whether the arc
// could be built.
void SGM_BUILD_ARC_BLOB_SHIM(float z, const float* centre, const float* startPoint, const float* endPoint,
                             int transformFlag, const float* matrix, int origin, int32_t* blob) {
  SGM_BUILD_ARC_BLOB(&z, centre, startPoint, endPoint, &transformFlag, matrix, &origin, blob);
}

// Despite its name this intersects nothing: it builds a composite curve from n members. breaks and
// total are the caller's writable memory next to the blob itself, and no status is returned.
void SGM_CURVE_INTERSECT_SETUP_SHIM(int n, const int* offsets, int32_t* members, int transformFlag, const float* matrix,
                                    int origin, float* breaks, float* total, int32_t* blob) {
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets, members, &transformFlag, matrix, &origin, breaks, total, blob);
}

// The conic record is writable, so its contents after the call may differ from what was passed in.
void SGM_BUILD_CONIC_BLOB_SHIM(float* record, int transformFlag, const float* matrix, int origin, int32_t* blob,
                               int* status) {
  SGM_BUILD_CONIC_BLOB(record, &transformFlag, matrix, &origin, blob, status);
}

void SGM_BUILD_FORM106_BLOB_SHIM(const float* start, const float* end, int transformFlag, const float* matrix,
                                 int origin, int32_t* blob) {
  SGM_BUILD_FORM106_BLOB(start, end, &transformFlag, matrix, &origin, blob);
}

// The order differs from that of the fitting shims: the source comes first, then the capacity of
// the destination, then the destination.
void SGM_CONVERT_PWC_BLOB_SHIM(const int32_t* pwc, int capacity, int32_t* blob, int* status) {
  SGM_CONVERT_PWC_BLOB(pwc, &capacity, blob, status);
}

// breaks is writable while points is read-only. The range t0, t1 comes after the matrix, not next
// to the breaks it relates to by position in other builders' lists.
void SGM_BUILD_FORM109_BLOB_SHIM(int n, int k, int c, int r, float* breaks, const float* points, int transformFlag,
                                 const float* matrix, float t0, float t1, int origin, int32_t* blob, int* status) {
  SGM_BUILD_FORM109_BLOB(&n, &k, &c, &r, breaks, points, &transformFlag, matrix, &t0, &t1, &origin, blob, status);
}

// The four unused reals still travel as addresses, since the builder's list has a place for each.
// They are cast to untyped pointers, so the compiler no longer checks what they point to; keep
// their order and number when editing.
void SGM_BUILD_FORM1007_BLOB_SHIM(int N, int ou, int ov, int d, int su, int sv, float* uBounds, float* vBounds,
                                  const float* net, int transformFlag, const float* matrix, float unused1,
                                  float unused2, float unused3, float unused4, int origin, int32_t* blob, int* status) {
  SGM_BUILD_BEZIER_SPAN_SURFACE(&N, &ou, &ov, &d, &su, &sv, uBounds, vBounds, net, &transformFlag, matrix,
                                reinterpret_cast<const void*>(&unused1), reinterpret_cast<const void*>(&unused2),
                                reinterpret_cast<const void*>(&unused3), reinterpret_cast<const void*>(&unused4),
                                &origin, blob, status);
}

// Here origin leads the list instead of closing it, and no status is returned. Note the mixed
// precision: data holds doubles but locals holds floats.
void SGM_BUILD_FORM114_BLOB_SHIM(int origin, int transformFlag, const float* matrix, int m, const int* degrees,
                                 const double* data, const int* pieces, const float* locals, int32_t* blob) {
  SGM_BUILD_FORM114_BLOB(&origin, &transformFlag, matrix, &m, degrees, data, pieces, locals, blob);
}

// The area arrives as a double by value and goes out by address, placed after data and directly
// before blob. As with form 114, there is no status.
void SGM_BUILD_FORM1020_BLOB_SHIM(int origin, int transformFlag, const float* matrix, int m, int n, const int* sizes,
                                  const double* data, double area, int32_t* blob) {
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &transformFlag, matrix, &m, &n, sizes, data, &area, blob);
}

// Every argument is already a pointer, so this is a plain forward. Only origin is read-only; the
// three axes are open to change by the callee, so pass copies if the given directions must
// survive.
void FRAME_FROM_DIRECTION_SHIM(const float* origin, float* axis1, float* axis2, float* axis3, float* matrix,
                               int* flag) {
  FRAME_FROM_DIRECTION(origin, axis1, axis2, axis3, matrix, flag);
}

// work is writable memory supplied by the caller. The mode comes first, ahead of the two curves,
// which are both read-only and can be swapped without a compile error.
void SGM_BUILD_FORM1005_BLOB_SHIM(int mode, const int32_t* curve1, const int32_t* curve2, float* work,
                                  int transformFlag, const float* matrix, int origin, int32_t* blob, int* status) {
  SGM_BUILD_TWO_CURVE_SURFACE(&mode, curve1, curve2, work, &transformFlag, matrix, &origin, blob, status);
}

// The two angles come before the profile, and the axis is given as a point followed by a
// direction. Both are read-only arrays of reals, so exchanging them would go unnoticed by the
// compiler.
void SGM_BUILD_FORM1004_BLOB_SHIM(float startAngle, float endAngle, const int32_t* profile, const float* axisPoint,
                                  const float* axisDirection, int transformFlag, const float* matrix, int origin,
                                  int32_t* blob, int* status) {
  SGM_BUILD_REVOLVED_SURFACE(&startAngle, &endAngle, profile, axisPoint, axisDirection, &transformFlag, matrix, &origin,
                             blob, status);
}

// d1, p1, d2 and p2 are four reals in a row, taken as two pairs in that order. Passing both d
// values first would compile and silently mix the pairs.
void SGM_BUILD_FORM113_BLOB_SHIM(int origin, const int32_t* base, int kind, int arcLength, float d1, float p1, float d2,
                                 float p2, const float* a, const int32_t* second, int kind3, float t0, float t1,
                                 int transformFlag, const float* matrix, int32_t* blob, int* status) {
  SGM_BUILD_FORM113_BLOB(&origin, base, &kind, &arcLength, &d1, &p1, &d2, &p2, a, second, &kind3, &t0, &t1,
                         &transformFlag, matrix, blob, status);
}

// The distance is forwarded with its sign as given, and no limit is applied to it here.
void SGM_BUILD_FORM1012_BLOB_SHIM(int origin, const int32_t* base, float distance, int transformFlag,
                                  const float* matrix, int32_t* blob, int* status) {
  SGM_BUILD_OFFSET_SURFACE(&origin, base, &distance, &transformFlag, matrix, blob, status);
}

void SGM_BUILD_FORM117_BLOB_SHIM(int n, int m, const float* points, int32_t* blob, int* status) {
  SGM_BUILD_FORM117_BLOB(&n, &m, points, blob, status);
}

// A rename only: both answers are written straight into the caller's ints, and no status reports a
// failed test.
void SURFACE_CLOSURE_TEST_SHIM(const int32_t* blob, int* closedU, int* closedV) {
  SGM_SURFACE_IS_CLOSED_UV(blob, closedU, closedV);
}

// value is already a pointer and is passed unchanged, while direction becomes an address. A caller
// with a plain number must therefore store it in a variable first.
void SURFACE_FROM_EVALUATIONS_B_SHIM(const int32_t* solid, int direction, const float* value, int32_t* blob,
                                     int* status) {
  SURFACE_FROM_EVALUATIONS_B(solid, &direction, value, blob, status);
}

// The name speaks of evaluations, but the call extracts the surface of one face of a solid. The
// face number is forwarded without a range check.
void SURFACE_FROM_EVALUATIONS_BY_KIND_SHIM(const int32_t* solid, int face, int32_t* blob, int* status) {
  SGM_SOLID_FACE_SURFACE(solid, &face, blob, status);
}

// First of four shims for form 1008 that share origin, base, record and transform. This one calls
// the ANY builder, E3 the plain one, E2 the one without flip and the unsuffixed one the area
// builder.
void SGM_BUILD_FORM1008_BLOB_E4_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                     const float* matrix, int32_t* blob, int* status) {
  SGM_BUILD_MAPPED_SURFACE_ANY(&origin, base, record, &transformFlag, matrix, blob, status);
}

void SGM_BUILD_FORM1008_BLOB_E3_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                     const float* matrix, int32_t* blob, int* status) {
  SGM_BUILD_MAPPED_SURFACE(&origin, base, record, &transformFlag, matrix, blob, status);
}

// The area is passed as the caller's own pointer here and in the next shim, not by value as in the
// other builders that take one. Whether it may be null is decided by the builder called.
void SGM_BUILD_FORM1008_BLOB_E2_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                     const float* matrix, const float* area, int32_t* blob, int* status) {
  SGM_BUILD_MAPPED_SURFACE_NO_FLIP(&origin, base, record, &transformFlag, matrix, area, blob, status);
}

void SGM_BUILD_FORM1008_BLOB_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                  const float* matrix, const float* area, int32_t* blob, int* status) {
  SGM_BUILD_MAPPED_SURFACE_AREA(&origin, base, record, &transformFlag, matrix, area, blob, status);
}

// bodyWord goes out as the address of an int without a cast, unlike the third argument of the
// cylinder, cone, sphere and torus shims below. The axes are writable, the origin is not.
void SGM_BUILD_FORM1013_BLOB_SHIM(const float* lower, const float* upper, int bodyWord, float* axis1, float* axis2,
                                  float* axis3, const float* origin, int transformFlag, const float* transform,
                                  int noClamp, int32_t* blob, int* status) {
  SGM_BUILD_PLANE_BLOB(lower, upper, &bodyWord, axis1, axis2, axis3, origin, &transformFlag, transform, &noClamp, blob,
                       status);
}

// The cast on second changes only the pointer type; the integer is not converted to a real. The
// same holds for the third argument of the cone, sphere and torus shims.
void SGM_BUILD_FORM1014_BLOB_SHIM(const float* mins, const float* maxes, int second, float* axis1, float* axis2,
                                  float* axis3, const float* origin, float radius, int transformFlag,
                                  const float* transform, int noClamp, int32_t* blob, int* status) {
  SGM_BUILD_CYLINDER_BLOB(mins, maxes, reinterpret_cast<const float*>(&second), axis1, axis2, axis3, origin, &radius,
                          &transformFlag, transform, &noClamp, blob, status);
}

// Matches the cylinder list except that halfAngle stands where radius does. Both are floats, so a
// call to the wrong shim with a radius would compile.
void SGM_BUILD_FORM1015_BLOB_SHIM(const float* mins, const float* maxes, int second, float* axis1, float* axis2,
                                  float* axis3, const float* origin, float halfAngle, int transformFlag,
                                  const float* transform, int noClamp, int32_t* blob, int* status) {
  SGM_BUILD_CONE_BLOB(mins, maxes, reinterpret_cast<const float*>(&second), axis1, axis2, axis3, origin, &halfAngle,
                      &transformFlag, transform, &noClamp, blob, status);
}

// The order differs from the other quadrics: radius comes last before the blob, after the
// transform, and originCode takes the place of noClamp.
void SGM_BUILD_FORM1032_BLOB_SHIM(const float* mins, const float* maxes, int unused, float* axis1, float* axis2,
                                  float* axis3, const float* origin, int transformFlag, const float* transform,
                                  int originCode, float radius, int32_t* blob, int* status) {
  SGM_BUILD_SPHERE_BLOB(mins, maxes, reinterpret_cast<const float*>(&unused), axis1, axis2, axis3, origin,
                        &transformFlag, transform, &originCode, &radius, blob, status);
}

// The two radii go major first, then minor, ahead of the transform.
void SGM_BUILD_FORM1016_BLOB_SHIM(const float* mins, const float* maxes, int unused, float* axis1, float* axis2,
                                  float* axis3, const float* origin, float major, float minor, int transformFlag,
                                  const float* transform, int noClamp, int32_t* blob, int* status) {
  SGM_BUILD_TORUS_BLOB(mins, maxes, reinterpret_cast<const float*>(&unused), axis1, axis2, axis3, origin, &major,
                       &minor, &transformFlag, transform, &noClamp, blob, status);
}

// There is no origin or transform in this list, so a placement cannot be given at this point. The
// three counts belong, in order, to the three knot arrays.
void SGM_BUILD_FORM2013_BLOB_SHIM(int nu, int nv, int nw, const float* uKnots, const float* vKnots, const float* wKnots,
                                  const int32_t* source, int32_t* blob, int* status) {
  SGM_BUILD_TRICUBIC_SOLID(&nu, &nv, &nw, uKnots, vKnots, wKnots, source, blob, status);
}

// The point array comes before its count, the reverse of the pooled version below. The caller
// provides both scratch arrays, and status sits in the middle of the list instead of at the end.
void PWC_FIT_POINTS_SHIM(const float* points, int n, int mode, int32_t* blob, float* realScratch, int* intScratch,
                         int* status, float tolerance, int* tangentFlags, float* givenTangents, int origin) {
  PWC_FIT_POINTS(points, &n, &mode, blob, realScratch, intScratch, status, &tolerance, tangentFlags, givenTangents,
                 &origin);
}

// centre is a result as well as an argument place: it is writable memory in front of the blob.
void SGM_BUILD_ARC_THREE_POINTS_SHIM(const float* p1, const float* p2, const float* p3, float minimumRadius,
                                     float* centre, int32_t* blob, int* status) {
  ARC_THROUGH_THREE_POINTS(p1, p2, p3, &minimumRadius, centre, blob, status);
}

// Takes no scratch arrays, tolerance or tangents, but needs a capacity for the blob, which the
// unpooled version does not ask for.
void PWC_FIT_POINTS_POOLED_SHIM(int n, const float* points, int capacity, int32_t* blob, int* status) {
  PWC_FIT_POINTS_POOLED(&n, points, &capacity, blob, status);
}

// maximum should match the room behind points, as it is the only limit passed along with that
// array. The number found comes back through count, and there is no status.
void INTERSECT_PLANE_CURVE_SHIM(const float* plane, const int32_t* curve, int maximum, int* count, float* points) {
  INTERSECT_PLANE_CURVE(plane, curve, &maximum, count, points);
}

// origin is a point here, not the integer code of that name in most other shims. Both axes are
// writable.
void SGM_BUILD_ARC_FROM_ANGLES_SHIM(float* axis1, float* axis2, const float* origin, float startAngle, float endAngle,
                                    float radius, int transformFlag, const float* transform, int32_t* blob,
                                    int* status) {
  SGM_BUILD_ARC_IN_FRAME(axis1, axis2, origin, &startAngle, &endAngle, &radius, &transformFlag, transform, blob,
                         status);
}

// The call turns parameter cubics into segment records. breaks is writable while segments is
// read-only, and records and box receive results in the caller's memory.
void SEGMENT_TABLE_NORMALIZE_UV_SHIM(int n, float* breaks, const float* segments, const int32_t* surface,
                                     float* records, float* box, int* status) {
  UV_SEGMENTS_FROM_PARAM_CUBICS(&n, breaks, segments, surface, records, box, status);
}

// Two record builders differ in more than params: here tolerance is a pointer passed straight
// through, whereas the E2 version takes a float and passes its address.
void LOOP_COUNT_TABLE_BUILD_SHIM(const float* params, const float* sides, const int* starts, const float* tolerance,
                                 int32_t* record, int* status) {
  COONS_RECORD_FROM_SIDES_PARAMS(params, sides, starts, tolerance, record, status);
}

void LOOP_COUNT_TABLE_BUILD_E2_SHIM(const float* sides, const int* starts, float tolerance, int32_t* record,
                                    int* status) {
  COONS_RECORD_FROM_SIDES(sides, starts, &tolerance, record, status);
}

// capacity is the caller's own variable here, not a copy, so a change made by the builder is
// visible after the call. The base, curves and positions are writable too, so none of them should
// be shared with code that expects them unchanged.
void SGM_BUILD_GENERAL_SURFACE_SHIM(float tolerance, int32_t* base, int32_t* curves, int* positions, int n, int* r,
                                    double area, int* capacity, int32_t* blob, int* fourSided, int* status) {
  SGM_BUILD_SURFACE_FROM_BOUNDARY(&tolerance, base, curves, positions, &n, r, &area, capacity, blob, fourSided, status);
}

// As above, capacity and c are the caller's variables. The surface and the records are read-only,
// but the curves are not.
void SGM_BUILD_GENERAL_SURFACE_B_SHIM(const int32_t* surface, int n, int* c, const int* records, int32_t* curves,
                                      int* fourSided, int* capacity, int32_t* blob, int* status) {
  SGM_BUILD_TRIMMED_FROM_CURVES(surface, &n, c, records, curves, fourSided, capacity, blob, status);
}

// The result comes back as the function's return value, unlike the neighbouring shims that use a
// status pointer; a caller must not discard it.
int SGM_BUILD_SURFACE_FROM_CURVE_CHAIN_SHIM(int n, int stride, int32_t* curves, int32_t* blob) {
  return SGM_BUILD_PLANAR_TRIMMED_SURFACE(&n, &stride, curves, blob);
}

void FACE_CORNER_MATCH_SHIM(const int32_t* face, const int* m, const int* n, int32_t* dest, int32_t* ids, int* status) {
  FACE_REORIENT_BY_CORNERS(face, m, n, dest, ids, status);
}

// Despite its name, the work is the projection of a trim boundary into the parameter plane.
// Segments, their counts, the box and the pieces have separate arguments, and workCapacity is the
// only limit that goes along with work.
void SGM_BUILD_SURFACE_FROM_PROJECTION_SHIM(int n, int* positions, int capacity, int32_t* curves, int32_t* surface,
                                            int closedU, int closedV, int edgeDirection, int* edgeFlags,
                                            int wholeSquare, int workCapacity, float* work, int* segmentCount,
                                            float* box, int* pieces, int* pieceCounts, int* status) {
  TRIM_BOUNDARY_PROJECT_TO_UV(&n, positions, &capacity, curves, surface, &closedU, &closedV, &edgeDirection, edgeFlags,
                              &wholeSquare, &workCapacity, work, segmentCount, box, pieces, pieceCounts, status);
}

// The called routine splits the segments at corners. segments is read-only, while pieces and table
// are caller memory whose sizes are not passed, so they must be large enough beforehand.
void TURN_ANGLE_SCAN_SHIM(int n, const int* counts, const float* segments, int* pieces, int* table) {
  SGM_PWC_SPLIT_AT_CORNERS(&n, counts, segments, pieces, table);
}

void PLANE_SURFACE_OF_CURVE_SHIM(int32_t* curve, int32_t* plane, int* status) {
  SGM_PLANE_THROUGH_CURVE(curve, plane, status);
}

// Reparametrises a surface by arc length; no capacity is passed, so the caller must provide enough
// room behind blob.
void SURFACE_REBUILD_AS_FORM1008_SHIM(const int32_t* surface, int32_t* blob, int* status) {
  SGM_SURFACE_REPARAM_BY_ARC_LENGTH(surface, blob, status);
}

// Although named a check, it passes the curves as writable memory, so do not assume that they come
// back untouched.
void CURVE_CHAIN_CONTINUITY_CHECK_SHIM(int n, int32_t* curves, int* status) {
  CURVE_CHAIN_CONTINUITY_CHECK(&n, curves, status);
}

// The limits umin to vmax are floats here and doubles in the version below, which also takes an
// area. flags precedes the blob in both lists, and neither returns a status.
void SGM_BUILD_FRAMED_SURFACE_SHIM(const int32_t* base, int n, const int* segmentCounts, const int* edgeCounts,
                                   const int* edgeSegments, float* segments, float umin, float umax, float vmin,
                                   float vmax, int origin, int transformFlag, const float* matrix, int* flags,
                                   int32_t* blob) {
  SGM_BUILD_TRIMMED_SURFACE(base, &n, segmentCounts, edgeCounts, edgeSegments, segments, &umin, &umax, &vmin, &vmax,
                            &origin, &transformFlag, matrix, flags, blob);
}

void SGM_BUILD_FRAMED_SURFACE_DBL_SHIM(const int32_t* base, int n, const int* segmentCounts, const int* edgeCounts,
                                       const int* edgeSegments, float* segments, double umin, double umax, double vmin,
                                       double vmax, int origin, int transformFlag, const float* matrix, double area,
                                       int* flags, int32_t* blob) {
  SGM_BUILD_TRIMMED_SURFACE_DBL(base, &n, segmentCounts, edgeCounts, edgeSegments, segments, &umin, &umax, &vmin, &vmax,
                                &origin, &transformFlag, matrix, &area, flags, blob);
}

// Takes the same base and count tables as the two builders above but no segments, so the size
// cannot depend on their coordinates. It can therefore be asked for before the segments are filled
// in.
void SGM_COMPOSITE_BLOB_SIZE_SHIM(const int32_t* base, int n, const int* segmentCounts, const int* edgeCounts,
                                  const int* edgeSegments, int* size) {
  SGM_TRIMMED_SURFACE_SIZE(base, &n, segmentCounts, edgeCounts, edgeSegments, size);
}

// The capacity goes to the refitting builder; the E2 version below calls the plain six-face
// builder and gives it no limit, so there the solid buffer must be large enough by itself.
void SGM_BUILD_FORM2006_BLOB_SHIM(const int32_t* faces, const int32_t* table, int32_t* solid, int capacity,
                                  int* status) {
  SGM_BUILD_SIX_FACE_SOLID_REFIT(faces, table, solid, &capacity, status);
}

void SGM_BUILD_FORM2006_BLOB_E2_SHIM(const int32_t* faces, const int32_t* table, int32_t* solid, int* status) {
  SGM_BUILD_SIX_FACE_SOLID(faces, table, solid, status);
}

// From here on scalars arrive as pointers and are read before the call, so they must not be null.
// The return value is 0 whatever happens; the outcome is in status.
int SRF_GLIDE_BLD2_F(int32_t* glide, int32_t* guide1, int32_t* guide2, const int* type, int32_t* out, int* status) {
  SrfGlideBld2(glide, guide1, guide2, *type, out, status);
  return 0;
}

int SIX_FACE_REFIT_B_F(const int32_t* solid, const float* tolerance, float* deviation) {
  return SixFaceRefitShimB(solid, *tolerance, deviation);
}

// The size limit is read through the last pointer, behind deviation. SIX_FACE_REFIT_B_F has no
// such argument and calls a different routine, so the two are not interchangeable.
int SIX_FACE_REFIT_F(const int32_t* solid, const float* tolerance, float* deviation, const int* sizeLimit) {
  return SixFaceRefitShimA(solid, *tolerance, deviation, *sizeLimit);
}

// This call and the next pass no solid, so what they act on is state held by the refit module and
// not by the caller.
int SIX_FACE_REFIT_COUNT_F() { return SixFaceRefitCount(); }

int SIX_FACE_REFIT_FREE_F() { return SixFaceRefitFree(); }

// The name mentions ids, but the routine called is the one that fetches a blob. size is the only
// limit passed with buffer.
int SIX_FACE_REFIT_GET_IDS_F(const int* size, int32_t* buffer) { return SixFaceRefitGetBlob(*size, buffer); }

// Surface, curve and solid each have their own routine, and an id carries no mark of its kind, so
// the caller must pick the matching one. The routine's result is returned as it is.
int SGM_BLOB_MAKE_REFERENCE_F(const int* surfaceId, int32_t* place) { return SgmBlobMakeReference(*surfaceId, place); }
int SGM_CURVE_BLOB_MAKE_REFERENCE_F(const int* curveId, int32_t* place) {
  return SgmBlobMakeCurveReference(*curveId, place);
}
int SGM_SOLID_BLOB_MAKE_REFERENCE_F(const int* solidId, int32_t* place) {
  return SgmBlobMakeSolidReference(*solidId, place);
}

// Both convert and k are read through pointers, but only k follows the blob; the called routine
// receives them by value in the same positions.
int SGM_COPY_NAME_FIELD_F(const int* convert, const int32_t* blob, const int* k, double* out) {
  return SgmCopyNameField(*convert, blob, *k, out);
}

// Nothing in these functions sets the flag back to 0, so after one call each later read through
// SurfaceRefitFlag gives 1.
void SURFACE_REFIT_FLAG_SET() { gBsRefitFlag = 1; }

int SurfaceRefitFlag() { return gBsRefitFlag; }
