// Work of the layers above the engine that the engine and the FEM entity
// layer reach through tables of function pointers. Each table starts with
// entries that answer as if its layer were absent; the layer that does the
// work replaces them at start-up. Geometry kinds are 0 point, 1 curve,
// 2 surface, 3 solid; geometry service types are the kind + 1.
#pragma once

#include <cstdint>

// Geometry blob header: form in word 0, header length (words) in word 5.
constexpr int DB_BLOB_FORM = 0;
constexpr int DB_BLOB_HEADER_LENGTH = 5;

// Called with each blob of a walk and its depth (0 for the top blob); a
// non-zero result ends the walk and is returned.
using DbBlobVisitor = int (*)(int32_t* blob, int32_t words, int depth, void* context);

// Geometry record deletion and repair of the geometry layer. Absent, nothing
// is deleted or repaired and every entry answers 0.
struct DbGeomRecordHooks {
  // The record deletion (DbDeletePoint and the others of the geometry layer).
  int (*deleteEntity)(int kind, int32_t id);
  // With label entry, embedded-geometry associations and group memberships.
  int (*deleteCascade)(int kind, int32_t id);
  // Frees the record at once with its embedded-geometry associations, parts'
  // upward lists and groups (the geometry check's repair; the CAD model's
  // cascade is the record deletion above).
  int (*deleteAndAssoc)(int kind, int32_t id);
  // Tells fields and regions that refer to the entity that it goes away.
  int (*fieldsEntityDeleted)(int kind, int32_t id);
  int (*deleteCadModel)(int32_t id);
  int (*removeMissingCurveFaces)(int32_t curve, int32_t surface);
  int (*removeMissingSurfaceBodies)(int32_t surface, int32_t solid);
  int (*addPointToLabelIndex)(int32_t point, int32_t curve);
  int (*addSurfaceToLabelIndex)(int32_t surface, int32_t solid);
};

// Geometry database services. Absent, no entity has CAD tags or is hard
// geometry, a walk visits the top blob only (sub-blobs live in the geometry
// store), topology references are not added (0) and no solid has a face
// orientation problem; a solid-modeller face cannot be read (count 0,
// 13000007).
struct DbGeomServiceHooks {
  int (*removeEntityTags)(int type, int32_t id);
  int (*isHardGeometry)(int type, int32_t id, int* flag);
  int (*walkGeometry)(int32_t* blob, int32_t words, DbBlobVisitor visitor, void* context);
  int (*addCurveTopoRef)(int32_t point, int32_t curve);
  int (*addSurfaceTopoRef)(int32_t curve, int32_t surface);
  // 1 when a problem was found.
  int (*checkSolidFaceOrientation)(int32_t solid, int repair, int print);
  // Number of edges of a solid-modeller face.
  int (*numEdgesFace)(int32_t face, int* count);
  // Distance from `target` to the point of the surface blob nearest to it,
  // searched from parameters (u, v). Absent, no point is known: the distance
  // is HUGE_VAL (0).
  int (*nearestPointDistance)(const int32_t* blob, float u, float v, const float target[3], double* distance);
};

// Attribute access used below it. Absent, no property region holds any
// entity (13000119), a region has no element topologies, the file's
// fragmentation cannot be read (13000007, so nothing is compacted) and
// element positions are carried over unchanged; a change of a geometric
// entity (kind 1 point to 4 solid) marks no LBC for re-evaluation; node
// equivalencing merges no LBC data and the discrete field row counts stay
// as they are (0).
struct DbAttrHooks {
  int (*regionOfEntity)(int kind, int id, int subId, int* regionId);
  int (*regionOfElement)(int elementId, int* regionId);
  int (*topologiesOfRegion)(int regionId, int* count, int* list);
  int (*fileFragmentation)(float* ratio, long long* amount);
  int (*equivMapElemPositions)(int32_t elemId, const int32_t* oldNodes, const int32_t* newNodes, int face, int edge,
                               int nodePosition, int* faceOut, int* edgeOut, int* nodePositionOut);
  void (*lbcEntityChanged)(int kind, int id);
  // Merges the loads and boundary conditions of equivalenced nodes: n pairs
  // (retained[i], removed[i]). 0 or the failing status.
  int (*equivNodeLoads)(int n, const int* retained, const int* removed);
  // Nodes and their field rows changed: the discrete fields' stored row
  // counts are brought up to date. 0 or a status.
  int (*fieldNodeRowsChanged)();
};

// Element property evaluation. Absent, there is no cache of evaluated
// element properties to mark stale.
struct DbElemPropHooks {
  void (*cacheInvalidate)();
};

// Loads and boundary conditions evaluation. Absent, no group shows LBC
// markers to rebuild (0), and an LBC's FE data for display are the FE regions
// and data stored for it (0).
struct DbLbcEvalHooks {
  int (*rebuildGroupMarkers)();
  // Evaluates the LBC's FE regions and data for display; 0 or a status.
  int (*evaluateForGraphics)(int lbcId);
};

// Node evaluation of the application regions of loads and boundary
// conditions. Absent, no region can be evaluated: counts are 0 and every
// entry answers 13000007.
struct DbRegionEvalHooks {
  int (*countNodes)(int lbcId, int region, int* count);
  int (*getNodes)(int lbcId, int region, int withData, int* nodes, float* data);
  int (*countNodesIfNodal)(int lbcId, int region, int* count);
  int (*getCachedRegionNodes)(int* count, int* nodes);
};

// Script arrays that a few access functions fill for the command language
// (the value is the interpreter's cell). Absent, no array can be made:
// every entry answers 13000211.
struct DbScriptArrayHooks {
  // A one-dimensional string array 1..n, element i holding texts[i - 1]
  // cut to `width` characters. 0; 13000211 when the array or its string
  // storage cannot be made; 13000007 when an element has no storage.
  int (*setStringArray)(void* value, int n, const char* const* texts, int width);
  // A one-dimensional integer array 1..n. 0, or 13000211 when it cannot be made.
  int (*setIntArray)(void* value, int n, const int* values);
};

// Replace the non-null entries of `hooks`; null entries keep the current one.
void DbSetGeomRecordHooks(const DbGeomRecordHooks& hooks);
void DbSetGeomServiceHooks(const DbGeomServiceHooks& hooks);
void DbSetAttrHooks(const DbAttrHooks& hooks);
void DbSetElemPropHooks(const DbElemPropHooks& hooks);
void DbSetLbcEvalHooks(const DbLbcEvalHooks& hooks);
void DbSetRegionEvalHooks(const DbRegionEvalHooks& hooks);
void DbSetScriptArrayHooks(const DbScriptArrayHooks& hooks);
// Put the absent-layer entries back.
void DbResetLayerHooks();

const DbGeomRecordHooks& dbGeomRecordHooks();
const DbGeomServiceHooks& dbGeomServiceHooks();
const DbAttrHooks& dbAttrHooks();
const DbElemPropHooks& dbElemPropHooks();
const DbLbcEvalHooks& dbLbcEvalHooks();
const DbRegionEvalHooks& dbRegionEvalHooks();
const DbScriptArrayHooks& dbScriptArrayHooks();
