// Node bindings: script wrappers, their registration table and the
// by-reference entries of the node functions.
#include "bindings/db/dbnodeblt.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbsession.h"
#include "sm/interface/smvalue.h"

namespace {

// In each signature string, lower-case letters are inputs and upper-case ones outputs, and the
// number given to an accessor is the argument's position in that string, so both must change
// together. Array accessors also take the element count the call needs: with 4 nodes, db_get_nodes
// asks for 4 ids, 4 entries in each frame array and 3L * 4 = 12 reals. The 3L makes that product a
// long. The begin and end update wrappers evaluate a plain 0, and destroy_node_xyz_relation resets
// the cache only while a database is open.
DB_BLT_STATUS(dbNodeBltGetNodeCoords, "i R[3] I I R[3]", DbFGetNodeCoords(a.i(0), a.R(1), a.I(2), a.I(3), a.R(4)))
DB_BLT_STATUS(dbNodeBltCountUnref, "I", DbCountUnrefNodes(a.I(0)))
DB_BLT_STATUS(dbNodeBltNextId, "I", DbGetNextNodeId(a.I(0)))
DB_BLT_STATUS(dbNodeBltGetNode, "i R[3]", DbFGetNode(a.i(0), a.R(1)))
DB_BLT_STATUS(dbNodeBltGetNodes, "i i[] I[] I[] R[]",
              DbFGetNodes(a.i(0), a.ia(1, a.i(0)), a.ia(2, a.i(0)), a.ia(3, a.i(0)), a.ra(4, 3L * a.i(0))))
DB_BLT_STATUS(dbNodeBltCountInGroup, "i I", DbFCountNodesInGroup(a.i(0), a.I(1)))
DB_BLT_STATUS(dbNodeBltCount, "I", DbFCountNodes(a.I(0)))
DB_BLT_STATUS(dbNodeBltUnrefIds, "i I I[]", DbGetUnreferencedNodeIds(a.i(0), a.I(1), a.ia(2, a.i(0))))
DB_BLT_STATUS(dbNodeBltMinId, "I", DbGetMinNodeId(a.I(0)))
DB_BLT_STATUS(dbNodeBltMaxId, "I", DbGetMaxNodeId(a.I(0)))
DB_BLT_STATUS(dbNodeBltIds, "i I[]", DbFGetNodeIds(a.i(0), a.ia(1, a.i(0))))
DB_BLT_STATUS(dbNodeBltIdsInGroup, "i i I[]", DbFGetAllNodeIdsInGroup(a.i(0), a.i(1), a.ia(2, a.i(0))))
DB_BLT_STATUS(dbNodeBltVerify, "i i[] I[]", DbFEntitiesExist(a.i(0), a.ia(1, a.i(0)), a.ia(2, a.i(0))))
DB_BLT_STATUS(dbNodeBltCountOrphans, "I", DbGetOrphanNodes(a.I(0)))
DB_BLT_STATUS(dbNodeBltOrphans, "i I[]", DbGetOrphanNodesCopy(a.i(0), a.ia(1, a.i(0))))
DB_BLT_STATUS(dbNodeBltUpdateLocations, "i i[] r[]", DbFModifyNodeCoords(a.i(0), a.ia(1, a.i(0)), a.ra(2, 3L * a.i(0))))
DB_BLT_NONE(dbNodeBltBeginUpdates, "", 0)
DB_BLT_NONE(dbNodeBltEndUpdates, "", 0)
DB_BLT_STATUS(dbNodeBltUnassoc, "i i[]", DbFUnassocNodesFromGeo(a.i(0), a.ia(1, a.i(0))))
DB_BLT_NONE(dbNodeBltLastId, "I", DbGetLastNodeId(a.I(0)))
// db_get_closest_nodes: the ids into a virtual integer array 1..count.
DB_BLT_STATUS(dbNodeBltClosest, "r[] r I v", DbGetClosestNodes(a.ra(0, 3), a.r(1), a.I(2), a.v(3)))
DB_BLT_NONE(dbNodeBltDestroyXyz, "", DbIsOpen() ? (DbFemCacheReset(), 0) : 0)

const DbBltRow kDbNodeBltRows[] = {
    {"db_get_node_coords", dbNodeBltGetNodeCoords},
    {"db_count_unref_nodes", dbNodeBltCountUnref},
    {"db_get_next_node_id", dbNodeBltNextId},
    {"db_get_node", dbNodeBltGetNode},
    {"db_get_nodes", dbNodeBltGetNodes},
    {"db_count_nodes_in_group", dbNodeBltCountInGroup},
    {"db_count_nodes", dbNodeBltCount},
    {"db_get_unreferenced_node_ids", dbNodeBltUnrefIds},
    {"db_get_min_node_id", dbNodeBltMinId},
    {"db_get_max_node_id", dbNodeBltMaxId},
    {"db_get_node_ids", dbNodeBltIds},
    {"db_get_all_node_ids_in_group", dbNodeBltIdsInGroup},
    {"db_verify_nodes_exist", dbNodeBltVerify},
    {"count_orphan_nodes", dbNodeBltCountOrphans},
    {"get_orphan_nodes", dbNodeBltOrphans},
    {"db_update_node_locations", dbNodeBltUpdateLocations},
    {"begin_node_location_updates", dbNodeBltBeginUpdates},
    {"end_node_location_updates", dbNodeBltEndUpdates},
    {"db_unassociate_nodes_from_geo", dbNodeBltUnassoc},
    {"db_get_last_node_id", dbNodeBltLastId},
    {"db_get_closest_nodes", dbNodeBltClosest},
    {"destroy_node_xyz_relation", dbNodeBltDestroyXyz},
};

}  // namespace

// The row count comes from the array itself, so a new built-in needs only its wrapper and its row.
// A wrapper without a row cannot be called by name from a script.
void DbNodeBltRegister() { DbBltRegisterRows(kDbNodeBltRows, static_cast<int>(std::size(kDbNodeBltRows))); }

// Entity ids come before entity types here, the opposite of the type, id order in the
// DB_GET_NODES_FOR_GEO entries.
int DB_SET_NODES_GEOMETRY(const int* n, const int* entityIds, const int* entityTypes, const int* nodeIds,
                          const float* params) {
  // Only the scalar is dereferenced, and without a check, so n must point to a valid int. The
  // arrays go on as the caller's own pointers, with no copy made. The entries below follow the
  // same pattern.
  return DbSetNodesGeometry(*n, entityIds, entityTypes, nodeIds, params);
}
// Delivers just a count, with the same four selection arguments as DB_GET_NODES_FOR_GEO, so it can
// be used to size that call's arrays.
int DB_GET_NODES_FOR_GEO_LIST(const int* type, const int* id, const int* filterType, const int* filterId, int* count) {
  return DbFGetNodesForGeoList(*type, *id, *filterType, *filterId, count);
}
int DB_GET_NODES_FOR_GEO(const int* type, const int* id, const int* filterType, const int* filterId, const int* room,
                         int* count, int* ids, float* xyz) {
  // room goes in by value as the capacity while count stays a pointer for the result, so the two
  // must be separate variables in meaning even though both are ints.
  return DbFGetNodesForGeo(*type, *id, *filterType, *filterId, *room, count, ids, xyz);
}
// Selects like DB_GET_NODES_FOR_GEO, but xyz is double and goes to the Vec function.
int DB_GET_NODES_FOR_GEO_VEC(const int* type, const int* id, const int* filterType, const int* filterId,
                             const int* room, int* count, int* ids, double* xyz) {
  return DbFGetNodesForGeoVec(*type, *id, *filterType, *filterId, *room, count, ids, xyz);
}
int DB_GET_NODES_GEOMETRY(const int* n, const int* nodeIds, int* entityIds, int* entityTypes) {
  return DbFGetNodesGeometry(*n, nodeIds, entityIds, entityTypes);
}
// oldIds is passed on writable, unlike newIds, so a caller that needs the old ids afterwards
// should keep its own copy.
int DB_RENUMBER_NODES(const int* n, int* oldIds, const int* newIds) { return DbFRenumberNodes(*n, oldIds, newIds); }
int DB_EQUIV_NODES(const int* n, const int* removed, const int* retained) {
  return DbFEquivNodes(*n, removed, retained);
}
// Takes its lists in the same order as DB_EQUIV_NODES, removed first and retained second, but
// reaches a different node function; the two are not aliases.
int DB_EQUIV_NODES2(const int* n, const int* removed, const int* retained) {
  return DbFEquivNodes2(*n, removed, retained);
}
// Shares DbFGetNode with the script built-in db_get_node, so a change there shows in both.
int DB_GET_NODE(const int* id, float* xyz) { return DbFGetNode(*id, xyz); }
int DB_GET_NODE_XYZ(const int* id, double* xyz) { return DbFGetNodeXyz(*id, xyz); }
int DB_GET_NEXT_NODE_ID(int* id) { return DbGetNextNodeId(id); }
int DB_COUNT_NODES_IN_GROUP(const int* groupId, int* count) { return DbFCountNodesInGroup(*groupId, count); }
// The array size comes before the group id, although DB_COUNT_NODES_IN_GROUP has the group first.
// Both are int pointers, so swapped arguments still compile.
int DB_GET_GROUP_NODE_COORDS(const int* n, const int* groupId, int* ids, float* xyz) {
  return DbFGetGroupNodeCoords(*n, *groupId, ids, xyz);
}
// The _DBL entries forward to the Vec functions; the precision is chosen by the type of xyz and no
// conversion happens here.
int DB_GET_GROUP_NODE_COORDS_DBL(const int* n, const int* groupId, int* ids, double* xyz) {
  return DbFGetGroupNodeCoordsVec(*n, *groupId, ids, xyz);
}
int DB_GET_ALL_NODE_COORDS(const int* n, int* ids, float* xyz) { return DbFGetAllNodeCoords(*n, ids, xyz); }
int DB_GET_ALL_NODE_COORDS_DBL(const int* n, int* ids, double* xyz) { return DbFGetAllNodeCoordsVec(*n, ids, xyz); }
int DB_GET_ALL_NODE_IDS_IN_GROUP(const int* n, const int* groupId, int* ids) {
  return DbFGetAllNodeIdsInGroup(*n, *groupId, ids);
}
int DB_UPDATE_NODE_RCID(const int* n, const int* ids, const int* frames) { return DbFUpdateNodeRcid(*n, ids, frames); }
// Script calls to db_update_node_locations end in this same function. The wrapper there asks for 3
// reals per id, so 5 ids need 15 floats in xyz.
int DB_UPDATE_NODE_LOCATIONS(const int* n, const int* ids, const float* xyz) {
  return DbFModifyNodeCoords(*n, ids, xyz);
}
int DB_UPDATE_NODE_LOCATIONS_VEC(const int* n, const int* ids, const double* xyz) {
  return DbFModifyNodeCoordsVec(*n, ids, xyz);
}
// Location updates need no bracket in this database layer.
void BEGIN_NODE_LOCATION_UPDATES() {}
// An empty body like its partner, so an unmatched or omitted call changes nothing. The script
// forms evaluate to 0 in the same way.
void END_NODE_LOCATION_UPDATES() {}
int DB_UPDATE_NODE_ACID(const int* n, const int* ids, const int* frames) { return DbFUpdateNodeAcid(*n, ids, frames); }
int DB_CHECK_NODE_IDS_FREE(const int* n, const int* ids, int* flags) { return DbFCheckNodeIdsFree(*n, ids, flags); }
// The existence test is DbFEntitiesExist, also used by db_verify_nodes_exist, where ids and flags
// are both sized to n: one flag per id.
int DB_VERIFY_NODES_EXIST(const int* n, const int* ids, int* flags) { return DbFEntitiesExist(*n, ids, flags); }
// groupId is one value for the whole batch and is dereferenced here, so it must point to an int
// even when the caller has no particular group in mind.
int DB_CREATE_NODES(const int* n, const int* referenceFrames, const int* analysisFrames, const float* xyz,
                    const int* groupId, int* ids, int* duplicateId) {
  return DbFCreateNodes(*n, referenceFrames, analysisFrames, xyz, *groupId, ids, duplicateId);
}
// The double form goes to DbCreateNodes, which has neither the DbF prefix nor the Vec suffix found
// on most other double calls here.
int DB_CREATE_NODES_VEC(const int* n, const int* referenceFrames, const int* analysisFrames, const double* xyz,
                        const int* groupId, int* ids, int* duplicateId) {
  return DbCreateNodes(*n, referenceFrames, analysisFrames, xyz, *groupId, ids, duplicateId);
}
// An alias of DB_GET_NEXT_NODE_ID: both reach DbGetNextNodeId, so they cannot drift apart.
int DB_GET_NEXT_CREATE_NODE_ID(int* id) { return DbGetNextNodeId(id); }
int DB_COUNT_NODES(int* count) { return DbFCountNodes(count); }
int DB_GET_NODE_IDS(const int* n, int* ids) { return DbFGetNodeIds(*n, ids); }
// Fills three parallel results for each id. The node at index i has its coordinates at xyz[3 * i]
// to xyz[3 * i + 2], so index 2 starts at element 6.
int DB_GET_NODES(const int* n, const int* ids, int* referenceFrames, int* analysisFrames, float* xyz) {
  return DbFGetNodes(*n, ids, referenceFrames, analysisFrames, xyz);
}
int DB_GET_NODES_VEC(const int* n, const int* ids, int* referenceFrames, int* analysisFrames, double* xyz) {
  return DbFGetNodesVec(*n, ids, referenceFrames, analysisFrames, xyz);
}
// capacity limits the ids array and count is a separate result. The script wrapper likewise sizes
// its array by the capacity argument, not by the count that comes back.
int DB_GET_UNREFERENCED_NODE_IDS(const int* capacity, int* count, int* ids) {
  return DbGetUnreferencedNodeIds(*capacity, count, ids);
}
int DB_DELETE_NODE(const int* id) { return DbDeleteNode(*id); }
int DB_DELETE_NODES(const int* n, const int* ids) { return DbFDeleteNodes(*n, ids); }
int DB_BEGIN_DELETE_NODES() { return DbBeginNodeDelete(); }
// Takes no ids and no count, so the nodes it works on come from state held below this layer.
int DB_DELETE_NODES_IN_LIST() { return DbFDeleteNodesInList(); }
int DB_GET_NODE_COORDS(const int* id, float* xyz, int* type, int* entity, float* params) {
  return DbFGetNodeCoords(*id, xyz, type, entity, params);
}
// Only xyz becomes double in the Vec form; params stays float.
int DB_GET_NODE_COORDS_VEC(const int* id, double* xyz, int* type, int* entity, float* params) {
  return DbFGetNodeCoordsVec(*id, xyz, type, entity, params);
}
// The analysis frame comes before the reference frame here, while DB_GET_NODES and DB_CREATE_NODES
// put the reference frame first. All are int pointers, so a mix-up compiles without a word.
int DB_GET_NODE_FULL(const int* id, int* analysis, int* reference, float* xyz, int* type, int* entity, float* params) {
  return DbFGetNodeFull(*id, analysis, reference, xyz, type, entity, params);
}
// Keeps the analysis-first order of DB_GET_NODE_FULL and its float params; just the coordinates
// are double.
int DB_GET_NODE_FULL_VEC(const int* id, int* analysis, int* reference, double* xyz, int* type, int* entity,
                         float* params) {
  return DbFGetNodeFullVec(*id, analysis, reference, xyz, type, entity, params);
}
int DB_UNASSOCIATE_NODES_FROM_GEO(const int* n, const int* ids) { return DbFUnassocNodesFromGeo(*n, ids); }
