// By-value shims of the geometry builders: each takes the builder's
// arguments in the builder's order, the scalars among them by value, and
// calls the builder once with the addresses of its own copies, so that a
// builder writing through such an address changes only the shim's copy.
// By-reference entries of a few plain functions, and the setter of the
// flag that has the surface refit refit a trimmed surface's parent of form
// 1032 instead of handing it back unchanged.
#pragma once

#include <cstdint>

// Declares entries that let a caller with plain values reach builders that take their arguments by
// address. Scalars are copied on the way in, while arrays, blobs and result places stay pointers,
// so a builder's writes through those land in the caller's storage. Nearly all the shims return
// void, and the outcome then has to be read from the status argument where there is one. The
// entries ending in _F keep their pointers and return an int instead. Argument order follows each
// builder and differs between siblings, and since int and float convert silently, a swapped pair
// can still compile.
void SGM_BLOB_HEADER_INIT_22_SHIM(int form, int company, int matrixGiven, const float* matrix, int* headerLength,
                                  int32_t* blob);
// Unlike points, weights and matrix, knots is not const, so the builder is free to write into the
// caller's array; keep a copy if the knots are needed unchanged afterwards. Six ints open the
// list, and the compiler cannot notice two of them exchanged.
void SGM_BUILD_FORM102_FROM_POINTS_SHIM(int n, int k, int rational, int tangentFlag, int knotCount, int d,
                                        const float* points, const float* weights, float* knots, int transformFlag,
                                        const float* matrix, float start, float end, int origin, int convert,
                                        int32_t* blob, int* status);
// Here capacity goes in by value, so a size the builder might write back to it stays in the shim.
// SGM_BUILD_GENERAL_SURFACE_SHIM passes capacity by address, and there such a write does reach the
// caller.
void SGM_BUILD_FORM1001_BLOB_SHIM(int nu, int nv, int ku, int kv, const float* points, int rational,
                                  const float* weights, int nuk, const float* uKnots, int nvk, const float* vKnots,
                                  float umin, float umax, float vmin, float vmax, int transformFlag,
                                  const float* matrix, int origin, int convert, int capacity, int32_t* blob,
                                  int* status);
// The parameter types match SGM_BUILD_FORM1001_BLOB_SHIM one for one, so only the name chooses the
// builder, and a call switched to the other one compiles without a word.
void SGM_BUILD_FORM1001_BLOB_E2_SHIM(int nu, int nv, int ku, int kv, const float* points, int rational,
                                     const float* weights, int nuk, const float* uKnots, int nvk, const float* vKnots,
                                     float umin, float umax, float vmin, float vmax, int transformFlag,
                                     const float* matrix, int origin, int convert, int capacity, int32_t* blob,
                                     int* status);
void SGM_BUILD_FORM1001_BLOB_DBL_SHIM(int nu, int nv, int ku, int kv, const float* points, int rational,
                                      const float* weights, int nuk, const float* uKnots, int nvk, const float* vKnots,
                                      double umin, double umax, double vmin, double vmax, int transformFlag,
                                      const float* matrix, int origin, int convert, int capacity, double area,
                                      int32_t* blob, int* status);
// This entry, the _22 and the _29 one share one parameter list, so they can be exchanged without a
// compile error. None has a status; what comes back is headerLength and the words written to blob.
void SGM_BLOB_HEADER_INIT_SHIM(int form, int company, int matrixGiven, const float* matrix, int* headerLength,
                               int32_t* blob);
void SGM_BLOB_HEADER_INIT_29_SHIM(int form, int company, int matrixGiven, const float* matrix, int* headerLength,
                                  int32_t* blob);
// Origin stands before transformFlag here but after matrix in the form 1001 shims. Both are ints,
// so check the order when adapting a call from one to the other. The curves array is not const and
// may be changed.
void SGM_BUILD_FORM1025_BLOB_SHIM(int n, int32_t* curves, int byDistance, int curveWords, int origin, int transformFlag,
                                  const float* matrix, int32_t* blob, int* status);
// The place named unused sits where the form 1025 shim has curveWords; a call must still fill it
// to keep origin and the arguments after it in position.
void SGM_BUILD_FORM2004_BLOB_SHIM(int n, int32_t* surfaces, int byDistance, int unused, int origin, int transformFlag,
                                  const float* matrix, int32_t* blob, int* status);
void SGM_BUILD_SURFACE_BLOB_SHIM(int nSides, const int32_t* base, const int* sideCounts, const float* segments,
                                 int origin, int transformFlag, const float* matrix, int32_t* blob, int* status);
// Adds area just before blob, as a float, whereas the shims ending in _DBL_SHIM take it as double.
// A double passed here is rounded: 16777217.0 arrives as 16777216.
void SGM_BUILD_SURFACE_BLOB_E2_SHIM(int nSides, const int32_t* base, const int* sideCounts, const float* segments,
                                    int origin, int transformFlag, const float* matrix, float area, int32_t* blob,
                                    int* status);
// There is neither a status nor a return value, so a caller that must know about coincident points
// or similar input has to test for it before the call or inspect the blob.
void SGM_BUILD_ARC_BLOB_SHIM(float z, const float* centre, const float* startPoint, const float* endPoint,
                             int transformFlag, const float* matrix, int origin, int32_t* blob);
// Members is not const, so the builder may alter the input curves as well as fill breaks, total
// and blob. Offsets and matrix are read only.
void SGM_CURVE_INTERSECT_SETUP_SHIM(int n, const int* offsets, int32_t* members, int transformFlag, const float* matrix,
                                    int origin, float* breaks, float* total, int32_t* blob);
// The record is passed as a writable pointer although it comes first among the inputs; do not
// count on its values being the same after the call.
void SGM_BUILD_CONIC_BLOB_SHIM(float* record, int transformFlag, const float* matrix, int origin, int32_t* blob,
                               int* status);
void SGM_BUILD_FORM106_BLOB_SHIM(const float* start, const float* end, int transformFlag, const float* matrix,
                                 int origin, int32_t* blob);
void SGM_CONVERT_PWC_BLOB_SHIM(const int32_t* pwc, int capacity, int32_t* blob, int* status);
// Breaks is writable while points is const, so only the points are sure to come back unchanged.
// The two range ends t0 and t1 follow matrix and come before origin.
void SGM_BUILD_FORM109_BLOB_SHIM(int n, int k, int c, int r, float* breaks, const float* points, int transformFlag,
                                 const float* matrix, float t0, float t1, int origin, int32_t* blob, int* status);
// Four floats named unused separate matrix from origin and must be supplied. Both bounds arrays
// are writable, unlike net.
void SGM_BUILD_FORM1007_BLOB_SHIM(int N, int ou, int ov, int d, int su, int sv, float* uBounds, float* vBounds,
                                  const float* net, int transformFlag, const float* matrix, float unused1,
                                  float unused2, float unused3, float unused4, int origin, int32_t* blob, int* status);
// Two precisions meet here: data is double and locals is float. Arrays are not converted as
// scalars are, so each must be stored in its own type before the call.
void SGM_BUILD_FORM114_BLOB_SHIM(int origin, int transformFlag, const float* matrix, int m, const int* degrees,
                                 const double* data, const int* pieces, const float* locals, int32_t* blob);
void SGM_BUILD_FORM1020_BLOB_SHIM(int origin, int transformFlag, const float* matrix, int m, int n, const int* sizes,
                                  const double* data, double area, int32_t* blob);
// Every argument is already an address, so no scalar is copied and whatever the function writes to
// the axes, matrix or flag is seen by the caller. Only origin is const.
void FRAME_FROM_DIRECTION_SHIM(const float* origin, float* axis1, float* axis2, float* axis3, float* matrix, int* flag);
// The caller owns the work array, and no argument tells the builder how long it is, so it must be
// sized beforehand to what the builder uses.
void SGM_BUILD_FORM1005_BLOB_SHIM(int mode, const int32_t* curve1, const int32_t* curve2, float* work,
                                  int transformFlag, const float* matrix, int origin, int32_t* blob, int* status);
void SGM_BUILD_FORM1004_BLOB_SHIM(float startAngle, float endAngle, const int32_t* profile, const float* axisPoint,
                                  const float* axisDirection, int transformFlag, const float* matrix, int origin,
                                  int32_t* blob, int* status);
// The int kind3 stands between second and the floats t0 and t1. A fraction put in its place is cut
// to an int without a compile error, so 0.75 would arrive as 0.
void SGM_BUILD_FORM113_BLOB_SHIM(int origin, const int32_t* base, int kind, int arcLength, float d1, float p1, float d2,
                                 float p2, const float* a, const int32_t* second, int kind3, float t0, float t1,
                                 int transformFlag, const float* matrix, int32_t* blob, int* status);
void SGM_BUILD_FORM1012_BLOB_SHIM(int origin, const int32_t* base, float distance, int transformFlag,
                                  const float* matrix, int32_t* blob, int* status);
void SGM_BUILD_FORM117_BLOB_SHIM(int n, int m, const float* points, int32_t* blob, int* status);
void SURFACE_CLOSURE_TEST_SHIM(const int32_t* blob, int* closedU, int* closedV);
// The value stays an address although the other scalar, direction, goes by value, so a caller
// needs a float variable to point at and cannot pass a literal.
void SURFACE_FROM_EVALUATIONS_B_SHIM(const int32_t* solid, int direction, const float* value, int32_t* blob,
                                     int* status);
void SURFACE_FROM_EVALUATIONS_BY_KIND_SHIM(const int32_t* solid, int face, int32_t* blob, int* status);
// E4 and E3 have the same parameter list, without an area; only the name tells them apart.
void SGM_BUILD_FORM1008_BLOB_E4_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                     const float* matrix, int32_t* blob, int* status);
void SGM_BUILD_FORM1008_BLOB_E3_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                     const float* matrix, int32_t* blob, int* status);
// Here area is a pointer to a const float, not a value as in other shims, so it needs storage that
// lives through the call. The shim without a suffix has the same list.
void SGM_BUILD_FORM1008_BLOB_E2_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                     const float* matrix, const float* area, int32_t* blob, int* status);
void SGM_BUILD_FORM1008_BLOB_SHIM(int origin, const int32_t* base, const int32_t* record, int transformFlag,
                                  const float* matrix, const float* area, int32_t* blob, int* status);
// The three axes are writable while origin and both corners are const, so a caller that shares one
// frame among several solids should pass copies of its axes.
void SGM_BUILD_FORM1013_BLOB_SHIM(const float* lower, const float* upper, int bodyWord, float* axis1, float* axis2,
                                  float* axis3, const float* origin, int transformFlag, const float* transform,
                                  int noClamp, int32_t* blob, int* status);
void SGM_BUILD_FORM1014_BLOB_SHIM(const float* mins, const float* maxes, int second, float* axis1, float* axis2,
                                  float* axis3, const float* origin, float radius, int transformFlag,
                                  const float* transform, int noClamp, int32_t* blob, int* status);
// The halfAngle takes the very place that radius has in the form 1014 shim, and all the other
// types agree, so a call sent to the wrong one of the two compiles and hands over an angle as a
// length.
void SGM_BUILD_FORM1015_BLOB_SHIM(const float* mins, const float* maxes, int second, float* axis1, float* axis2,
                                  float* axis3, const float* origin, float halfAngle, int transformFlag,
                                  const float* transform, int noClamp, int32_t* blob, int* status);
// The radius comes after originCode here, just before blob, while the form 1014 shim has it
// straight after origin. An argument list copied from there has to be reordered.
void SGM_BUILD_FORM1032_BLOB_SHIM(const float* mins, const float* maxes, int unused, float* axis1, float* axis2,
                                  float* axis3, const float* origin, int transformFlag, const float* transform,
                                  int originCode, float radius, int32_t* blob, int* status);
void SGM_BUILD_FORM1016_BLOB_SHIM(const float* mins, const float* maxes, int unused, float* axis1, float* axis2,
                                  float* axis3, const float* origin, float major, float minor, int transformFlag,
                                  const float* transform, int noClamp, int32_t* blob, int* status);
// No capacity is passed, so the builder is not told how much room blob has; the caller must
// provide enough before the call.
void SGM_BUILD_FORM2013_BLOB_SHIM(int nu, int nv, int nw, const float* uKnots, const float* vKnots, const float* wKnots,
                                  const int32_t* source, int32_t* blob, int* status);
// Both scratch arrays belong to the caller, and no length is passed for either. The tolerance and
// the tangent arguments come after status, so status is not the last argument as it is in most
// builders.
void PWC_FIT_POINTS_SHIM(const float* points, int n, int mode, int32_t* blob, float* realScratch, int* intScratch,
                         int* status, float tolerance, int* tangentFlags, float* givenTangents, int origin);
void SGM_BUILD_ARC_THREE_POINTS_SHIM(const float* p1, const float* p2, const float* p3, float minimumRadius,
                                     float* centre, int32_t* blob, int* status);
// Takes n before points, the reverse of PWC_FIT_POINTS_SHIM, and asks for no scratch arrays; a
// capacity for the blob is passed instead.
void PWC_FIT_POINTS_POOLED_SHIM(int n, const float* points, int capacity, int32_t* blob, int* status);
// The limit goes in by value and count by address, so the number of points is read from count
// while the caller's own maximum stays as it was.
void INTERSECT_PLANE_CURVE_SHIM(const float* plane, const int32_t* curve, int maximum, int* count, float* points);
void SGM_BUILD_ARC_FROM_ANGLES_SHIM(float* axis1, float* axis2, const float* origin, float startAngle, float endAngle,
                                    float radius, int transformFlag, const float* transform, int32_t* blob,
                                    int* status);

// Segments of a surface's parameter square (geom/math/uvparamcubics.h),
// Coons boundary records (geom/math/coons.h), corners of piecewise cubics
// (geom/math/pwccorners.h), surfaces bounded by curves
// (geom/build/boundarysurface.h, geom/build/planarsurface.h), boundary
// curves projected into a parameter square (geom/build/trimboundary.h), a
// face turned by its corners (geom/build/sixfacesolid.h), a surface
// reparameterised by edge arc length (geom/build/arcreparam.h) and a chain
// of curves turned head to tail (geom/build/curvechainorient.h).
void SEGMENT_TABLE_NORMALIZE_UV_SHIM(int n, float* breaks, const float* segments, const int32_t* surface,
                                     float* records, float* box, int* status);
void LOOP_COUNT_TABLE_BUILD_SHIM(const float* params, const float* sides, const int* starts, const float* tolerance,
                                 int32_t* record, int* status);
// Tolerance is a value here but an address in LOOP_COUNT_TABLE_BUILD_SHIM, and there is no params
// array, so the two calls are not interchangeable.
void LOOP_COUNT_TABLE_BUILD_E2_SHIM(const float* sides, const int* starts, float tolerance, int32_t* record,
                                    int* status);
// Capacity, r and positions are writable addresses, so reset them before a second call instead of
// assuming they still hold the first call's input.
void SGM_BUILD_GENERAL_SURFACE_SHIM(float tolerance, int32_t* base, int32_t* curves, int* positions, int n, int* r,
                                    double area, int* capacity, int32_t* blob, int* fourSided, int* status);
// The order is fourSided, capacity, blob, against capacity, blob, fourSided in the shim above.
// Where int32_t is int, all three have one pointer type and the compiler accepts either order.
void SGM_BUILD_GENERAL_SURFACE_B_SHIM(const int32_t* surface, int n, int* c, const int* records, int32_t* curves,
                                      int* fourSided, int* capacity, int32_t* blob, int* status);
// The builder's result (GeomPlanarStatus) is handed back.
int SGM_BUILD_SURFACE_FROM_CURVE_CHAIN_SHIM(int n, int stride, int32_t* curves, int32_t* blob);
void FACE_CORNER_MATCH_SHIM(const int32_t* face, const int* m, const int* n, int32_t* dest, int32_t* ids, int* status);
// Two limits go in by value: capacity near the front and workCapacity directly before the work
// array it accompanies. Curves and surface are both writable.
void SGM_BUILD_SURFACE_FROM_PROJECTION_SHIM(int n, int* positions, int capacity, int32_t* curves, int32_t* surface,
                                            int closedU, int closedV, int edgeDirection, int* edgeFlags,
                                            int wholeSquare, int workCapacity, float* work, int* segmentCount,
                                            float* box, int* pieces, int* pieceCounts, int* status);
void TURN_ANGLE_SCAN_SHIM(int n, const int* counts, const float* segments, int* pieces, int* table);
void PLANE_SURFACE_OF_CURVE_SHIM(int32_t* curve, int32_t* plane, int* status);
void SURFACE_REBUILD_AS_FORM1008_SHIM(const int32_t* surface, int32_t* blob, int* status);
// The curves are passed writable even though status is the only other pointer, so treat the chain
// as possibly changed by the call.
void CURVE_CHAIN_CONTINUITY_CHECK_SHIM(int n, int32_t* curves, int* status);

// Trimmed surfaces from parameter-plane segments (geom/build/trimsurface.h)
// and their size, and six-face solids (geom/build/sixfacesolid.h).
void SGM_BUILD_FRAMED_SURFACE_SHIM(const int32_t* base, int n, const int* segmentCounts, const int* edgeCounts,
                                   const int* edgeSegments, float* segments, float umin, float umax, float vmin,
                                   float vmax, int origin, int transformFlag, const float* matrix, int* flags,
                                   int32_t* blob);
// Widens the bounds to double and puts area before flags; segments stays a float array, so the
// curve data keeps single precision.
void SGM_BUILD_FRAMED_SURFACE_DBL_SHIM(const int32_t* base, int n, const int* segmentCounts, const int* edgeCounts,
                                       const int* edgeSegments, float* segments, double umin, double umax, double vmin,
                                       double vmax, int origin, int transformFlag, const float* matrix, double area,
                                       int* flags, int32_t* blob);
// Takes the same base, counts and edge tables as the framed surface shims but no segments. Those
// shims are given no capacity, so ask for the size with the same tables first, allocate the blob,
// then build.
void SGM_COMPOSITE_BLOB_SIZE_SHIM(const int32_t* base, int n, const int* segmentCounts, const int* edgeCounts,
                                  const int* edgeSegments, int* size);
void SGM_BUILD_FORM2006_BLOB_SHIM(const int32_t* faces, const int32_t* table, int32_t* solid, int capacity,
                                  int* status);
// Drops the capacity argument of the shim above, so the room in solid has to be assured by the
// caller.
void SGM_BUILD_FORM2006_BLOB_E2_SHIM(const int32_t* faces, const int32_t* table, int32_t* solid, int* status);

// By-reference entries; each returns the plain function's result.
int SGM_BLOB_MAKE_REFERENCE_F(const int* surfaceId, int32_t* place);
int SGM_CURVE_BLOB_MAKE_REFERENCE_F(const int* curveId, int32_t* place);
int SGM_SOLID_BLOB_MAKE_REFERENCE_F(const int* solidId, int32_t* place);
int SGM_COPY_NAME_FIELD_F(const int* convert, const int32_t* blob, const int* k, double* out);
// The bicubic grid fit of a face has its entry SGM_GRID_FACE_FIT_F beside
// it, in solidtools/pstools/psgridfacefit.h.
// The glide surface builder (sgmglide.h); 0 whatever the builder answers,
// its status in the last argument.
int SRF_GLIDE_BLD2_F(int32_t* glide, int32_t* guide1, int32_t* guide2, const int* type, int32_t* out, int* status);
// The six-face refit (sgmsixrefit.h).
int SIX_FACE_REFIT_B_F(const int32_t* solid, const float* tolerance, float* deviation);
// Differs from SIX_FACE_REFIT_B_F by the size limit, which is passed by address like the
// tolerance.
int SIX_FACE_REFIT_F(const int32_t* solid, const float* tolerance, float* deviation, const int* sizeLimit);
// Neither this entry nor the free entry takes an argument, so a caller cannot choose per call what
// they act on.
int SIX_FACE_REFIT_COUNT_F();
int SIX_FACE_REFIT_FREE_F();
int SIX_FACE_REFIT_GET_IDS_F(const int* size, int32_t* buffer);

// Sets the refit flag to 1; SurfaceRefitFlag reads it (0 until set).
void SURFACE_REFIT_FLAG_SET();
// Nothing declared here puts the flag back to 0, so a single call of the setter holds for the
// refits that follow.
int SurfaceRefitFlag();
