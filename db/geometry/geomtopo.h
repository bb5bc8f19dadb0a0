// Upward and downward topology lists of geometry records: the solids of a
// surface, the surfaces of a curve, the curves of a point, the faces of a
// solid, and the upkeep of the upward lists.
#pragma once

#include <cstdint>
#include <vector>

constexpr int DB_STS_TOPO_TOO_MANY = 13000093;
constexpr int DB_STS_TOPO_INCONSISTENT = 13000006;
// Room the caller gives for the text of DbGetCurveTopoRef.
constexpr int DB_CURVE_TOPO_TEXT_SIZE = 64;

// Faces of a solid as the caller asks for them (count in).
struct DbSolidFaceList {
  int solidId;
  int count;
  int* surfaceIds;
  int* orientations;
  int* shellIds;  // may be null
};

// The words of a list held by a geometry record: count (at countOffset) items
// of stride words at the reference at keyOffset; 0 or the read status.
using DbGeomReadById = int (*)(int32_t, void**);
int DbGeomRecordItems(DbGeomReadById read, int id, int32_t countOffset, int32_t keyOffset, int stride,
                      std::vector<int32_t>* out);

// Distinct entities of an upward list in stored order, at most max; their
// number.
int DbGetSolidsForSurface(int surfaceId, int max, int* ids);
int DbCountSolidsForSurface(int surfaceId, int* count);
int DbGetSurfacesForEdge(int curveId, int max, int* ids);
int DbCountSurfacesForEdge(int curveId, int* count);
int DbGetCurvesForVertex(int pointId, int max, int* ids);
int DbCountCurvesForVertex(int pointId, int* count);
// Distinct surfaces of the point's curves; *n holds the room and receives
// the count; 13000093 (and *n 0) when they do not fit.
int DbGetSurfacesForVertex(int pointId, int* n, int* ids);
// Face items of a solid: their number, and the first list->count of them.
int DbGetSolidFaceCount(int solidId, int* count);
int DbGetSolidFaceIds(DbSolidFaceList* list);
// One occurrence out of the point's curves, the curve's surfaces, the
// surface's solids; the solid appended to the surface's solids.
int DbRemoveCurveTopoRef(int pointId, int curveId);
int DbRemoveSurfaceTopoRef(int curveId, int surfaceId);
int DbRemoveSolidTopoRef(int surfaceId, int solidId);
int DbAddSolidTopoRef(int surfaceId, int solidId);

// Caller records of the downward queries (arrays sized from the counts): `count` is the room of
// the arrays on entry and the number of items on return; a list longer than the room is damage.
struct DbFaceVertexList {
  int surfaceId;
  int count;
  int* vertices;
};
struct DbBodyEdgeList {
  int solidId;
  int count;
  int* edges;
  int* senses;
};
struct DbBodyVertexList {
  int solidId;
  int count;
  int* vertices;
};

// Edge items (curve, direction flag) of a four-sided face reordered for the
// solid's view of it by a face orientation code (0-7; others change nothing).
void dbOrientFaceEdges(int orientation, int curves[4], int senses[4]);
// Vertices of a face: an untrimmed face is four-sided (one vertex per side);
// a trimmed one gives the distinct vertices of its edges in order. `count`:
// the room of `vertices` on entry, the number of vertices on return.
int dbGetFaceVertices(int surfaceId, int* count, int* vertices);
int DbGetNumFaceVertices(int surfaceId, int* count);
int DbGetFaceVertices(DbFaceVertexList* list);
// Edges (with direction flags) and vertices of a solid: 12 and 8 for a
// tri-parametric solid, the distinct ones of its faces for a face-bounded one.
int DbGetNumberEdgesOnSolid(int solidId, int* count);
// The number of items DbGetBodyEdge lists for the solid: the room every caller
// gives it. It exceeds DbGetNumberEdgesOnSolid where a swept solid (form 2014)
// lists a curve in more than one place (its cap's edges are its base's).
int DbGetBodyEdgeCount(int solidId, int* count);
int DbGetBodyEdge(DbBodyEdgeList* list);
int DbGetNumberVerticesOnBody(int solidId, int* count);
int DbGetBodyVertex(DbBodyVertexList* list);

// Where a curve sits in labelled topology: on its own ("Curve 7"), as edge
// of a labelled surface ("Surface 12.3") or as edge of a face of a solid
// ("Solid 4.2.1"). Labels not involved are -1, indices 0; text (when not
// null, DB_CURVE_TOPO_TEXT_SIZE chars) receives the name. 13000006 when the
// lists disagree (curve not among its surface's edges, surface not among
// its solid's faces, no labelled surface and no solid).
int DbGetCurveTopoRef(int curveId, int* curveLabel, int* surfaceLabel, int* edgeIndex, int* solidLabel, int* faceIndex,
                      char* text);
// Number of edges of the solid-modeller face whose tag follows the extended
// header of a CAD-linked surface blob.
int DbGetCadFaceEdgeCount(const int32_t* blob, int* count);
