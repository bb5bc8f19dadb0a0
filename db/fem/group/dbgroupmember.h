// Group membership from the group's side: adding entities by type code,
// removing every member of a group, moving memberships between the visible
// and the hidden index, bulk rebuilds and member walks by record reference.
// In-memory style: the statuses of the in-memory engine (13000213 no record,
// 13000004 already present), no reports, last SQL code untouched.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreeEngine.h"

constexpr int DB_GRP_STS_MPC_NOT_FOUND = 13000142;
constexpr int DB_GRP_STS_INTERRUPTED = 8107002;
constexpr int DB_GRP_STS_BAD_MEMBER_TYPE = 13000161;
constexpr int DB_GRP_STS_NO_NODE = 13000020;
constexpr int DB_GRP_STS_NO_ELEMENT = 13000041;

// Entity type codes of members.
constexpr int DB_GRP_POINT = 1;
constexpr int DB_GRP_CURVE = 2;
constexpr int DB_GRP_SURFACE = 3;
constexpr int DB_GRP_SOLID = 4;
constexpr int DB_GRP_NODE = 123;
constexpr int DB_GRP_ELEMENT = 124;
constexpr int DB_GRP_MPC = 161;
constexpr int DB_GRP_PLANE = 174;
constexpr int DB_GRP_VECTOR = 175;
constexpr int DB_GRP_CONNECTOR = 179;

// Visible-flag byte of the node, element and MPC records.
constexpr int DB_GRP_NODE_VISIBLE_BYTE = 44;
constexpr int DB_GRP_ELEM_VISIBLE_BYTE = 11;
constexpr int DB_GRP_MPC_VISIBLE_BYTE = 18;

// One member: type code, id and the sub id kept with geometric memberships.
struct DbGroupEntity {
  int32_t type;
  int32_t id;
  int32_t subId;
};

// ---- adding ---------------------------------------------------------------------------------------
// By type code; an unknown code adds nothing and gives 0. The group is not
// checked (except for MPCs). Connectors are not kept in groups here: 0.
int DbAddEntityToGroup(const DbGroupEntity* entity, int groupId);
// 13000004 when the node (element) is already a member; the lookup status
// when it does not exist.
int DbAddNodeIdToGroup(const DbGroupEntity* entity, int groupId);
int DbAddElemIdToGroup(const DbGroupEntity* entity, int groupId);
// Adds count (type code, id) pairs to the named group. Already a member is
// not an error; an MPC brings its nodes first. Stops at the first other
// failure, keeping what was added.
int DbGroupEntityAdd(const char* groupName, int count, const int* pairs);
// The translator's adder: geometric entities by label (1 to 4, 174, 175),
// nodes (123, 13000020 when missing) and elements (124, 13000041) by id;
// 13000161 for any other type.
int DbFAddMemberToGroup(int type, int labelOrId, int subId, int groupId);

// ---- removing -------------------------------------------------------------------------------------
int DbClearGroupMembers(int groupId);
// DbClearGroupMembers between the group's clear events.
int DbClearGroup(int groupId);

// ---- visibility -----------------------------------------------------------------------------------
// changed: caller's byte array indexed by group id (may be null); the
// operations set the entry of every group whose index they changed to 1.
//
// Moves every membership of the entity from source to target (index
// entries only: the caller sets the record's visible flag).
int DbSwitchMemberIndex(BTreeIndex* entityToGroup, BTreeIndex* source, BTreeIndex* target, int entityId,
                        RecordKey record, unsigned char* changed);
// flag non-zero: hidden to visible; 0: visible to hidden.
int DbSetNodeGroupsVisible(int nodeId, RecordKey record, int flag, unsigned char* changed);
int DbSetElemGroupsVisible(int elemId, RecordKey record, int flag, unsigned char* changed);
int DbSetMpcGroupsVisible(int mpcId, RecordKey record, int flag, unsigned char* changed);
// Rebuilds both indexes from the records' visible bytes at `bytePosition`.
int DbRepartitionMembers(BTreeIndex* visible, BTreeIndex* hidden, int bytePosition, unsigned char* changed);
// Puts every membership into the index the flag selects and sets every
// member record's visible byte to the flag.
int DbSetAllMembersVisibility(BTreeIndex* visible, BTreeIndex* hidden, int flag, int bytePosition,
                              unsigned char* changed);
int DbRepartitionNodeMembers(unsigned char* changed);
int DbRepartitionElemMembers(unsigned char* changed);
int DbRepartitionMpcMembers(unsigned char* changed);
int DbSetAllNodesVisibility(int flag, unsigned char* changed);
int DbSetAllElemsVisibility(int flag, unsigned char* changed);
int DbSetAllMpcsVisibility(int flag, unsigned char* changed);

// ---- member walks by record reference -----------------------------------------------------------------
// Visible or hidden members of one group in increasing id; 13000213 at the
// end (and from a next without a first).
int mDbFirstGroupNodeRef(int groupId, RecordKey* record);
int mDbNextGroupNodeRef(RecordKey* record);
int mDbFirstGroupElemRef(int groupId, RecordKey* record);
int mDbNextGroupElemRef(RecordKey* record);
int mDbFirstGroupMpcRef(int groupId, RecordKey* record);
int mDbNextGroupMpcRef(RecordKey* record);
int mDbFirstHiddenGroupNodeRef(int groupId, RecordKey* record);
int mDbNextHiddenGroupNodeRef(RecordKey* record);
int mDbFirstHiddenGroupElemRef(int groupId, RecordKey* record);
int mDbNextHiddenGroupElemRef(RecordKey* record);
int mDbFirstHiddenGroupMpcRef(int groupId, RecordKey* record);
int mDbNextHiddenGroupMpcRef(RecordKey* record);

// ---- member ids -------------------------------------------------------------------------------------------
// Ids of the group's nodes (visible and hidden, increasing), at most n; 0.
int DbFGetNodeIdsInGroup(int n, int groupId, int* ids);
