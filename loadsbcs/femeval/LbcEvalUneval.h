// Evaluation of the loads/BCs of a load case, and the sizes and fetches of
// the FEM entities of one application region that are not yet stored as
// FEM data of the load/BC. The upper-case routines take every argument by
// address.
#pragma once

#include <vector>

// Status of a load case that holds no load/BC.
constexpr int LBC_STS_EMPTY_LOAD_CASE = 3001301;
// Message of an unknown load case (application code 3000000).
constexpr int LBC_MSG_NO_LOAD_CASE = 3001101;

// The FEM entities of the region not yet stored for the load/BC: with
// allFem 1 its FEM items, else by target type its element faces (153),
// edges (154), elements (124) or nodes (123); other types fetch nothing.
// At most capacity entities go to the arrays (each may be null), *fetched
// the number written. 0, or -1 after a reported failure.
// With `found`, also the geometry each entity was found on, as region
// evaluation gives it, one entry per entity fetched: the geometry id
// (elements: their geometric entity; faces: the solid; edges: the surface;
// 0 for FEM items), the further word of faces and edges, and the entity's
// nodes (their count, then the ids entity after entity).
struct LbcUnevalGeometry {
  std::vector<int> geometryIds, subGeometryIds, nodeCounts, nodeIds;
};
int LbcFetchUnevaluated(int lbcId, int regionId, int allFem, int targetType, int capacity, int* fetched, int* ids,
                        int* subIds, int* topologies, LbcUnevalGeometry* found = nullptr);

// LbcFetchUnevaluated for the application region regionId of the load/BC,
// which must be one of its first two regions, with the all-FEM flags of
// the two. *count: capacity in, number fetched out. 0 or -1.
int LBC_DB_GET_UNEVAL(const int* lbcId, const int* regionId, const int* allFem, const int* targetType, int* count,
                      int* ids, int* subIds, int* topologies);
// Rows needed for the region's entities of the target type: faces count 6,
// edges 4, elements and nodes 1; other types 0. 0, or -1 after a report.
int LBC_DB_COUNT_UNEVAL(const int* lbcId, const int* regionId, const int* targetType, const void* unused, int* size);
// FEM data rows of application region 1 or 2 (above 2: 0 rows): its entity
// count, times the most nodes of the entity kind for data location 3.
// 0, 13000119 as the database gives it, or -1 after a report.
int LBC_SIZE_FEM_BY_AR(const int* lbcId, const int* dataLocation, const int* targetDim, const int* targetType,
                       const int* regionIndex, int* rowCount);
// Default FEM evaluation of each load/BC in turn; statuses 0 and 13000119
// go on, another stops with -1.
int LBC_EVAL_FEM_LIST(const int* count, const int* lbcIds);
// Every load/BC of the named load case (name of nameLength characters,
// trailing blanks ignored) evaluated onto FEM entities. 0,
// LBC_STS_EMPTY_LOAD_CASE, or -1 after a message.
int LBC_EVAL_FEM_BY_LC(const char* name, int nameLength);
int lbc_eval_fem_by_lc(const char* name);
// LbcEvalFemLbcDefault of the load/BC.
int LBC_EVAL_FEM_LBC(const int* lbcId);

// Values of variables with a data kind (0: no values) in blocks of three
// reals per point, variable after variable. A variable of data kind 2 given
// in local frames is turned by LBC_VALUES_TO_FRAMES (target frameData,
// source frameMatrices, nine reals per point); one without, unless the
// data location code is 3, is oriented by LBC_ORIENT_VALUES (test against
// reference directions). Other kinds are left as they are.
void LBC_SCALE_UNEVAL_VECTORS(const int* variableCount, const int* localFrameFlags, const int* dataKinds,
                              const int* pointCount, const int* dataLocation, const float* referenceDirections,
                              const float* frameData, const float* testDirections, const float* frameMatrices,
                              float* values);
// As LBC_SCALE_UNEVAL_VECTORS; element edges (target type 154) are not
// oriented.
void LBC_SCALE_UNEVAL_VECTORS2(const int* variableCount, const int* localFrameFlags, const int* dataKinds,
                               const int* pointCount, const int* dataLocation, const int* targetType,
                               const float* referenceDirections, const float* frameData, const float* testDirections,
                               const float* frameMatrices, float* values);

// The mesh-boundary nodes of the surface (or of the solid) that are not
// associated with its own geometry: *count their number and *nodeIds, when
// there are any, an array the caller frees with RegnFreeArray (else null).
// 0 or the status of a region exception (shown).
int LbcUnassocNodes(int surfaceId, int* count, int** nodeIds);
int LbcUnassocNodesSolid(int solidId, int* count, int** nodeIds);

struct SmValue;
// Status of a script value that is not an unsized integer array.
constexpr int LBC_STS_NOT_INT_ARRAY = 16000105;
// The nodes associated with the curve (or the surface) and the geometry
// that belongs to it, ascending (a node on two of them appears twice),
// into the script value, which must be a virtual integer array without
// dimensions yet: it receives bounds 1..*count (nothing for no node).
// 0, LBC_STS_NOT_INT_ARRAY, or the status of a failed read or allocation.
int LbcUnevalLbcEdges(int curveId, int* count, SmValue* value);
int LbcUnevalLbcFaces(int surfaceId, int* count, SmValue* value);
