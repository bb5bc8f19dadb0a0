// The trimming loops of a CAD face from the kernel's trimmed-surface output:
// loops of parameter-space B-spline edges. Where the kernel hands the face's
// boundary back as several loop sets cut apart at the seam of a periodic
// surface, the sets are shifted by one period and merged across their shared
// seam edges into loops of one connected region.
#pragma once

#include <cstdint>

struct EdsPsTrimEdge {
  double* vertices = nullptr;  // nVertices x dimension, in the kernel's order
  double* knots = nullptr;     // every distinct knot repeated by its multiplicity
  int pieces = 1;
  int nKnots = 0;
  int dimension = 0;  // 2 (u, v) or 3 rational (u w, v w, w)
  int order = 0;      // degree + 1
  int nVertices = 0;
  int periodic = 0;
  int isoKind = 0;  // 0 none; 1 constant u on u min or max; 2 constant v on v min or max
  EdsPsTrimEdge* next = nullptr;
};

struct EdsPsTrimLoop {
  int nEdges = 0;
  int nPieces = 0;
  int set = 0;  // the kernel's loop set, renumbered in list order by the seam repair
  int shifted = 0;
  EdsPsTrimLoop* next = nullptr;
  EdsPsTrimEdge* first = nullptr;
};

// Owned by the caller, who sets face and leaves the rest as constructed.
struct EdsPsTrimmedSurface {
  const int32_t* face = nullptr;  // the CAD face blob
  int nLoops = 0;
  int nPieces = 0;
  EdsPsTrimLoop* first = nullptr;
  EdsPsTrimLoop* last = nullptr;
};

constexpr int EDS_PS_TRIM_BAD_INPUT = 20000;
constexpr int EDS_PS_TRIM_NO_MEMORY = 20001;
constexpr int EDS_PS_TRIM_NO_LOOP = 20020;
constexpr int EDS_PS_TRIM_SEAM_FAILED = 1;

// Builds the loops: 0; 20000 a null record or face, or a face blob that is
// not CAD-linked; the kernel's code when its output fails; 20001 memory;
// 20020 no loop; 1 or 20001 from the seam repair (or the kernel's code when
// the surface's parameters cannot be asked). A failed build holds no loops.
int EdsPsTrimmedSurfaceBuild(EdsPsTrimmedSurface* record);
// Releases every edge and loop: 0, or 20000 for a null record.
int EdsPsTrimmedSurfaceFree(EdsPsTrimmedSurface* record);

// ---- Loop and edge operations (parameters equal within 1e-10) -----------------
constexpr double EDS_PS_TRIM_EPS = 1e-10;
// The tolerance of the trimmed-surface output's geometry.
double EdsPsTrimTolerance();
// A zeroed edge (one piece); null when memory fails.
EdsPsTrimEdge* EdsPsTrimEdgeNew();
// Releases an edge and its arrays.
void EdsPsTrimEdgeFree(EdsPsTrimEdge* edge);
// Ends of an edge as its first two control points (an edge of one control
// point ends where it starts).
double EdsPsTrimEdgeUs(const EdsPsTrimEdge* e);
double EdsPsTrimEdgeVs(const EdsPsTrimEdge* e);
double EdsPsTrimEdgeUe(const EdsPsTrimEdge* e);
double EdsPsTrimEdgeVe(const EdsPsTrimEdge* e);
// 1 when the edge has iso kind 1 or 2 (given in kind, when asked).
int EdsPsTrimEdgeIsIso(const EdsPsTrimEdge* e, int* kind);
// 1 when the edge is of the kind and lies at value (u for 1, v for 2).
int EdsPsTrimEdgeOnIso(const EdsPsTrimEdge* e, int kind, double value);
// 1 when a kind-1 edge runs with increasing v or a kind-2 edge with decreasing u.
int EdsPsTrimEdgeDirection(const EdsPsTrimEdge* e);
// The iso kind of every edge of the loop against the parameter ranges.
void EdsPsTrimLoopClassify(EdsPsTrimLoop* loop, double umin, double umax, double vmin, double vmax);
// Marks the loop shifted and adds value to coordinate kind (1 u, 2 v) of its
// control points (value x weight for rational edges).
void EdsPsTrimLoopShift(EdsPsTrimLoop* loop, int kind, double value);
// 1 when the loop has an edge that is the exact reverse of e (same nonzero
// iso kind, ends swapped), given in twin.
int EdsPsTrimLoopHasReversedTwin(const EdsPsTrimLoop* loop, const EdsPsTrimEdge* e, EdsPsTrimEdge** twin);
// Predecessor (null for the first) and successor of an edge in its loop; 1
// when the edge is not in the loop.
int EdsPsTrimLoopNeighbours(const EdsPsTrimLoop* loop, const EdsPsTrimEdge* e, EdsPsTrimEdge** prev,
                            EdsPsTrimEdge** next);
// 1 when the loop has an iso edge of the kind at a and one at b.
int EdsPsTrimLoopTouchesBoth(const EdsPsTrimLoop* loop, int kind, double a, double b);
// The first loop of the record with the set number; null when none.
EdsPsTrimLoop* EdsPsTrimFirstLoopOfSet(const EdsPsTrimmedSurface* record, int set);
// u and v intervals of a surface and its periodic directions (1 u, 2 v, 3 both).
int EdsPsTrimSurfaceParams(int surf, double* umin, double* umax, double* vmin, double* vmax, int* periodic);
// Joins consecutive iso edges of the loop as step 4 of the seam repair does,
// for the join kind (1, 2 or 3).
void EdsPsTrimLoopStraighten(EdsPsTrimLoop* loop, int joinKind);
// 1 when the loop is one straight (order 2) edge.
int EdsPsTrimLoopIsOneSegment(const EdsPsTrimLoop* loop);
// The record's piece count as the sum of its loops'.
void EdsPsTrimRecountPieces(EdsPsTrimmedSurface* record);
// The seam repair of a record of two or more loop sets on the surface: 0, 1,
// 20001 or the kernel's code. The record's loops are released on failure.
int EdsPsTrimSeamRepair(EdsPsTrimmedSurface* record, int surf);
