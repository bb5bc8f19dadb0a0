// What the builders of geometry blobs ask of the layers above them: the
// measures of curves and surfaces and the refit service. The layer
// that holds the preferences and the measures fills the table at start-up;
// an entry left empty answers as if that layer were absent.
#pragma once

#include <cstdint>

#include "geom/build/curvejoints.h"
#include "utilities/memory/membase.h"

// Tolerance used when the geometry tolerance cannot be read.
constexpr float GEOM_BUILD_DEFAULT_TOLERANCE = 0.005f;

struct GeomBuildHooks {
  // The area of a surface blob (its cached word when not negative); -1 when
  // it cannot be computed.
  double (*surfaceArea)(const int32_t* blob) = nullptr;
  // The length of a curve blob (its cached word when not negative); -1 when
  // it cannot be computed.
  double (*curveLength)(const int32_t* blob) = nullptr;
  // Refits a surface within the tolerance through the solid modeller's
  // refit service (the two options handed on) and copies the refitted blob
  // into buffer when its word 1 fits capacity; 0, or the refit's status.
  int (*surfaceRefitCopy)(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer,
                          int capacity) = nullptr;
  // The surface point nearest to point (3 floats): (u, v) in is the start
  // ((-1, -1) for none), out the parameters found; handle names the
  // surface-property block that seeds the search (0: none); result receives
  // 12 floats: point, normal (not unit), dP/du, dP/dv.
  void (*surfaceNearestPoint)(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v,
                              float* result) = nullptr;
  // Builds the surface-property block of a surface (words 1-3 its
  // degenerate-edge record) in the memory pool: 0 and its index, or a
  // non-zero status (index 0, nothing held).
  int (*surfaceProperties)(const int32_t* blob, MemWordIndex* handle) = nullptr;
  // The point of a curve nearest to point (3 floats): its parameter in
  // [0, 1] and its coordinates.
  void (*curveNearestPoint)(const float* point, const int32_t* blob, float* u, float* near) = nullptr;
  // Deletes the database geometry left without an association (unless its
  // deletion is postponed); 0 or the database's status.
  int (*deleteUnassociatedGeometry)() = nullptr;
  // Classifies (u, v) against the surface's trimmed region: 0 inside, 1 on
  // its boundary, -1 outside.
  int (*classifyUvOnSurface)(const int32_t* blob, double u, double v) = nullptr;
  // Reads the logical preference id into value: 0, or the read's status.
  int (*logicalPreference)(int id, int* value) = nullptr;
  // Refits a six-face solid (form 2006) through the solid modeller's
  // six-face refit: the largest distance between the refitted and the given
  // faces into deviation, and the refitted solid copied into buffer when it
  // stays within the tolerance and its word 1 fits capacity; 0 when copied,
  // else the refit's non-zero status (buffer untouched).
  int (*sixFaceSolidRefit)(const int32_t* solid, float tolerance, float* deviation, int32_t* buffer,
                           int capacity) = nullptr;
  // The side of the parameter square that collapses to a point: direction 1
  // for a side of constant u, 2 of constant v, 0 none; atZero and atOne
  // flag the sides at 0 and 1 of that direction; status 0, or non-zero when
  // the surface cannot be evaluated.
  void (*surfaceUvBoxScan)(const int32_t* surface, int* direction, int* atZero, int* atOne, int* status) = nullptr;
  // Widens box (x, y, z minima, then maxima) to hold the curve.
  void (*curveBox)(const int32_t* blob, float* box) = nullptr;
  // Sorts the list ascending and drops each value within 0.0001 of its
  // predecessor; count in/out.
  void (*sampleTolerance)(float* list, int* count) = nullptr;
  // The curve projected onto the surface as a chain of UvSegment records in
  // its unit parameter square (room for GEOM_PROJECT_SEGMENT_ROOM); count 0
  // on failure. Closure flags and degenerate-edge record as the scan gives.
  void (*curveProjectOntoSurface)(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                  const int* poleDirection, const int* poleFlags, float* work, int* segmentCount,
                                  float* segments) = nullptr;
  // Classifies (u, v) against the trimming loops of the surface within the
  // tolerance by crossing intervals (type 1 the outer loop, 2 all loops;
  // 11 and 12 also write the interval ends into list): 0 inside, 1 outside,
  // -1 in a hole; (uOut, vOut) the pair to evaluate in its place (the
  // nearest point of the loop that excluded it).
  int (*trimUvInOutOn)(int type, const int32_t* surface, double u, double v, double tol, int* nU, int* nV, double* list,
                       double* uOut, double* vOut) = nullptr;
  // Least-squares plane of a curve blob (isCurve 1) or of the geometry the
  // blob holds: a point on it and a normal (not necessarily unit) into
  // plane (6 reals); status 0, or non-zero when it cannot be fitted.
  void (*leastSquaresPlane)(int32_t* blob, const int* isCurve, float* plane, int* status) = nullptr;
  // Parameters (at most room) that divide the iso-parametric line of the
  // surface (u fixed for dir 1, v fixed otherwise) between start and end
  // within the span control value tol; count out.
  void (*surfaceIsoLineBreaks)(const int* dir, const float* fixed, const float* start, const float* end,
                               const float* tol, const int32_t* surface, const int* room, float* params,
                               int* count) = nullptr;
  // The coordinates of the next point of the pick list (the first call, with
  // first set, evaluates the list into handle and clears first); done set
  // with status 0 when no point is left; status non-zero on failure.
  void (*pickListNextPoint)(const char* caller, int callerLength, const char* pick, int pickLength, int* first,
                            const int* show, int* done, int* handle, float point[3], int* status) = nullptr;
  // After one point taken: with status 0 (or 1000040) in, the list moves on
  // (done set at its end); another status sets done and is kept.
  void (*pickListEndCreation)(int* status, const int* handle, const char* caller, int callerLength, const int* show,
                              int* done) = nullptr;
  // The number of edges of trimming loop `loop` (from 1) of a trimmed
  // surface; 0 for any other surface.
  int (*trimLoopEdgeCount)(const int32_t* blob, int loop) = nullptr;
  // Edge `member` (from 1) of trimming loop `loop` extracted as a curve blob
  // into curve, which holds three times the surface blob's words and 64
  // more: 0, or 1 when the member does not exist or its curve would not fit.
  int (*trimLoopEdgeCurve)(const int32_t* blob, int loop, int member, int32_t* curve) = nullptr;
  // The joints of a surface's unit square (its knot values, u then v):
  // false when it has none to give.
  GeomSurfaceJointsFn surfaceJoints = nullptr;
};

// Segments a projection of one curve may deliver.
constexpr int GEOM_PROJECT_SEGMENT_ROOM = 420;

void GeomBuildSetHooks(const GeomBuildHooks& hooks);

// The geometry tolerance (read through the evaluators' table, without a
// report); GEOM_BUILD_DEFAULT_TOLERANCE when it cannot be read.
float GeomBuildGeometryTolerance();
// The surface's area: the filled entry's answer, else the cached area word
// when not negative, else the area integrated over the unit parameter
// square from the evaluator's normals; -1 when the surface cannot be
// evaluated.
double GeomBuildSurfaceArea(const int32_t* blob);
// The curve's length: the filled entry's answer, else the cached length
// word when not negative, else |C'| integrated over [0, 1]; -1 when the
// curve cannot be evaluated.
double GeomBuildCurveLength(const int32_t* blob);
// The refit entry's answer; 1 (nothing copied) without one.
int GeomBuildSurfaceRefitCopy(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer,
                              int capacity);
// The loop-edge entries' answers: the edge count (-1 without the entry)
// and the extraction's status (1, nothing written, without the entry).
int GeomBuildTrimLoopEdgeCount(const int32_t* blob, int loop);
int GeomBuildTrimLoopEdgeCurve(const int32_t* blob, int loop, int member, int32_t* curve);
// The nearest-point entry's answer; 1 (nothing written) without one, else 0.
int GeomBuildSurfaceNearestPoint(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v,
                                 float* result);
// The property entry's answer; 1 (handle 0) without one.
int GeomBuildSurfaceProperties(const int32_t* blob, MemWordIndex* handle);
// The curve-point entry's answer; without one, the nearest of 101 samples
// refined by section search between its neighbours.
void GeomBuildCurveNearestPoint(const float* point, const int32_t* blob, float* u, float* near);
// The deletion entry's answer; 0 (nothing to delete) without one.
int GeomBuildDeleteUnassociatedGeometry();
// The classification entry's answer; without one, (u, v) against the unit
// square with a margin of 0.0001 (0 inside, 1 on its boundary, -1 outside).
int GeomBuildClassifyUvOnSurface(const int32_t* blob, double u, double v);
// The six-face refit entry's answer; 1 (nothing copied) without one.
int GeomBuildSixFaceSolidRefit(const int32_t* solid, float tolerance, float* deviation, int32_t* buffer, int capacity);
// The scan entry's answer; without one, the evaluators' collapsed-edge
// test (SURFACE_COLLAPSED_EDGES); status 1 (outputs 0) when the surface
// cannot be evaluated.
void GeomBuildSurfaceUvBoxScan(const int32_t* surface, int* direction, int* atZero, int* atOne, int* status);
// The box entry's answer; without one, the box widened by the curve's
// points at 21 evenly spaced parameters.
void GeomBuildCurveBox(const int32_t* blob, float* box);
// The sorting entry's answer; without one, the same sort and merge.
void GeomBuildSampleTolerance(float* list, int* count);
// The projection entry's answer; count 0 without one.
void GeomBuildCurveProjectOntoSurface(int32_t* curve, int32_t* surface, const int* closedU, const int* closedV,
                                      const int* poleDirection, const int* poleFlags, int* segmentCount,
                                      float* segments);
// The trimming entry's answer; without one, (u, v) clamped to the unit
// square (0 when it was inside, else 1).
int GeomBuildTrimUvInOutOn(int mode, const int32_t* surface, double u, double v, double tol, double* uo, double* vo);
// The iso-line entry's answer; without one, the span's two ends.
void GeomBuildSurfaceIsoLineBreaks(const int* dir, const float* fixed, const float* start, const float* end,
                                   const float* tol, const int32_t* surface, const int* room, float* params,
                                   int* count);
// The pick-list entries' answers; without them no point can be read
// (status 1) and the list ends (done set).
void GeomBuildPickListNextPoint(const char* caller, int callerLength, const char* pick, int pickLength, int* first,
                                const int* show, int* done, int* handle, float point[3], int* status);
void GeomBuildPickListEndCreation(int* status, const int* handle, const char* caller, int callerLength, const int* show,
                                  int* done);
// The surface-joint entry (nullptr without one): the joints a curve on a
// surface crosses are found through it.
GeomSurfaceJointsFn GeomBuildSurfaceJoints();
// The plane entry's answer; status 1 (plane not written) without one.
void GeomBuildLeastSquaresPlane(int32_t* blob, const int* isCurve, float* plane, int* status);
// The logical preference's value; 1 when it cannot be read or without the
// entry.
int SGM_GET_PREF_FLAG(const int* id);
