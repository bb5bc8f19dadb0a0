// Node bindings of the FEM database layer: the script built-ins registered by
// DbNodeBltRegister and the by-reference entries of the node functions. Each
// entry forwards to one node function and returns its status unchanged.
#pragma once

// Registers the 22 node built-ins by script name.
void DbNodeBltRegister();

// Status of db_get_closest_nodes when the id array cannot be made.
constexpr int DB_BLT_STS_NO_ARRAY = 13000210;

// n counts the nodes, and entityIds, entityTypes and nodeIds run in parallel: one index ties a
// node to its geometry.
int DB_SET_NODES_GEOMETRY(const int* n, const int* entityIds, const int* entityTypes, const int* nodeIds,
                          const float* params);
// Selects with a type and id pair plus a filter pair, each passed by address, and reports a count
// without any ids.
int DB_GET_NODES_FOR_GEO_LIST(const int* type, const int* id, const int* filterType, const int* filterId, int* count);
// `ids` and `xyz` hold `room` nodes.
int DB_GET_NODES_FOR_GEO(const int* type, const int* id, const int* filterType, const int* filterId, const int* room,
                         int* count, int* ids, float* xyz);
// The limit in room applies as in the float form; with room 10, xyz needs 30 doubles.
int DB_GET_NODES_FOR_GEO_VEC(const int* type, const int* id, const int* filterType, const int* filterId,
                             const int* room, int* count, int* ids, double* xyz);
// Results come back as ids first and types second, matching the input order of
// DB_SET_NODES_GEOMETRY.
int DB_GET_NODES_GEOMETRY(const int* n, const int* nodeIds, int* entityIds, int* entityTypes);
// oldIds is not const: do not rely on its contents after the call.
int DB_RENUMBER_NODES(const int* n, int* oldIds, const int* newIds);
// removed and retained are parallel lists of n ids, so a removed node and the node kept in its
// place share an index.
int DB_EQUIV_NODES(const int* n, const int* removed, const int* retained);
int DB_EQUIV_NODES2(const int* n, const int* removed, const int* retained);
int DB_GET_NODE(const int* id, float* xyz);
int DB_GET_NODE_XYZ(const int* id, double* xyz);
int DB_GET_NEXT_NODE_ID(int* id);
int DB_COUNT_NODES_IN_GROUP(const int* groupId, int* count);
// ids and xyz must hold n nodes, the coordinates as three values per node; DB_COUNT_NODES_IN_GROUP
// supplies the number.
int DB_GET_GROUP_NODE_COORDS(const int* n, const int* groupId, int* ids, float* xyz);
int DB_GET_GROUP_NODE_COORDS_DBL(const int* n, const int* groupId, int* ids, double* xyz);
// Size the arrays from DB_COUNT_NODES: for 8 nodes, 8 ids and 24 floats.
int DB_GET_ALL_NODE_COORDS(const int* n, int* ids, float* xyz);
int DB_GET_ALL_NODE_COORDS_DBL(const int* n, int* ids, double* xyz);
int DB_GET_ALL_NODE_IDS_IN_GROUP(const int* n, const int* groupId, int* ids);
int DB_UPDATE_NODE_RCID(const int* n, const int* ids, const int* frames);
int DB_UPDATE_NODE_LOCATIONS(const int* n, const int* ids, const float* xyz);
int DB_UPDATE_NODE_LOCATIONS_VEC(const int* n, const int* ids, const double* xyz);
// Does nothing, and updates work equally well without it.
void BEGIN_NODE_LOCATION_UPDATES();
void END_NODE_LOCATION_UPDATES();
int DB_UPDATE_NODE_ACID(const int* n, const int* ids, const int* frames);
int DB_CHECK_NODE_IDS_FREE(const int* n, const int* ids, int* flags);
int DB_VERIFY_NODES_EXIST(const int* n, const int* ids, int* flags);
// ids is writable as well as duplicateId, so do not pass an array that must stay unchanged.
int DB_CREATE_NODES(const int* n, const int* referenceFrames, const int* analysisFrames, const float* xyz,
                    const int* groupId, int* ids, int* duplicateId);
int DB_CREATE_NODES_VEC(const int* n, const int* referenceFrames, const int* analysisFrames, const double* xyz,
                        const int* groupId, int* ids, int* duplicateId);
int DB_GET_NEXT_CREATE_NODE_ID(int* id);
int DB_COUNT_NODES(int* count);
int DB_GET_NODE_IDS(const int* n, int* ids);
int DB_GET_NODES(const int* n, const int* ids, int* referenceFrames, int* analysisFrames, float* xyz);
int DB_GET_NODES_VEC(const int* n, const int* ids, int* referenceFrames, int* analysisFrames, double* xyz);
// capacity is the length of ids and must not exceed the memory behind it.
int DB_GET_UNREFERENCED_NODE_IDS(const int* capacity, int* count, int* ids);
int DB_DELETE_NODE(const int* id);
int DB_DELETE_NODES(const int* n, const int* ids);
int DB_BEGIN_DELETE_NODES();
int DB_DELETE_NODES_IN_LIST();
// Both xyz and params need room for three floats, the sizes the script form declares.
int DB_GET_NODE_COORDS(const int* id, float* xyz, int* type, int* entity, float* params);
int DB_GET_NODE_COORDS_VEC(const int* id, double* xyz, int* type, int* entity, float* params);
// Frames are returned analysis first, then reference; DB_GET_NODES returns them the other way
// round.
int DB_GET_NODE_FULL(const int* id, int* analysis, int* reference, float* xyz, int* type, int* entity, float* params);
int DB_GET_NODE_FULL_VEC(const int* id, int* analysis, int* reference, double* xyz, int* type, int* entity,
                         float* params);
int DB_UNASSOCIATE_NODES_FROM_GEO(const int* n, const int* ids);
