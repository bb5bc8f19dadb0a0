// Node-element relation: the element count of every node and the per-node
// element lists of the node-element cache, built on first use and dropped at
// every commit, undo and close.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreePageStore.h"

struct DbNodeRecord;

// Caller-owned state of the walk over the elements of a node.
struct DbNodeElemWalk {
  int32_t nodeId;  // -1 when the node is missing
  int32_t lastElemId;
};

// Drops the lists; 0 (also when there is no cache).
int DbFreeNodeElemCache();
// 1 while the lists are built.
int DbNodeElemCacheBuilt();
// Builds the lists when they are not built; 13000210 when memory runs out.
int mDbBuildNodeElemCache();

// Counts the element on the node (and lists it while the cache is built).
int mDbAddElemToNode(RecordKey node, int32_t elemId);
// The same with the element's record reference known.
int dbNodeAddElemRef(RecordKey node, RecordKey element);
int mDbRemoveElemFromNode(int32_t nodeId, int32_t elemId);
// Frees the list of a node record about to be deleted.
void dbNodeElemCacheDropNode(DbNodeRecord* record);

// -1 for a missing node; otherwise builds the cache and starts the walk.
int mDbInitNodeElemIter(DbNodeElemWalk* walk, int32_t nodeId);
// Next element of the node in id order with the node's 1-based slot and the
// element's topology code; 13000213 at the end.
int mDbNextNodeElem(DbNodeElemWalk* walk, int* elemId, int* position, int* topology);
int mDbMergeNodeElemLists(int32_t nodeA, int32_t nodeB);
int mDbDetachNodeFromElems(int32_t nodeId);
int mDbRekeyElemInNodes(int32_t oldElemId, int32_t newElemId);

int DbCountElemsUsingNode(int32_t nodeId, int* count);
// flag: 1 when any count is 0.
int DbCountElemsUsingNodes(int n, const int* nodeIds, int* counts, int* flag);
int mDbCountNodesForGeometry(int32_t type, int32_t geometryId, int* count);
int DbFUnassocGeometryNodes(int32_t type, int32_t geometryId);
int DbFUnassocNodesFromGeo(int n, const int* nodeIds);
int DbFGetNodesGeometry(int n, const int* nodeIds, int* geometryIds, int* geometryTypes);
int DbFGetNodesExist(int n, const int* nodeIds, int* flags);
int DbFEntitiesExist(int n, const int* nodeIds, int* flags);
int DbFCheckNodeIdsFree(int n, const int* nodeIds, int* flags);
