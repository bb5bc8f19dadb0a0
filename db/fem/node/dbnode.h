// Nodes: the node relation of the in-memory database (records, indexes, ids,
// group memberships, geometry associations, coordinate frames) and batch
// node creation. In-memory functions return the engine's statuses (0,
// 13000213 no record, 13000004 duplicate key) and leave the last SQL code
// alone.
#pragma once

struct SmValue;
class DbNodeIdKeyTable;

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/fem/util/dbmemberwalk.h"
#include "db/util/dbrel.h"

constexpr int DB_STS_NODE_NOT_FOUND = 13000020;
constexpr int DB_STS_NODE_UNASSOC_MISSING = 13000021;
constexpr int DB_STS_NODE_NO_GEOMETRY_NODES = 13000086;
constexpr int DB_STS_NODE_IDS_NOT_FREE = 13000105;
constexpr int DB_STS_NODE_ID_OVERFLOW = 13000218;
constexpr int DB_STS_FEM_INTERRUPTED = 13000095;
constexpr int DB_STS_FEM_END_OF_WALK = 13000117;
constexpr int DB_STS_GROUP_NOT_FOUND = 13000008;

// Index numbers of the node relation (stored order).
constexpr int DB_NODE_IX_ID = 0;
constexpr int DB_NODE_IX_GEOMETRY = 1;
constexpr int DB_NODE_IX_NODE_GROUP = 2;
constexpr int DB_NODE_IX_GROUP_NODE = 3;
constexpr int DB_NODE_IX_HIDDEN_GROUP_NODE = 4;
constexpr int DB_NODE_IX_GEO_NODE = 5;
constexpr int DB_NODE_IX_ANALYSIS_IDS = 6;

// Node record (56 bytes, stored with the database).
struct DbNodeRecord {
  int32_t id;
  int32_t reserved4;
  double x, y, z;
  int32_t reserved32;
  int32_t elemCount;  // distinct elements using the node
  int32_t elemList;   // node-element cache list handle, 0 when none
  uint8_t visible;    // 1: memberships in "group_node", 0: "hidden_group_node"
  uint8_t reserved45[11];
};
static_assert(sizeof(DbNodeRecord) == 56 && offsetof(DbNodeRecord, x) == 8 && offsetof(DbNodeRecord, elemCount) == 36 &&
                  offsetof(DbNodeRecord, elemList) == 40 && offsetof(DbNodeRecord, visible) == 44,
              "node record layout");

// ---- records and ids -----------------------------------------------------------
// Address of the node record (for writing), null when there is none.
DbNodeRecord* DbGetNodeRecordPtr(int32_t id);
// Address of the node record for reading (its page stays clean), null when there is none.
const DbNodeRecord* DbReadNodeRecordPtr(int32_t id);
// Record reference of a node: 0 or 13000213.
int mDbFindNode(int32_t id, RecordKey* key);
// New zeroed record with the id entered in "id"; null with *status set on
// failure (13000004 for an existing id). status may be null.
DbNodeRecord* mDbCreateNodeRecord(int32_t id, RecordKey* key = nullptr, int* status = nullptr);
// Removes the node with its geometry associations and frames; the id, or the
// lookup status when the node does not exist.
int mDbDeleteNodeRecord(int32_t id);
int mDbRekeyNodeRecord(int32_t oldId, int32_t newId);
int DbFCountNodes(int* count);
int DbCountNodes(int* count);
int DbGetMinNodeId(int* id);
int DbGetMaxNodeId(int* id);
// Next free node id; -1 and 13000218 when the largest id is 2147483647.
int DbGetNextNodeId(int* id);
int DbGetLastNodeId(int* id);

// ---- group memberships ----------------------------------------------------------
int mDbInsertNodeGroup(RecordKey node, int32_t groupId);
int mDbAddNodeToGroupById(int32_t nodeId, int32_t groupId);
int mDbRemoveNodeFromGroup(int32_t nodeId, int32_t groupId);
int mDbRemoveNodeFromAllGroups(int32_t nodeId);
int mDbRekeyNodeGroups(int32_t oldId, int32_t newId);
int mDbGetNodeVisible(int32_t nodeId, int* flag);
int mDbSetNodeVisible(int32_t nodeId, int flag);

// Cursor of the node walks.
struct DbNodeCursor {
  DbRelWalk walk;
  DbMembershipWalk members;
  int32_t id;  // node or group walked
  int32_t geometry[2];
};
// Every "node_group" pair in key order; next gives 13000117 at the end.
int mDbFirstNodeGroupPair(DbNodeCursor* cursor, int* nodeId, int* groupId);
int mDbNextNodeGroupPair(DbNodeCursor* cursor, int* nodeId, int* groupId);
// Groups of one node; 13000213 at the end.
int mDbInitGroupsOfNode(DbNodeCursor* cursor, int32_t nodeId);
int mDbNextGroupOfNode(DbNodeCursor* cursor, int* groupId);
int mDbStatsInitGroupsOfNode(DbNodeCursor* cursor, int32_t nodeId);
int mDbStatsNextGroupOfNode(DbNodeCursor* cursor, int* groupId);
// Nodes of one group, visible and hidden merged in id order; 13000213 when
// the walk leaves the group.
int mDbInitGroupNodeIter(DbNodeCursor* cursor, int32_t groupId);
int mDbNextGroupNode(DbNodeCursor* cursor, int* nodeId);
// The next nodes of the group walk, at most max into nodeIds, their number in *taken: 0 when max
// were taken, 13000213 when the group's nodes ended, or another status (DbMembershipWalkTake).
int mDbTakeGroupNodes(DbNodeCursor* cursor, int* nodeIds, int max, int* taken);

// ---- geometry associations ---------------------------------------------------------
int mDbSetNodeGeometry(int32_t nodeId, int32_t type, int32_t entityId, const float position[3], RecordKey node);
int mDbDeleteNodeGeometry(int32_t type, int32_t entityId);
int mDbUnassocNodeGeometry(int32_t nodeId);
int mDbReplaceNodeGeometry(int32_t nodeId, int32_t type, int32_t entityId, const float position[3]);
int mDbMoveNodeGeometry(int32_t nodeId, int32_t type, int32_t entityId);
int mDbRekeyNodeGeometry(int32_t oldId, int32_t newId);
int mDbGetNodeGeometry(int32_t nodeId, int* type, int* entityId, float position[3]);
int mDbGetNodeGeometryParams(int32_t nodeId, float position[3]);
// Nodes associated with an entity in id order; next gives null at the end.
int mDbInitNodeGeomIter(DbNodeCursor* cursor, int32_t type, int32_t entityId);
DbNodeRecord* mDbNextNodeGeom(DbNodeCursor* cursor);
// The same walk with one process-wide cursor; 13000213 at the end.
int mDbFindNodeByGeometry(int32_t type, int32_t entityId, int* nodeId, RecordKey* node);
int mDbNextNodeByGeometry(int* nodeId, RecordKey* node);

// ---- coordinate frames ---------------------------------------------------------------
int mDbSetNodeAnalysisIds(int32_t nodeId, int32_t analysisId, int32_t referenceId);
int mDbGetNodeAnalysisIds(int32_t nodeId, int* analysisId, int* referenceId);
// which: bit 1 analysis, bit 2 reference.
int mDbUpdateNodeAnalysisIds(int32_t nodeId, int which, int32_t analysisId, int32_t referenceId);
int mDbDeleteNodeAnalysisIds(int32_t nodeId);
int mDbFirstNodeAnalysisIds(DbNodeCursor* cursor, int* nodeId, int* analysisId, int* referenceId);
int mDbNextNodeAnalysisIds(DbNodeCursor* cursor, int* nodeId, int* analysisId, int* referenceId);

// Double to single precision with the database's clamping: tiny magnitudes
// give 0, huge ones +-3.4028235e38.
float DbDoubleToFloat(double value);

// ---- creation -------------------------------------------------------------------------
// Creates n nodes in group groupId (0: the current viewport's active group).
// ids[0] == 0: ids are generated and written back. Coordinates are n (x, y, z)
// triples. On 13000004 *duplicateId is the id that exists; nodes created
// before it stay, and DbGetCreateNodesPosition tells where the batch stopped.
int DbFCreateNodes(int n, const int* referenceFrames, const int* analysisFrames, const float* xyz, int groupId,
                   int* ids, int* duplicateId);
int DbCreateNodes(int n, const int* referenceFrames, const int* analysisFrames, const double* xyz, int groupId,
                  int* ids, int* duplicateId);
// DbFCreateNodes with each node's count of the elements that use it given (elemCounts, one per
// node, as DbFCountElemNodeUses counts them): the elements that DbFCreateElemsPlaced then makes
// over these nodes leave their records alone. The node-element lists are dropped first. keys, when
// given, notes the record key of each node made (and forgets every key when the batch is undone).
int DbFCreateNodesCounted(int n, const int* referenceFrames, const int* analysisFrames, const float* xyz,
                          const int* elemCounts, int groupId, int* ids, int* duplicateId,
                          DbNodeIdKeyTable* keys = nullptr);
// Forgets the group that node creation looked up last (it belongs to the database it was read
// from).
void DbNodeCreateForgetGroup();
// 1-based position at which the last batch stopped (n + 1 when complete);
// 1 and 13000213 before any creation.
int DbGetCreateNodesPosition(int* position);

// ---- queries ---------------------------------------------------------------------------
// The first n node ids in ascending order; 0.
int DbFGetNodeIds(int n, int* ids);
// Per id: reference frame, analysis frame and coordinates; a missing node
// gets zeros and the call returns 13000020 after the whole list.
int DbFGetNodes(int n, const int* ids, int* referenceFrames, int* analysisFrames, float* xyz);
// Nodes of a group (visible and hidden, in id order); 0.
int DbFCountNodesInGroup(int groupId, int* count);
// The first n of them; the rest of ids 0 when the group has fewer.
int DbFGetAllNodeIdsInGroup(int n, int groupId, int* ids);
// 0 after a walk of the group's members that gave `walked` of the `asked` nodes: asked for more
// than the group's nodes name it, the rest are none; fewer walked than named is damage.
int DbGroupNodesWalked(int groupId, int walked, int asked);
// The ids of the group's nodes in one walk of its members (none for a group that does not exist).
std::vector<int> DbGroupNodeIds(int groupId);

// ---- single nodes, all nodes, unreferenced nodes, nodes near a point ---------------------
// Node record results: the id and its coordinates.
struct DbNodeQueryRecord {
  int32_t id;
  float xyz[3];
};
struct DbNodeQueryRecordVec {
  int32_t id;
  int32_t reserved4;
  double xyz[3];
};
// One node: coordinates, frames (analysis, reference; 0 when none) and its
// first geometry association (type, id, parametric values; zeros when none).
// 13000020 for a missing node.
int DbFGetNode(int id, float xyz[3]);
int DbFGetNodeXyz(int id, double xyz[3]);
int DbFGetNodeRecord(DbNodeQueryRecord* record);
int DbFGetNodeRecordVec(DbNodeQueryRecordVec* record);
int DbFGetNodeCoords(int id, float xyz[3], int* type, int* entity, float params[3]);
int DbFGetNodeCoordsVec(int id, double xyz[3], int* type, int* entity, float params[3]);
int DbFGetNodeFull(int id, int* analysis, int* reference, float xyz[3], int* type, int* entity, float params[3]);
int DbFGetNodeFullVec(int id, int* analysis, int* reference, double xyz[3], int* type, int* entity, float params[3]);
// DbFGetNodes with double coordinates.
int DbFGetNodesVec(int n, const int* ids, int* referenceFrames, int* analysisFrames, double* xyz);
// *count becomes min(*count, node count) and that many ids are given; no
// nodes: 0 and 13000020.
int DbFGetNodeIdsUpTo(int* count, int* ids);
// The first n nodes in id order with frames and coordinate triples, or with
// coordinate blocks (n x values, n y, n z); 13000020 when there are more.
int DbFGetAllNodes(int n, int* ids, int* referenceFrames, int* analysisFrames, float* xyz);
int DbFGetAllNodesVec(int n, int* ids, int* referenceFrames, int* analysisFrames, double* xyz);
int DbFGetAllNodeCoords(int n, int* ids, float* xyz);
int DbFGetAllNodeCoordsVec(int n, int* ids, double* xyz);
// Nodes used by no element and named by no MPC term: their number, and
// their ids ascending (13000048 above capacity).
int DbCountUnrefNodes(int* count);
int DbGetUnreferencedNodeIds(int capacity, int* count, int* ids);
// Nodes in no group: the list is built, then copied (at most capacity) and freed.
int DbGetOrphanNodes(int* count);
int DbGetOrphanNodesCopy(int capacity, int* ids);
// Up to n nodes of a group with coordinate blocks (zeros for a missing record).
int DbFGetGroupNodeCoords(int n, int groupId, int* ids, float* xyz);
int DbFGetGroupNodeCoordsVec(int n, int groupId, int* ids, double* xyz);
// Walk over a group's nodes: 13000085 without a walk, 13000117 at the end.
int DbGetAllGroupNodes(int groupId);
int DbGetNextGroupNode(DbNodeQueryRecord* record);
int DbGetNextGroupNodeVec(DbNodeQueryRecordVec* record);
// Nodes within distance of the point (single-precision coordinates, in
// ascending coordinate sum); *ids is allocated (application 7) for the
// caller, null when none. The position index is built on first use and
// kept until DbFemCacheReset.
int DbFindClosestNodes(const double point[3], double distance, int* count, int** ids);
// The same into the script integer array `ids` (1..count; untouched when
// none is found). 13000210 with *count 0 when the array cannot be made.
int DbGetClosestNodes(const float point[3], float distance, int* count, SmValue* ids);
void DbFemCacheReset();

// Nodes on a geometric entity (type 1-4) with those of its boundary and
// hard geometry, kept as the process-wide list (repeats kept); with a
// filter entity only the listed nodes that its elements use, in slot order.
int DbFGetNodesForGeoList(int type, int id, int filterType, int filterId, int* count);
// The list's ids and coordinates into arrays of `room` nodes; the list is freed. A list longer
// than the room is damage.
int DbFGetNodesForGeo(int type, int id, int filterType, int filterId, int room, int* count, int* ids, float* xyz);
int DbFGetNodesForGeoVec(int type, int id, int filterType, int filterId, int room, int* count, int* ids, double* xyz);
// Nodes of the entity and of its hard geometry; 13000086 when none.
int DbFCountNodesForGeometry(int type, int id, int* count);

// ---- modification, renumbering, equivalencing, deletion -------------------------------------
// Update bracket: the outermost begin finds which dependent data exists,
// the outermost end forgets it and deletes the nodes queued by a delete
// batch.
int DbBeginNodeUpdate();
int DbEndNodeUpdate();
// force: schema nodes and elements assumed present, 1; else recomputed,
// the number of schema elements.
int DbRefreshSimPresence(int force);
// Brackets around a run of node moves for the layers that track node
// locations; this system keeps no such state, so both change nothing.
void DbBeginNodeLocationUpdates();
void DbEndNodeLocationUpdates();
// Delete batch: DbDeleteNode queues; the list is deleted at the close.
int DbBeginNodeDelete();
int DbFDeleteNodesInList();
// Abandons every bracket and the queued nodes.
void DbResetNodeDelete();
// Moves nodes (element centres follow; frames defined by a moved node lose
// their reference nodes); 13000020 when any is missing.
int DbFModifyNodeCoords(int n, const int* ids, const float* xyz);
int DbFModifyNodeCoordsVec(int n, const int* ids, const double* xyz);
// Analysis / reference frame of each node; 13000020 when any is missing.
int DbFUpdateNodeAcid(int n, const int* ids, const int* frames);
int DbFUpdateNodeRcid(int n, const int* ids, const int* frames);
// Adds a geometry association per node (types 1-4 take 0-3 parametric
// values of the node's three); 13000020 / the entity's not-found status.
int DbSetNodesGeometry(int n, const int* entityIds, const int* entityTypes, const int* nodeIds, const float* params);
// Renumbers oldIds[i] to newIds[i] (swaps included). 13000206 when the new
// ids would pass 2147483647; 13000207 (everything rolled back) when a new id
// is taken. oldIds holds the old ids again afterwards.
int DbFRenumberNodes(int n, int* oldIds, const int* newIds);
// Merges each removed node onto its retained node: groups, geometry,
// element slots, MPC terms, field rows and schema nodes follow; the removed
// node is deleted. DbFEquivNodes asks for loads to be merged too.
int dbEquivNodes(int n, const int* removed, const int* retained, int mergeLoads);
int DbFEquivNodes(int n, const int* removed, const int* retained);
int DbFEquivNodes2(int n, const int* removed, const int* retained);
int DbFEquivNodesOpt(int n, const int* removed, const int* retained, int skipLoads);
// 13000005 when an element, MPC term, field row, schema node or a listening
// layer uses the node, else 0.
int DbNodeInUse(int id);
int DbDeleteNode(int id);
// All or nothing (13000005 when any node is in use), or per node with
// statuses[i] = 13000005 for the nodes kept.
int dbDeleteNodes(int n, const int* ids, int allOrNothing, int* statuses);
int DbFDeleteNodes(int n, const int* ids);
// Whether field rows / schema elements may exist: as found by the open
// update bracket, 1 outside one.
int dbUpdateFieldsPresent();
int dbUpdateSimElementsPresent();

// Per node the number of elements that use it (0, and *flag 1, for a node
// without a record); 0.
int DbMemGetElemRecord(int n, const int* nodeIds, int* counts, int* flag);
