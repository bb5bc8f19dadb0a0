// Elements: the element relation of the in-memory database (records, node
// slots, indexes, group memberships, geometry associations, walks) and batch
// element creation. In-memory functions return the engine's statuses and
// leave the last SQL code alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/fem/util/dbmemberwalk.h"
#include "db/util/dbrel.h"

constexpr int DB_STS_ELEM_TOO_MANY_NODES = 13000072;
constexpr int DB_STS_ELEM_ID_INVALID = 13000217;
constexpr int DB_STS_ELEM_TOPOLOGY_MISSING = 13000041;
constexpr int DB_STS_ELEM_NO_MEMORY = 13000211;
constexpr int DB_STS_ELEM_CACHE_NO_MEMORY = 13000210;
constexpr int DB_ELEM_MAX_NODES = 64;

// Index numbers of the element relation (stored order).
constexpr int DB_ELEM_IX_ID = 0;
constexpr int DB_ELEM_IX_GEOMETRY = 1;
constexpr int DB_ELEM_IX_ELEMENT_GROUP = 2;
constexpr int DB_ELEM_IX_GROUP_ELEMENT = 3;
constexpr int DB_ELEM_IX_HIDDEN_GROUP_ELEMENT = 4;
constexpr int DB_ELEM_IX_GEO_ELEMENT = 5;

// Element record (44 bytes, stored with the database).
struct DbElemRecord {
  int32_t id;
  int32_t reserved4;
  uint8_t topology;  // low byte of the topology code
  uint8_t shape;
  uint8_t nodeCount;  // node slots
  uint8_t visible;    // 1: memberships in "group_element", 0: "hidden_group_element"
  int32_t reserved12[2];
  RecordKey nodes;  // slot array: one node record reference per slot, (0, 0) empty
  float centre[3];
  int32_t word40;
};
static_assert(sizeof(DbElemRecord) == 44 && offsetof(DbElemRecord, topology) == 8 &&
                  offsetof(DbElemRecord, nodes) == 20 && offsetof(DbElemRecord, centre) == 28 &&
                  offsetof(DbElemRecord, word40) == 40,
              "element record layout");

// ---- creation and association ------------------------------------------------------
// New zeroed record entered in "id": 0, or 13000004 (count unchanged).
int mDbCreateElement(int32_t id, RecordKey* key);
int mDbAddElemToGroupIndex(RecordKey element, int32_t groupId);
int mDbAssocElemGeometry(int32_t id, int32_t type, int32_t geometryId, RecordKey element);
int mDbUnassocElemGeometry(int32_t id);
int mDbUnassocGeometryElems(int32_t type, int32_t geometryId);

// ---- lookup ---------------------------------------------------------------------------
// Record for reading; null and 13000213 when absent.
int mDbGetElement(int32_t id, const DbElemRecord** record);
int mDbFindElement(int32_t id, RecordKey* key);
int mDbGetElementGeometry(int32_t id, int* type, int* geometryId);
int mDbGetElemVisible(int32_t id, int* flag);
int mDbGetElemWord40(int32_t id);
int mDbGetNodePosInElem(int32_t id, int32_t nodeId, int* position, int* topology);
int DbGetMaxElemIdFromTree(int* id);
// Largest id among elements, MPCs (when they share the id space) and
// connectors; 0.
int DB_GET_MAX_ENTITY_ID(int* id);
int mDbGetNextElemId(int* id);
// Next free element id; -1 and 13000217 when it is below 0.
int DbGetNextFreeElemId(int* id);
int DbFCountElems(int* count);

// ---- walks (end 13000117 unless said otherwise) ------------------------------------------
struct DbElemCursor {
  DbRelWalk walk;
  DbMembershipWalk members;
  int32_t id;  // element or group walked
  int32_t geometry[2];
  int32_t slot;       // next slot of a node walk
  RecordKey element;  // element of a node walk
};
int mDbFirstElement(DbElemCursor* cursor, const DbElemRecord** record);
int mDbNextElement(DbElemCursor* cursor, const DbElemRecord** record);
int mDbInitElemGeomIter(DbElemCursor* cursor, int32_t type, int32_t geometryId);
const DbElemRecord* mDbNextElemGeom(DbElemCursor* cursor);
int mDbInitElemNodeIter(DbElemCursor* cursor, int32_t id);
int mDbNextElemNode(DbElemCursor* cursor, int* nodeId, int* slot, int* topology);
int mDbInitAllElemNodesIter(DbElemCursor* cursor);
int mDbNextAllElemNodes(DbElemCursor* cursor, int* elemId, int* nodeId, int* slot, int* topology);
// Groups of one element; 13000213 when the walk leaves the element.
int mDbInitElemGroupIter(DbElemCursor* cursor, int32_t id);
int mDbNextElemGroup(DbElemCursor* cursor, int* groupId);
int mDbInitElemGroupCursor(int32_t id);
int mDbNextElemGroupCursor(int* groupId);
int mDbFirstElementGroup(DbElemCursor* cursor, int* elemId, int* groupId);
int mDbNextElementGroup(DbElemCursor* cursor, int* elemId, int* groupId);
// Elements of one group, visible and hidden merged in id order; 13000213 at
// the end.
int mDbInitGroupElemIter(DbElemCursor* cursor, int32_t groupId);
int mDbNextGroupElem(DbElemCursor* cursor, int* elemId);
// Up to count node ids of an element (0 for empty slots).
int mDbGetElemNodeIds(int32_t id, int count, int* nodeIds);

// ---- deletion and re-keying -----------------------------------------------------------------
int mDbDetachElemNodes(int32_t id);
int mDbRemoveElemFromAllGroups(int32_t id);
int mDbRemoveElemFromGroup(int32_t id, int32_t groupId);
int mDbDeleteElementRecord(int32_t id);
int mDbRekeyElementId(int32_t oldId, int32_t newId);
int mDbRekeyElemGroups(int32_t oldId, int32_t newId);
int mDbRekeyElemGeometry(int32_t oldId, int32_t newId);
int mDbSetElemVisible(int32_t id, int flag);
int DbFSetElemTopologyCodes(int count, const int* ids, const int* codes);

// ---- creation ------------------------------------------------------------------------------------
// Creates n elements. nodeIds holds n rows of maxNodes node ids (0: absent
// mid-side node). groupId 0: the current viewport's active group; below 0:
// group 0. elemIds[0] == 0: ids are assigned and written back. On 13000004
// *conflictId is the existing id; elements created before a failure stay and
// DbGetNextElemId tells where the call stopped.
int DbFCreateElems(int n, int maxNodes, const int* topologies, const int* geometryTypes, const int* geometryIds,
                   const int* nodeIds, int groupId, int* elemIds, int* conflictId);
// 1-based position at which the last DbFCreateElems stopped (n + 1 when
// complete); 1 and 13000213 when it ended before its loop.
int DbGetNextElemId(int* position);

// ---- queries ---------------------------------------------------------------------------------------
// Ids of all elements in increasing order, at most count; 0.
int DbFGetElemIds(int count, int* ids);
// Topology code per element; 0 for a missing one, then 13000021.
int DbFGetElemEtop(int n, const int* ids, int* codes);
// Per element the node ids of its first count slots (0 for an empty slot);
// a missing element leaves its row unchanged.
int DbFGetNodesForElems(int n, int count, const int* ids, int* nodeIds);
// Elements of a group (visible and hidden, increasing); 0.
int DbFGetElemIdsInGroup(int count, int groupId, int* ids);
int DbFCountElemsInGroup(int groupId, int* count);
// Physical property region per element: its own assignment, else that of its
// geometry when the region admits the element's topology, else 0; -1 with
// the failure's status (13000021 for a missing element).
int DbFGetElemPropRegions(int n, const int* ids, int* regionIds);
