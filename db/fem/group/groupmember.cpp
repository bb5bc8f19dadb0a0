// Adding entities to groups and removing every member of a group.
#include "db/fem/group/dbgroupmember.h"

#include "db/fem/conn/connedit.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/graphics/vp/dbviewport.h"
#include "db/util/dbevents.h"
#include "db/util/dbgeom.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Each MemAlloc and its MemFree pass this same value; keep the pairs in step when changing it.
constexpr int kGrpMemberApp = 9;  // tracked allocations of bulk additions

// Progress of long additions: this system shows none.
void grpMemberProgressBegin(const char*) {}
// Though these are empty, DbGroupEntityAdd keeps them balanced: each of its exits after the begin
// call also makes the end call.
void grpMemberProgressSet(int) {}
void grpMemberProgressEnd() {}

using GrpFirstFn = int (*)(int32_t, int32_t*, int32_t*);
using GrpRemoveFn = int (*)(int32_t, int32_t);

// Removes every geometric member of one kind; endStatus is the kind's
// "none left" code.
int grpClearGeometricKind(int groupId, GrpFirstFn first, GrpRemoveFn remove, int endStatus) {
  // Asks for the first member again after each removal, since the one just removed is gone. A
  // failed removal has to return at once, or the same member would come back without end.
  for (;;) {
    int32_t member = 0, value = 0;
    int st = first(groupId, &member, &value);
    // Either code means the group holds no more members of this kind, which is success.
    if (st == endStatus || st == DB_STS_REL_NO_RECORD) return 0;
    if (st) return st;
    if (int rm = remove(groupId, member)) return rm;
  }
}

// Entity id of a geometric entity given by label; the kind's status when
// there is none.
int grpGeometryIdByLabel(int type, int label, int* id) {
  void* address = nullptr;
  int st = 0;
  switch (type) {
    case DB_GRP_POINT:
      st = mDbGetPointReadKeyByLabel(label, &address);
      break;
    case DB_GRP_CURVE:
      st = mDbGetCurveReadKeyByLabel(label, &address);
      break;
    case DB_GRP_SURFACE:
      st = mDbGetSurfaceReadKeyByLabel(label, &address);
      break;
    case DB_GRP_SOLID:
      st = mDbGetSolidReadKeyByLabel(label, &address);
      break;
    case DB_GRP_PLANE:
      st = mDbGetPlaneReadKeyByLabel(label, &address);
      break;
    case DB_GRP_VECTOR:
      st = mDbGetVectorReadKeyByLabel(label, &address);
      break;
    default:
      // Nodes, elements, MPCs and connectors are not looked up by label here.
      return DB_GRP_STS_BAD_MEMBER_TYPE;
  }
  if (st) return st;
  // A zero status without an address also counts as no record. Otherwise the id is the first
  // 32-bit integer of the record.
  if (!address) return DB_STS_REL_NO_RECORD;
  *id = static_cast<const int32_t*>(address)[0];
  return 0;
}

// An MPC's nodes into the group, before the MPC itself.
int grpAddMpcNodes(const char* groupName, int mpcId) {
  // The count comes first because it sizes both buffers. An MPC without nodes is reported as not
  // found.
  int count = 0, none = 0;
  if (int st = DbCountMpcNodes(1, &mpcId, &count, &none)) return st;
  if (count <= 0) return DB_GRP_STS_MPC_NOT_FOUND;
  const unsigned bytes = static_cast<unsigned>(count) * sizeof(int);
  int* nodeIds = static_cast<int*>(MemAlloc(kGrpMemberApp, bytes, __FILE__, __LINE__));
  // Two integers per node, type and id, so three nodes take 3 integers in `nodeIds` and 6 in
  // `pairs`.
  int* pairs = static_cast<int*>(MemAlloc(kGrpMemberApp, 2 * bytes, __FILE__, __LINE__));
  if (!nodeIds || !pairs) {
    // One of the two allocations may have succeeded and must be given back.
    if (nodeIds) MemFree(kGrpMemberApp, nodeIds, __FILE__, __LINE__);
    if (pairs) MemFree(kGrpMemberApp, pairs, __FILE__, __LINE__);
    return -1;  // no memory: the caller stops quietly
  }
  int got = 0;
  int st = DbGetMpcsNodeIds(1, &mpcId, count, &got, nodeIds);
  if (st == 0) {
    // The loop is held by both numbers, so it stays within the filled part and within the buffers.
    // Node i goes to 2i and 2i + 1: the third one fills entries 4 and 5.
    for (int i = 0; i < got && i < count; ++i) {
      pairs[2 * i] = DB_GRP_NODE;
      pairs[2 * i + 1] = nodeIds[i];
    }
    (void)DbGroupEntityAdd(groupName, got < count ? got : count, pairs);
  }
  // Reached whether or not the node ids could be read, so both buffers are released either way.
  MemFree(kGrpMemberApp, nodeIds, __FILE__, __LINE__);
  MemFree(kGrpMemberApp, pairs, __FILE__, __LINE__);
  return st;
}

}  // namespace

// ---- adding ----------------------------------------------------------------------------------------

int DbAddNodeIdToGroup(const DbGroupEntity* entity, int groupId) {
  RecordKey key;
  if (int st = mDbFindNode(entity->id, &key)) return st;
  // A non-zero result of the insertion is reported as a duplicate, which DbGroupEntityAdd passes
  // over.
  return mDbInsertNodeGroup(key, groupId) == 0 ? 0 : DB_STS_REL_DUPLICATE;
}

int DbAddElemIdToGroup(const DbGroupEntity* entity, int groupId) {
  RecordKey key;
  if (int st = mDbFindElement(entity->id, &key)) return st;
  return mDbAddElemToGroupIndex(key, groupId) == 0 ? 0 : DB_STS_REL_DUPLICATE;
}

// Expects entity ids, not labels. Only the geometric kinds use subId. For an MPC just the MPC
// itself is added; its nodes are the business of DbGroupEntityAdd.
int DbAddEntityToGroup(const DbGroupEntity* entity, int groupId) {
  if (!entity) return 0;
  switch (entity->type) {
    case DB_GRP_POINT:
      return mDbAddPointToGroup(groupId, entity->id, entity->subId);
    case DB_GRP_CURVE:
      return mDbAddCurveToGroup(groupId, entity->id, entity->subId);
    case DB_GRP_SURFACE:
      return mDbAddSurfaceToGroup(groupId, entity->id, entity->subId);
    case DB_GRP_SOLID:
      return mDbAddSolidToGroup(groupId, entity->id, entity->subId);
    case DB_GRP_PLANE:
      return mDbAddPlaneToGroup(groupId, entity->id, entity->subId);
    case DB_GRP_VECTOR:
      return mDbAddVectorToGroup(groupId, entity->id, entity->subId);
    case DB_GRP_NODE:
      return DbAddNodeIdToGroup(entity, groupId);
    case DB_GRP_ELEMENT:
      return DbAddElemIdToGroup(entity, groupId);
    case DB_GRP_MPC:
      return DbAddMpcToGroup(entity->id, groupId);
    case DB_GRP_CONNECTOR: {
      const int record[2] = {entity->type, entity->id};
      return DbAddConnectorEntityToGroup(record, groupId);
    }
    default:
      return 0;  // unknown kinds are not kept
  }
}

// `pairs` holds 2 * count integers, type before id. Members already in the group are skipped
// without error; another failure stops the loop, and members added before it stay. An MPC's nodes
// come back through this function, but as plain nodes, so the recursion ends after one level.
int DbGroupEntityAdd(const char* groupName, int count, const int* pairs) {
  int groupId = 0;
  if (int st = DbFGetGroupIdByName(groupName, &groupId)) return st;
  const bool progress = count > 100;
  if (progress) {
    grpMemberProgressBegin("Adding Entities...");
    grpMemberProgressSet(0);
  }
  for (int i = 0; i < count; ++i) {
    // Checked at i = 0, 100, 200 and so on, so a stop requested beforehand ends the call before
    // anything is added.
    if (i % 100 == 0 && UtlContinueCheck() == 0) {
      if (progress) grpMemberProgressEnd();
      return DB_GRP_STS_INTERRUPTED;
    }
    // The product is formed in 64 bits because i * 100 would overflow an int from i = 21474837. At
    // i = 50 of 200 the result is 25.
    if (progress) grpMemberProgressSet(static_cast<int>(static_cast<long long>(i) * 100 / count));
    // The pairs carry no sub-id, so 1 is used for each member.
    DbGroupEntity member{pairs[2 * i], pairs[2 * i + 1], 1};
    if (member.type == DB_GRP_MPC) {
      int st = grpAddMpcNodes(groupName, member.id);
      if (st == -1) break;  // out of memory
      if (st) {
        if (progress) grpMemberProgressEnd();
        return st;
      }
    }
    int st = DbAddEntityToGroup(&member, groupId);
    if (st && st != DB_STS_REL_DUPLICATE) {
      if (progress) grpMemberProgressEnd();
      return st;
    }
  }
  if (progress) {
    grpMemberProgressSet(100);
    grpMemberProgressEnd();
  }
  return 0;
}

// For geometry `labelOrId` is a label and is replaced by the entity id. For nodes and elements it
// is used as the id itself, after a check that the entity exists.
int DbFAddMemberToGroup(int type, int labelOrId, int subId, int groupId) {
  int id = labelOrId;
  switch (type) {
    case DB_GRP_POINT:
    case DB_GRP_CURVE:
    case DB_GRP_SURFACE:
    case DB_GRP_SOLID:
    case DB_GRP_PLANE:
    case DB_GRP_VECTOR:
      if (int st = grpGeometryIdByLabel(type, labelOrId, &id)) return st;
      break;
    case DB_GRP_NODE: {
      RecordKey key;
      // The key is not kept, as DbAddEntityToGroup finds the node again; the check serves to
      // return a code of its own for a missing node.
      if (mDbFindNode(labelOrId, &key) != 0) return DB_GRP_STS_NO_NODE;
      break;
    }
    case DB_GRP_ELEMENT: {
      RecordKey key;
      if (mDbFindElement(labelOrId, &key) != 0) return DB_GRP_STS_NO_ELEMENT;
      break;
    }
    default:
      return DB_GRP_STS_BAD_MEMBER_TYPE;
  }
  DbGroupEntity member{type, id, subId};
  return DbAddEntityToGroup(&member, groupId);
}

// ---- removing -----------------------------------------------------------------------------------------

int DbClearGroupMembers(int groupId) {
  // Ties together the calls and the end code of one geometric kind; a mismatched row would take
  // the normal end for an error.
  struct Kind {
    GrpFirstFn first;
    GrpRemoveFn remove;
    int end;
  };
  const Kind kinds[] = {
      {mDbGetFirstPointInGroup, mDbRemovePointFromGroup, DB_STS_POINT_NOT_FOUND},
      {mDbGetFirstCurveInGroup, mDbRemoveCurveFromGroup, DB_STS_CURVE_NOT_FOUND},
      {mDbGetFirstSurfaceInGroup, mDbRemoveSurfaceFromGroup, DB_STS_SURFACE_NOT_FOUND},
      {mDbGetFirstSolidInGroup, mDbRemoveSolidFromGroup, DB_STS_SOLID_NOT_FOUND},
      {mDbGetFirstPlaneInGroup, mDbRemovePlaneFromGroup, DB_STS_PLANE_NOT_FOUND},
      {mDbGetFirstVectorInGroup, mDbRemoveVectorFromGroup, DB_STS_VECTOR_NOT_FOUND},
  };
  for (const Kind& k : kinds)
    if (int st = grpClearGeometricKind(groupId, k.first, k.remove, k.end)) return st;

  // Each removal changes the index walked: restart after every one. A
  // removal that fails would yield the same member again: stop there.
  for (int mpcId = 0; mDbInitGroupMpcIter(groupId) == 0 && mDbNextGroupMpc(&mpcId) == 0;)
    if (mDbRemoveMpcFromGroup(mpcId, groupId) != 0) break;
  // The cursor lives for one round only, so each search starts on the index as the last removal
  // left it.
  for (;;) {
    DbNodeCursor cursor;
    int nodeId = 0;
    if (mDbInitGroupNodeIter(&cursor, groupId) != 0 || mDbNextGroupNode(&cursor, &nodeId) != 0) break;
    if (mDbRemoveNodeFromGroup(nodeId, groupId) != 0) break;
  }
  for (;;) {
    DbElemCursor cursor;
    int elemId = 0;
    if (mDbInitGroupElemIter(&cursor, groupId) != 0 || mDbNextGroupElem(&cursor, &elemId) != 0) break;
    if (mDbRemoveElemFromGroup(elemId, groupId) != 0) break;
  }
  return 0;
}

// The first event goes out while the members are still in the group, the second only after all
// steps succeeded. Listeners must therefore cope with a first event that no second one follows.
int DbClearGroup(int groupId) {
  int before[3] = {DB_GRP_EVENT_CLASS, DB_GRP_EVENT_DELETE, groupId};
  DbEventNotify(before);
  // Stays 0 in the closing event if the viewport query does not set it.
  int viewportId = 0;
  (void)DbGetCurrentViewportId(&viewportId);
  if (int st = DbClearGroupMembers(groupId)) return st;
  int after[5] = {101, 9, DB_GRP_EVENT_CLASS, groupId, viewportId};
  DbEventNotify(after);
  return 0;
}

int DbFGetNodeIdsInGroup(int n, int groupId, int* ids) { return DbFGetAllNodeIdsInGroup(n, groupId, ids); }
