// Multi-point constraints: the MPC, sub-MPC, term and term-node relations of
// the in-memory database, their group memberships, walks and the access
// functions of the translator. In-memory functions return the engine's
// statuses (0, 13000213 no record, 13000004 duplicate key) or the MPC codes
// below, and leave the last SQL code alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/util/dbrel.h"

constexpr int DB_STS_MPC_NOT_FOUND = 13000142;
constexpr int DB_STS_SUB_MPC_NOT_FOUND = 13000143;
constexpr int DB_STS_MPC_TOO_MANY_NODES = 13000144;       // term nodes above the capacity
constexpr int DB_STS_MPC_TOO_MANY_DOFS = 13000145;        // dof codes above the capacity
constexpr int DB_STS_MPC_TOO_MANY_GROUP_MPCS = 13000148;  // DbGetGroupMpcIds
constexpr int DB_STS_MPC_TOO_MANY_IDS = 13000149;         // DbGetAllMpcIds, DbGetMpcIdsOfNodes
constexpr int DB_STS_MPC_TOO_MANY_NODE_IDS = 13000150;    // node id lists
constexpr int DB_STS_MPC_TOO_MANY_GROUPS = 13000154;      // DbGetGroupsOfMpcs
constexpr int DB_STS_MPC_TOO_MANY_INVALID = 13000155;     // DbGet...InvalidMpcIds
constexpr int DB_STS_MPC_TOO_MANY_VALID = 13000156;       // DbGet...ValidMpcIds
constexpr int DB_STS_MPC_NO_DEFAULT_ANALYSIS = 13000089;
constexpr int DB_STS_MPC_CODE_NOT_FOUND = 13000090;
constexpr int DB_STS_MPC_ANALYSIS_TYPE_NOT_FOUND = 13000091;
constexpr int DB_STS_MPC_TYPE_NOT_FOUND = 13000151;
constexpr int DB_STS_MPC_NO_VALID_DOFS = 13000139;
constexpr int DB_STS_MPC_WALK_NOT_OPEN = 13000085;
constexpr int DB_STS_MPC_END_OF_WALK = 13000117;

// Index numbers of the MPC relations (stored order).
constexpr int DB_MPC_IX_ID = 0;
constexpr int DB_MPC_IX_MPC_GROUP = 1;
constexpr int DB_MPC_IX_GROUP_MPC = 2;
constexpr int DB_MPC_IX_HIDDEN_GROUP_MPC = 3;
constexpr int DB_SUB_MPC_IX_ID = 0;         // (sub-MPC number, MPC id)
constexpr int DB_SUB_MPC_IX_MPC = 1;        // (MPC id, sub-MPC number)
constexpr int DB_MPC_TERM_IX_ID = 0;        // (MPC id, sub-MPC number, term number)
constexpr int DB_MPC_NODE_IX_ID = 0;        // (MPC id, sub-MPC number, term number, node id)
constexpr int DB_MPC_NODE_IX_MPC_NODE = 1;  // (node id, MPC id, sub-MPC number, term number)

// MPC record (relation 29, 32 bytes, stored with the database).
struct DbMpcRecord {
  int32_t id;
  int32_t type;  // MpcType id
  double constant;
  int16_t reserved16;  // 0 at creation
  uint8_t visible;     // 1: memberships in "group_mpc", 0: "hidden_group_mpc"
  uint8_t reserved19[9];
  int32_t frame;  // coordinate frame id
};
static_assert(sizeof(DbMpcRecord) == 32 && offsetof(DbMpcRecord, constant) == 8 &&
                  offsetof(DbMpcRecord, reserved16) == 16 && offsetof(DbMpcRecord, visible) == 18 &&
                  offsetof(DbMpcRecord, frame) == 28,
              "MPC record layout");

// Sub-MPC record (relation 34, 8 bytes).
struct DbSubMpcRecord {
  int32_t mpc;
  int32_t sub;  // 1, 2, ... within the MPC
};
static_assert(sizeof(DbSubMpcRecord) == 8, "sub-MPC record layout");

// Term record (relation 30, 40 bytes).
struct DbMpcTermRecord {
  int32_t mpc;
  int32_t sub;
  int32_t term;       // 1, 2, ... within the sub-MPC
  int16_t dependent;  // 1 dependent, 0 independent
  int16_t reserved14;
  double coefficient;
  int16_t dofCount;
  int16_t reserved26;
  int32_t reserved28;  // 0
  RecordKey dofs;      // entity-heap block: one byte per dof code, ascending, no repeats
};
static_assert(sizeof(DbMpcTermRecord) == 40 && offsetof(DbMpcTermRecord, coefficient) == 16 &&
                  offsetof(DbMpcTermRecord, dofCount) == 24 && offsetof(DbMpcTermRecord, dofs) == 32,
              "MPC term record layout");

// Term node record (relation 32, 28 bytes).
struct DbMpcNodeRecord {
  int32_t mpc;
  int32_t sub;
  int32_t term;
  int32_t position;  // 1-based place of the node in its term
  int32_t reserved16;
  int32_t node;
  int32_t reserved24;
};
static_assert(sizeof(DbMpcNodeRecord) == 28 && offsetof(DbMpcNodeRecord, node) == 20, "MPC term node record layout");

// ---- creation ------------------------------------------------------------------------------
// Creates the MPC record (visible, in no group). 13000004 for an id in use.
// Warns when elements and MPCs share ids and an element has this id.
int DbCreateMpc(int mpcId, int typeId, int frameId, double constant);
int DbFCreateMpc(int mpcId, int typeId, int frameId, float constant);
// The same as DbCreateMpc.
int DbCreateMpcNodal(int mpcId, int typeId, int frameId, double constant);
// Next sub-MPC of the MPC (largest number + 1); 13000213 when the MPC does not exist.
int DbCreateSubMpc(int mpcId, int* subId);
// Next term of (mpc, sub) with its nodes and dof codes (low byte of each,
// stored sorted without repeats). 13000143 / 13000142 when the first term of
// a sub-MPC names a sub-MPC / MPC that does not exist.
int DbCreateMpcTerm(int mpcId, int subId, int dependent, int nodeCount, int dofCount, double coefficient,
                    const int* nodeIds, const int* dofs, int* termId);
int DbFCreateMpcTerm(int mpcId, int subId, int dependent, int nodeCount, int dofCount, float coefficient,
                     const int* nodeIds, const int* dofs, int* termId);

// ---- ids and counts ------------------------------------------------------------------------
int DbCountMpcs(int* count);
int DbGetMinMpcId(int* id);          // 0 without MPCs
int DbGetMaxMpcIdFromTree(int* id);  // 0 without MPCs
// Largest id in use: MPCs (or elements, MPCs and connectors with the shared id
// space), raised to the largest connector id.
int DbGetMaxMpc(int* id);
// Next id for a new MPC: the next free element id with the shared id space,
// else the largest id in use + 1 (1 without MPCs).
int DbGetNextMpcId(int* id);
int DbSetLastMpcId(int id);
int DbGetLastMpcId(int* id);
// The last created id, or the largest id in use when the id after it is taken.
int DbGetLatestMpcId(int* id);
// True when a connector, or with the shared id space an element, has the id.
bool DbMpcIdTaken(int id);
// All MPC ids ascending; 13000149 when there are more than capacity (the
// first capacity ids are written).
int DbGetAllMpcIds(int capacity, int* ids);
// flags[i] = 1 when MPC ids[i] exists, else 0; 0.
int DbFMpcExist(int n, const int* ids, int* flags);

// ---- reading ----------------------------------------------------------------------------------
// 13000142 when the MPC or its MpcType is missing. constant is clamped to the
// single-precision range.
int DbGetMpc(int mpcId, int* typeId, int* reserved, int* frameId, float* constant, int* sequenceFlag, int* subCount,
             int* termsOfFirstSub, int* maxNodePosition, int* maxDofCount);
// Walk over the sub-MPCs of an MPC in number order; 13000117 at the end,
// 13000085 without an open walk.
int DbGetAllSubMpc(int mpcId);
int DbGetNextSubMpc(int mpcId, int* subId);
// Walk over the terms of a sub-MPC; 13000142 / 13000143 for a missing MPC /
// sub-MPC. The next function gives each term's distinct node ids (in node id
// order) and dof codes; 13000144 / 13000145 when they exceed the capacities
// (entries up to the capacity written).
int DbGetAllMpcTerm(int mpcId, int subId);
int DbGetNextMpcTerm(int mpcId, int subId, int nodeCapacity, int dofCapacity, int* termId, int* dependent,
                     float* coefficient, int* nodeIds, int* dofs, int* nodeCount, int* dofCount);
int DbGetNextMpcTermVec(int mpcId, int subId, int nodeCapacity, int dofCapacity, int* termId, int* dependent,
                        double* coefficient, int* nodeIds, int* dofs, int* nodeCount, int* dofCount);
// Nodes of all (dependent, independent) terms of a sub-MPC in term order;
// 13000142, 13000143, 13000150.
int DbGetSubMpcNodeIds(int mpcId, int subId, int capacity, int* count, int* nodeIds);
int DbGetSubMpcDepNodeIds(int mpcId, int subId, int capacity, int* count, int* nodeIds);
int DbGetSubMpcIndepNodeIds(int mpcId, int subId, int capacity, int* count, int* nodeIds);
// Distinct nodes of each MPC (ascending): row i of capacity entries; 13000150,
// 13000142 for an MPC without nodes.
int DbGetMpcsNodeIds(int n, const int* mpcIds, int capacity, int* counts, int* nodeIds);
// Distinct node count of each MPC; an MPC without nodes sets *flag and gives 13000142.
int DbCountMpcNodes(int n, const int* mpcIds, int* counts, int* flag);
// Number of distinct MPCs naming each node; 13000020 for a node that does not
// exist; a count of 0 sets *flag.
int DbCountMpcsOfNodes(int n, const int* nodeIds, int* counts, int* flag);
// Those MPCs, row i of capacity entries; 13000149; 13000020 for a node named by no MPC.
int DbGetMpcIdsOfNodes(int n, const int* nodeIds, int capacity, int* counts, int* mpcIds);
// MPCs that DbValidateMpc finds valid / not valid; 13000156 / 13000155 above capacity.
int DbGetValidMpcIds(int capacity, int* count, int* ids);
int DbGetInvalidMpcIds(int capacity, int* count, int* ids);
// The same over the MPCs of a group (which must exist: 13000008).
int DbGetValidGroupMpcIds(int groupId, int capacity, int* count, int* ids);
int DbGetInvalidGroupMpcIds(int groupId, int capacity, int* count, int* ids);
// *valid = 1 when the MPC's type needs no dof check, or one of its terms'
// dof codes is a valid dof of the type for the default analysis code and
// type; 0 otherwise (also for a missing MPC). 13000089 without a default
// analysis code or type.
int DbValidateMpc(int mpcId, int* valid);

// ---- valid MPC types --------------------------------------------------------------------------
// Name (32 bytes, may be null) of a degree-of-freedom code; non-zero for an
// unknown code.
int DbFGetDofs(int dofId, char* name);
// Creates the entry of (code, type, MPC type) when needed and appends the n
// dof ids (low 16 bits; every one must be a known dof). 13000090, 13000091,
// 13000151 for a missing code, type or MPC type.
int DbCreateValidMpcType(int mpcTypeId, int analysisCodeId, int analysisTypeId, int n, const int* dofIds);
// The functions below work on the default analysis code and type of the
// control information (13000089 when there is none).
// Number of entries.
int DbCountValidMpcTypes(int* count);
// Walk over the entries: MPC type id and name (32 bytes; either may be
// null); 13000117 at the end.
int DbGetAllValidMpcTypes();
int DbGetNextValidMpcType(int* mpcTypeId, char* name);
// Valid dof ids of an MPC type; 13000151 for a missing type, 13000139 when
// it has none.
int DbCountValidMpcDofs(int mpcTypeId, int* count);
// Walk over them with their names; 13000085 without an open walk, 13000117
// at the end (the walk is then closed).
int DbGetAllValidMpcDofs(int mpcTypeId);
int DbGetNextValidMpcDof(int* dofId, char* name);
// Prints the whole table on standard output.
void DbDumpValidMpcTypes();

// ---- groups ----------------------------------------------------------------------------------
// (MPC, group) into "mpc_group", (group, MPC) into "group_mpc" or
// "hidden_group_mpc" by the visible flag; 13000004 when already a member.
int mDbInsertMpcGroup(RecordKey mpc, int32_t groupId);
int mDbAddMpcToGroupById(int32_t mpcId, int32_t groupId);
int mDbRemoveMpcFromGroup(int32_t mpcId, int32_t groupId);
int mDbRemoveMpcFromAllGroups(int32_t mpcId);
int mDbGetMpcVisible(int32_t mpcId, int* flag);
// Changes the visible flag and moves the group entries to the matching index.
int mDbSetMpcVisible(int32_t mpcId, int flag);
// MPCs of a group, visible and hidden merged in id order; 13000213 when the
// walk leaves the group.
int mDbInitGroupMpcIter(int32_t groupId);
int mDbNextGroupMpc(int* mpcId);
// Every "mpc_group" pair in key order; 13000117 at the end.
int mDbFirstMpcGroupPair(int* mpcId, int* groupId);
int mDbNextMpcGroupPair(int* mpcId, int* groupId);
// Groups of one MPC; 13000213 at the end.
int mDbInitGroupsOfMpc(int32_t mpcId);
int mDbNextGroupOfMpc(int* groupId);
// The group must exist (13000008).
int DbCountMpcsInGroup(int groupId, int* count);
// 13000148 when the group has more than capacity MPCs.
int DbGetGroupMpcIds(int capacity, int groupId, int* ids);
// Groups of each MPC; an MPC in no group sets *flag and gives 13000142.
int DbCountGroupsOfMpcs(int n, const int* mpcIds, int* counts, int* flag);
// Row i of capacity group ids; 13000154; 13000142 for an MPC in no group.
int DbGetGroupsOfMpcs(int n, const int* mpcIds, int capacity, int* counts, int* groupIds);
// Membership after checking the group: 13000008 for a missing group, 13000142
// for a missing MPC, 13000004 when already a member. flag is not used.
int DbAddMpcToGroup(int mpcId, int groupId, int flag = 1);

// ---- relation-level records and walks ----------------------------------------------------------
// Each Init positions a process-wide cursor of its kind (a new Init abandons
// the previous walk of that kind); each Next gives the next record address,
// or null with 13000213 when the walk has left its key prefix.
int mDbFindMpc(int32_t mpcId, RecordKey* key);
int mDbGetMpcForWrite(int32_t mpcId, DbMpcRecord** record);
// The walk over all MPCs: records for writing (a changed page is saved at
// the next commit) or, with forWrite 0, for reading only.
int mDbFirstMpc(int forWrite);
int mDbFindMpcForWrite();
int mDbNextMpc(DbMpcRecord** record);
int mDbGetSubMpc(int32_t subId, int32_t mpcId, const DbSubMpcRecord** record);
int mDbInitAllSubMpcIter();
int mDbNextAllSubMpc(const DbSubMpcRecord** record);
int mDbInitSubMpcIter(int32_t mpcId);
int mDbNextSubMpc(const DbSubMpcRecord** record);
int mDbGetMpcTerm(int32_t mpcId, int32_t subId, int32_t termId, const DbMpcTermRecord** record);
int mDbInitAllMpcTermIter();
int mDbNextAllMpcTerm(const DbMpcTermRecord** record);
int mDbInitMpcTermsIter(int32_t mpcId);
int mDbNextMpcTerms(const DbMpcTermRecord** record);
int mDbInitMpcTermIter(int32_t mpcId, int32_t subId);
int mDbNextMpcTerm(const DbMpcTermRecord** record);
int mDbGetMpcTermNode(int32_t mpcId, int32_t subId, int32_t termId, int32_t nodeId, const DbMpcNodeRecord** record);
int mDbInitAllMpcNodeIter();
int mDbNextAllMpcNode(const DbMpcNodeRecord** record);
int mDbInitMpcNodesIter(int32_t mpcId);
int mDbNextMpcNodes(const DbMpcNodeRecord** record);
int mDbInitSubMpcNodeIter(int32_t mpcId, int32_t subId);
int mDbNextSubMpcNode(const DbMpcNodeRecord** record);
int mDbInitTermNodeIter(int32_t mpcId, int32_t subId, int32_t termId);
int mDbNextTermNode(const DbMpcNodeRecord** record);
int mDbInitNodeMpcIter(int32_t nodeId);
int mDbNextNodeMpc(const DbMpcNodeRecord** record);

// ---- record creation and removal ------------------------------------------------------------------
// New zeroed MPC record entered in "id" (count, visible flag and last id set);
// 13000004 for an id in use, nothing changed.
int mDbCreateMpcRecord(int32_t mpcId, RecordKey* key);
int mDbInsertSubMpc(int32_t mpcId, int32_t subId);
int mDbInsertMpcTerm(int32_t mpcId, int32_t subId, int32_t termId, DbMpcTermRecord** record);
int mDbInsertMpcNode(int32_t mpcId, int32_t subId, int32_t termId, int32_t nodeId, int32_t position);
// Deletes every term of the MPC (with its dof block).
int mDbDeleteMpcTerms(int32_t mpcId);
int mDbDeleteMpcTerm(int32_t mpcId, int32_t subId, int32_t termId);
// Deletes every term node of the MPC from both indexes.
int mDbDeleteMpcNodes(int32_t mpcId);
int mDbDeleteMpcNode(int32_t mpcId, int32_t subId, int32_t termId, int32_t nodeId);
int mDbDeleteSubMpcs(int32_t mpcId);
// Moves every term node entry of a node to the new node id.
int mDbRekeyMpcNode(int32_t oldNodeId, int32_t newNodeId);
