// Elements: the element relation of the in-memory database (records, node
// slots, indexes, group memberships, geometry associations, walks) and batch
// element creation. In-memory functions return the engine's statuses and
// leave the last SQL code alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/fem/util/dbmemberwalk.h"
#include "db/util/dbrel.h"

class DbNodeIdKeyTable;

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
// Smallest element id, 0 without elements; 0.
int DbGetMinElemId(int* id);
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
// The next elements of the group walk, at most max into elemIds, their number in *taken: 0 when
// max were taken, 13000213 when the group's elements ended, or another status (DbMembershipWalkTake).
int mDbTakeGroupElems(DbElemCursor* cursor, int* elemIds, int max, int* taken);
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
// A node of an element row that DbFCreateElemsPlaced takes without its record: the node was made
// by DbFCreateNodesCounted with this element among its count, at these coordinates.
struct DbElemNodePlace {
  float xyz[3];
  int32_t counted;  // 0: the node's record is read and counted as DbFCreateElems does
};
// For the rows DbFCreateElems is to make elements of, counts each node's uses as DbFCreateElems
// counts them: each distinct node id a row's element takes (its topology's slots, a 0 past the
// corners left out) adds 1 to counts[tags[k]], with tags laid out as nodeIds (a negative tag, or
// one at countSize or beyond, adds nothing). 0; DbFCreateElems's status for an unknown topology or
// too many slots.
int DbFCountElemNodeUses(int n, int maxNodes, const int* topologies, const int* nodeIds, const int* tags, int countSize,
                         int* counts);
// DbFCreateElems where places (laid out as nodeIds) names the nodes whose records are left alone:
// their coordinates give the element's centre and their counts hold the element already. Where the
// node-element lists were built since the nodes were made (which sets the counts from the elements
// then held), every node is read and counted. keys, when given, holds the record keys that
// DbFCreateNodesCounted noted as it made the placed nodes: a placed node whose key it holds is taken
// at that key, not looked up by id. The keys must name the records of those ids still.
int DbFCreateElemsPlaced(int n, int maxNodes, const int* topologies, const int* geometryTypes, const int* geometryIds,
                         const int* nodeIds, const DbElemNodePlace* places, int groupId, int* elemIds, int* conflictId,
                         DbNodeIdKeyTable* keys = nullptr);
// Ends the DbFCreateElemsPlaced calls over keys: the node "id" index's cursor (saved with the
// database) is left where the lookups the keys spared would have left it. Called before anything
// else uses the node relation; 0 or the lookup's status.
int DbFCreateElemsPlacedEnd(DbNodeIdKeyTable* keys);
// Node lookups by id in the "id" index that the element puts of this process made.
int64_t DbElemNodeLookups();
// Forgets the topology and the group that element creation looked up last: both belong to the
// database (and the state of it) they were read from.
void DbElemCreateForgetCaches();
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
// One read of each listed element's record: its topology code, the shape and node count of its
// topology, and the node ids of its first node-count slots in a row of *width slots of nodeIds
// (0 for an empty slot and past the element's nodes). *width is at least 1 and grows to the
// largest node count met; nodeIds holds n rows of the final width. A missing element gets code,
// shape and count 0 and a row of 0, and the call 13000021; a record or slot that cannot be read
// ends the call with its status (the rest of the rows 0).
int DbFGetElemRows(int n, const int* ids, int* codes, int* shapes, int* nodeCounts, std::vector<int>& nodeIds,
                   int* width);
// Elements of a group (visible and hidden, increasing); 0.
int DbFGetElemIdsInGroup(int count, int groupId, int* ids);
int DbFCountElemsInGroup(int groupId, int* count);
// The ids of the group's elements in one walk of its members (none for a group that does not exist).
std::vector<int> DbGroupElemIds(int groupId);
// Physical property region per element: its own assignment, else that of its
// geometry when the region admits the element's topology, else 0; -1 with
// the failure's status (13000021 for a missing element).
int DbFGetElemPropRegions(int n, const int* ids, int* regionIds);

// ---- list, geometry, node and group queries ----------------------------------------------------------
// Shape per element; 0 for a missing one, then 13000041.
int DbFGetElemShapeForId(int n, const int* ids, int* shapes);
// flags[i] 1 when element ids[i] exists, else 0: 13000021 when one is
// missing / 13000106 when one exists (the ids were to be free).
int DbFCheckElemIds(int n, const int* ids, int* flags);
int DbFCheckElemIdsFree(int n, const int* ids, int* flags);
// 1 when the element exists, else 0.
int DbFElemExists(int id);
// Fills a 70-word record buffer whose word 0 holds the id: topology node
// count, shape, 64 slot node ids, topology code, geometry id and type.
// 13000021 for a missing element.
int DbFGetElemRecord(int* buffer);
// Per element: topology code, first geometry association, up to maxNodes
// node ids (rows of maxNodes); a missing element gives zeros. 0.
int DbFGetElems(int n, int maxNodes, const int* ids, int* codes, int* geometryTypes, int* geometryIds, int* nodeIds);
// All slot node ids and the slot count; 13000021 for a missing element,
// 13000020 for one without slots.
int DbFGetElemNodes(int id, int* count, int* nodeIds);
// Corner node ids, 8 per element; 13000021 after a missing element.
int DbFGetElemCornerNodes(int n, const int* ids, int* nodeIds);
// Largest slot count among the existing elements. 0.
int DbFGetElemsMaxNodes(int n, const int* ids, int* max);
// Direct property region assignments; -1 and 13000021 for a missing element.
int DbFGetElemDirectPropRegions(int n, const int* ids, int* regionIds);
// Elements of a geometric entity (entity type code), for a curve also those
// of its hard geometry; 13000093 above capacity, 13000041 when none.
int DbFGetElemsOnGeometry(int type, int id, int capacity, int* ids);
int DbFCountElemsForGeometry(int type, int id, int* count);
// Distinct topology codes of the entity's own elements, in order of first use.
int DbFGetElemTopsOnGeometry(int type, int id, int* count, int* codes);
// Per node the elements using it in increasing id (rows of maxPerNode);
// 13000096 when a node has more (its count is maxPerNode; the WithPos
// variant stops there). Positions are the node's 1-based slots.
int DbFGetElemsUsingNodes(int n, const int* nodeIds, int maxPerNode, int* counts, int* elemIds);
int DbFGetElemsUsingNodesWithPos(int n, const int* nodeIds, int maxPerNode, int* counts, int* elemIds, int* positions);
// Distinct elements using any of the nodes, in the order met. flags: 1
// shapes above 4 only, 2 shapes up to 4 only, 4 only elements on the given
// geometry, 8 topology codes too. 13000096 above capacity.
int DbFGetElemsUsingNodesFiltered(int n, const int* nodeIds, int capacity, int flags, int geometryType, int geometryId,
                                  int* count, int* elemIds, int* topologies);
// Group elements by shape and dimensionality.
int DbFGetElemIdsInGroupAboveShape(int n, int groupId, int shape, int* ids);
int DbFCountElemsInGroupOfShape(int groupId, int shape, int* count);
int DbFCountElemsInGroupAboveShape(int groupId, int shape, int* count);
int DbFGroupHasElemAtOrBelowShape(int groupId, int shape, int* flag);
int DbCount2DElemsInGroup(int groupId, int* count);
// Largest slot count of the group's elements; 13000021 for a missing member.
int DbFGetGroupElemsMaxNodes(int groupId, int* max);
// Group element walks sharing one state: any start with any next; a next
// gives 13000085 without a walk and 13000117 (closing it) at the end.
int DbInitGroupElemWalk(int groupId);
int DbInitGroup2DElemXyzWalk(int groupId);
int DbInitGroup2DElemNodeWalk(int groupId);
int DbInitGroupShapeElemWalk(int groupId, int shape);
// The next element's 70-word record buffer.
int DbNextGroupElemRecord(int* buffer);
// The next element of dimensionality 2: id, corner count, and the corner
// nodes' coordinates (3 per slot) or ids.
int DbNextGroup2DElemXyz(int* id, float* xyz, int* corners);
int DbNextGroup2DElemNodes(int* id, int* nodeIds, int* corners);
// The next element of the walk's shape: id, slot count, each slot's coordinates.
int DbNextGroupShapeElemXyz(int* id, float* xyz, int* count);

// ---- renumbering, geometry association and deletion -------------------------------------------------------
// Moves one element to a new id in every table that keys it by id.
void DbRenumberOneElem(int oldId, int newId);
// Renumbers currentIds[i] to newIds[i] (swaps included). 13000118 when a new
// id belongs to a connector (or an MPC sharing the id space), nothing
// changed, or is held by another element, everything moved back.
int DbFRenumberElems(int n, int* currentIds, const int* newIds);
// Replace each element's geometry associations by (type, id); 13000021
// after a missing element.
int DbFSetElemsGeometry(int n, const int* geometryIds, const int* geometryTypes, const int* elemIds);
int DbFAssocElemsGeometry(int n, const int* geometryIds, const int* geometryTypes, const int* elemIds);
int DbFUnassocGeometryElems(int geometryType, int geometryId);
int DbFUnassocElemsFromGeo(int n, const int* elemIds);
// Deletes an element with its groups, node uses, field rows and, when it
// was the last element of a curve or surface, the entity's mesh state.
int DbDeleteOneElem(int id);
// 13000005 (nothing deleted) for an element with a schema element row;
// queued between DbFBeginDeleteElems and DbFDeleteElemsInList, which deletes
// the queue from the highest id down.
int DbFDeleteElem(int id);
int DbFBeginDeleteElems();
int DbFDeleteElemsInList();

// ---- topology change -----------------------------------------------------------------------------------------
// Rebuilds the element's node slots (count node ids; a missing node leaves
// its slot empty), its node uses and its centre for the topology in its
// record. 13000072 for more than 64 nodes.
int DbFUpdateElemTopologies(int elemId, int count, const int* nodeIds);
// 13000041 for a missing element; otherwise 0 (the rebuild's status is not
// reported).
int DbFModifyElemTopology(int elemId, int count, const int* nodeIds);
// Gives each element a new topology code (and its shape) and the node ids of
// its row (n rows of maxNodes); unknown codes and missing elements are
// skipped. 13000072 when a topology has more than maxNodes nodes; 13000095
// when interrupted, the database undone to the last commit.
int DbFChangeElemTopologies(int n, int maxNodes, const int* elemIds, const int* codes, const int* nodeIds);
// Carries the face, edge and node position of the element's field rows from
// its old node order to its new one.
int DbFUpdateElemResultPositions(int elemId, const int* oldNodeIds, const int* newNodeIds);
