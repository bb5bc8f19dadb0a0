// Element and element-topology by-reference entries: each forwards to one
// element function of the FEM database layer with the arguments read
// through their references, and returns its status unchanged. Texts come
// with their length after them (blank-padded, no terminator).
#pragma once

int DB_SET_ELEM_VERIFICATION_PARM(const char* code, int codeLen, const int* testId, const float* threshold);
int DB_GET_ELEM_VERIFICATION_PARM(const char* code, int codeLen, const int* testId, float* threshold);
// Entity id before entity type.
int DB_GET_ELEM_TOPS_ON_GEOMETRY(const int* id, const int* type, int* count, int* codes);
int DB_COUNT_ELEMS_FOR_GEOMETRY(const int* type, const int* id, int* count);
int DB_GET_ELEM_SHAPE_FOR_ID(const int* n, const int* ids, int* shapes);
int DB_UPDATE_ELEM_TOPOLOGIES(const int* elemId, const int* count, const int* nodeIds);
int DB_MODIFY_ELEM_TOPOLOGY(const int* elemId, const int* count, const int* nodeIds);
int DB_GET_ELEMS_ON_GEOMETRY(const int* type, const int* id, const int* capacity, int* ids);
int DB_COUNT_RESULT_TYPES_FOR_ELEMENT(const int* elemId, int* count);
int DB_GET_ELEM_PROP_REGIONS(const int* n, const int* ids, int* regionIds);
int DB_INIT_ELEMS_IN_REGION(const int* regionId, int* count);
int DB_GET_ELEM_IDS_FOR_LIST(int* capacity, const int* regionId, int* ids);
int DB_GET_ELEM_TOP_NNODES(const int* code, int* count);
int DB_GET_ELEM_TOP_NMIDFACE(const int* code, int* count);
int DB_GET_ELEM_TOP_NMIDEDGE(const int* code, int* count);
int DB_GET_ELEM_TOP_NMIDBODY(const int* code, int* count);
int DB_GET_ELEM_TOP_NCORNER(const int* code, int* count);
int DB_GET_ELEM_TOP_COUNTS(const int* code, int* dimensionality, int* edgeOrder, int* nodeCount, float* naturalXyz);
// code 0 selects by name; code and name are both returned.
int DB_GET_ELEM_TOP_DEF(int* code, char* name, int nameLen, int* dimensionality, int* edgeOrder, int* nodeCount,
                        int* corners, int* midEdge, int* midFace, int* midBody, int* edgeCount, int* faceCount,
                        int* edgesPerFace, int* nodesPerFace, int* valuesPerNode1, int* valuesPerNode2, int* shape,
                        int* degenerateCode, int* edges, int* faceCodes, int* faces, float* nodeTable1,
                        float* nodeTable2);
int DB_GET_ELEM_TOP_NAME(const int* code, char* name, int nameLen);
int DB_GET_ELEM_TOP_CODE(const char* name, int nameLen, int* code);
int DB_RENUMBER_ELEMS(const int* n, int* oldIds, const int* newIds);
int DB_GET_ELEM_DIMENS(const int* code, int* dimensionality);
int DB_GET_ELEM_TOP_SHAPE(const int* code, int* shape);
int DB_GET_MIN_ELEM_ID(int* id);
int DB_GET_MAX_ELEM_ID(int* id);
int DB_GET_NEXT_ELEM_LABEL(int* id);
int DB_GET_ELEM_ETOP(const int* n, const int* ids, int* codes);
int DB_SET_ELEMS_GEOMETRY_F(const int* n, const int* geometryIds, const int* geometryTypes, const int* elemIds);
int DB_SET_ELEMS_GEOMETRY(const int* n, const int* geometryIds, const int* geometryTypes, const int* elemIds);
int DB_CHANGE_ELEM_TOPOLOGIES(const int* n, const int* width, const int* elemIds, const int* codes, const int* nodeIds);
int DB_CHECK_ELEM_IDS(const int* n, const int* ids, int* flags);
int DB_CHECK_ELEM_IDS_FREE(const int* n, const int* ids, int* flags);
int DB_GET_ELEMS_USING_NODES(const int* n, const int* nodeIds, const int* width, int* counts, int* elemIds);
int DB_GET_ELEM_NODES(const int* elemId, int* count, int* nodeIds);
int DB_GET_NODES_FOR_ELEMS(const int* n, const int* width, const int* ids, int* nodeIds);
int DB_GET_ELEMS_MAX_NODES(const int* n, const int* ids, int* maximum);
int DB_GET_ELEMS(const int* n, const int* width, const int* ids, int* codes, int* geometryTypes, int* geometryIds,
                 int* nodeIds);
int DB_GET_ELEM_FACE_DEF(int* code, char* name, int nameLen, int* faceCount, int* edgesPerFace, int* nodesPerFace,
                         int* faceCodes, int* faceEdges, int* faceNodes);
int DB_GET_ELEM_EDGE_DEF(int* code, char* name, int nameLen, int* edgeOrder, int* edgeCount, int* edges);
int DB_CREATE_ELEM_TOPOLOGY(const int* code, const char* name, int nameLen, const int* dimensionality,
                            const int* edgeOrder, const int* nodeCount, const int* corners, const int* midEdge,
                            const int* midFace, const int* midBody, const int* edgeCount, const int* faceCount,
                            const int* edgesPerFace, const int* nodesPerFace, const int* valuesPerNode1,
                            const int* valuesPerNode2, const int* shape, const int* degenerateCode, const int* edges,
                            const int* faceCodes, const int* faces, const float* nodeTable1, const float* nodeTable2);
int DB_CREATE_ELEMS(const int* n, const int* width, const int* codes, const int* geometryTypes, const int* geometryIds,
                    const int* nodeIds, const int* groupId, int* elemIds, int* existingId);
int DB_GET_NEXT_ELEM_ID(int* id);
int DB_GET_ELEM_TOP_NEDGES(const int* code, int* count);
int DB_GET_ELEM_TOP_NFACE_NODES(const int* code, int* count);
int DB_GET_ELEM_TOP_NFACES(const int* code, int* count);
int DB_COUNT_ELEMS(int* count);
int DB_GET_ELEM_IDS(const int* capacity, int* ids);
int DB_GET_ELEM_IDS_IN_GROUP(const int* capacity, const int* groupId, int* ids);
int DB_GET_ELEM_IDS_IN_GROUP_ABOVE_SHAPE(const int* capacity, const int* groupId, const int* shape, int* ids);
int DB_GET_NODE_REF_COUNTS(const int* n, const int* nodeIds, int* counts, int* flag);
int DB_GET_NODES_MAX_REF_COUNT(const int* n, const int* nodeIds, int* maximum);
int DB_COUNT_ELEM_TOPOLOGIES(int* count);
int DB_GET_ALL_ELEM_TOPOLOGIES(const int* capacity, int* codes);
int DB_GET_ELEM_TOPOLOGY_DATA(const int* n, const int* codes, int* shapes, int* nodeCounts);
int DB_COUNT_ELEMS_BY_TOPOLOGY(const int* n, const int* codes, int* counts);
int DB_DELETE_ELEM(const int* elemId);
int DB_GET_ELEM_TOP_CODE_BY_NAME(const char* name, int nameLen, char* degenerateName, int degenerateLen,
                                 int* degenerateCode, int* nodeCount);
int DB_GET_ELEM_TOP_BY_NAME(const char* name, int nameLen, int* code, int* shape, int* nodeCount);
int DB_COUNT_ELEMS_IN_GROUP(const int* groupId, int* count);
int DB_COUNT_ELEMS_IN_GROUP_OF_SHAPE(const int* groupId, const int* shape, int* count);
int DB_COUNT_ELEMS_IN_GROUP_ABOVE_SHAPE(const int* groupId, const int* shape, int* count);
int DB_GET_NODE_REF_COUNT(const int* nodeId, int* count);
int DB_CLEAR_ELEMS_GEOMETRY(const int* n, const int* elemIds);
int DB_BEGIN_DELETE_ELEMS();
int DB_DELETE_ELEMS_IN_LIST();
// The record's integer itself (0 for a missing element).
int DB_GET_ELEM_RECORD_WORD(const int* elemId);

// Interrupt polls of by-reference loops; 1 (go on) unless the environment
// asks to stop.
int UTL_CONTINUE_CHECK3(const int* a, const int* b);
int UTL_CONTINUE_CHECK2();
int UTL_CONTINUE_CHECK4();
// The library's entry that does nothing: callers that need an entry with no
// work of its own call it.
void UtlBindingNoOp();
// Plain-call form of the null-real clean: null reals of the array become 0.
int UtlNullRealsToZeroC(int n, float* values);

// The group element walk and group counts.
int DB_INIT_GROUP_ELEM_WALK(const int* groupId);
int DB_NEXT_GROUP_SHELL_ELEM_NODES(int* elemId, int* nodeIds, int* cornerCount);
int DB_INIT_GROUP_ELEM_WALK2(const int* groupId);
int DB_NEXT_GROUP_SHELL_ELEM_COORDS(int* elemId, float* xyz, int* cornerCount);
int DB_INIT_GROUP_ELEM_WALK_OF_SHAPE(const int* groupId, const int* shape);
int DB_NEXT_GROUP_ELEM_OF_SHAPE(int* elemId, float* xyz, int* nodeCount);
int DB_GET_ELEM_CORNER_NODE_IDS(const int* n, const int* elemIds, int* nodeIds);
int DB_COUNT_ELEMS_IN_GROUP_BY_DIM(const int* groupId, int* count);
int DB_GROUP_HAS_ELEMS_UP_TO_SHAPE(const int* groupId, const int* shape, int* flag);
// Property region of a geometric entity (type, id); 0 when none.
int DB_GET_PROP_REGION_OF_GEOM(const int* type, const int* id, int* regionId);
// LBCs on an element, its faces and edges (ids ascending).
int DB_COUNT_LBCS_ON_ELEM(const int* elemId, int* count);
int DB_GET_LBCS_ON_ELEM(const int* expected, const int* elemId, int* ids);
// Nodes of one edge or face per element, packed (see DbFGetAllElemEdgeNodes).
int DB_GET_ELEM_EDGE_NODES(const int* n, const int* elemIds, const int* edges, int* counts, int* nodeIds,
                           float* natural, int* localNumbers);
int DB_GET_ELEM_FACE_NODES(const int* n, const int* elemIds, const int* faces, int* counts, int* nodeIds,
                           float* natural, int* localNumbers);
int DB_COPY_ELEM_RESULTS(const int* elemId, const int* oldNodeIds, const int* newNodeIds);

// Registers the script built-in "fem_get_korvin25_etop" (shape, node count,
// code out): 0 and the topology code of the pair, or 1 with the code
// unchanged when the pair is not in the conversion table.
void FemGetKorvin25EtopRegister();
