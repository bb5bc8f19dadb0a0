// Element and element-topology by-reference entries.
#include "bindings/db/dbelemblt.h"

#include <cstdint>

#include "bindings/common/dbblt.h"
#include "db/fa/lbc/lbconelems.h"
#include "db/fa/pp/ppmember.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemgroupwalk.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemrefcounts.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/elem/elemverify.h"
#include "db/fem/elem/korvin25etop.h"
#include "db/results/resaccess/restype.h"
#include "elementprops/EpFrameNumerics.h"
#include "sm/interface/smblt.h"
#include "sm/misc/smbltarg.h"
#include "utilities/sys/utlcontinue.h"

// Gives by-reference callers access to the element layer: each entry reads its scalar inputs
// through their pointers, hands arrays and outputs on as they are, and returns what the layer
// returns. Texts pass through a local DbRefText or DbRefTextOut, because they arrive with a length
// and no terminator. Nothing is checked here, so a scalar input pointer must not be null and
// arrays must be as large as the callee needs. Group walks and list deletion span several calls
// and rely on state held beneath these entries. The one script wrapper, for the Korvin25 topology
// code, is registered separately at the end.
int DB_SET_ELEM_VERIFICATION_PARM(const char* code, int codeLen, const int* testId, const float* threshold) {
  // A named local keeps the converted text alive until the call below has returned.
  DbRefText c(code, codeLen);
  return DbSetElemVerificationParm(c.c_str(), *testId, *threshold);
}
int DB_GET_ELEM_VERIFICATION_PARM(const char* code, int codeLen, const int* testId, float* threshold) {
  DbRefText c(code, codeLen);
  return DbGetElemVerificationParm(c.c_str(), *testId, threshold);
}
// The entry takes id before type, but the callee wants type first: id 7 with type 2 goes on as (2,
// 7). Both are integers, so the compiler would not notice a lost swap.
int DB_GET_ELEM_TOPS_ON_GEOMETRY(const int* id, const int* type, int* count, int* codes) {
  return DbFGetElemTopsOnGeometry(*type, *id, count, codes);
}
// Here the type comes first, the reverse of DB_GET_ELEM_TOPS_ON_GEOMETRY.
int DB_COUNT_ELEMS_FOR_GEOMETRY(const int* type, const int* id, int* count) {
  return DbFCountElemsForGeometry(*type, *id, count);
}
int DB_GET_ELEM_SHAPE_FOR_ID(const int* n, const int* ids, int* shapes) {
  return DbFGetElemShapeForId(*n, ids, shapes);
}
int DB_UPDATE_ELEM_TOPOLOGIES(const int* elemId, const int* count, const int* nodeIds) {
  return DbFUpdateElemTopologies(*elemId, *count, nodeIds);
}
int DB_MODIFY_ELEM_TOPOLOGY(const int* elemId, const int* count, const int* nodeIds) {
  return DbFModifyElemTopology(*elemId, *count, nodeIds);
}
int DB_GET_ELEMS_ON_GEOMETRY(const int* type, const int* id, const int* capacity, int* ids) {
  return DbFGetElemsOnGeometry(*type, *id, *capacity, ids);
}
int DB_COUNT_RESULT_TYPES_FOR_ELEMENT(const int* elemId, int* count) {
  return DbFCountResultTypesForElement(*elemId, count);
}
int DB_GET_ELEM_PROP_REGIONS(const int* n, const int* ids, int* regionIds) {
  return DbFGetElemPropRegions(*n, ids, regionIds);
}
int DB_INIT_ELEMS_IN_REGION(const int* regionId, int* count) { return DbInitElemsInRegion(*regionId, count); }
// The capacity goes on as a pointer and is not const, so the callee can change it. Pass a variable
// of the caller's own, and do not count on its old value afterwards.
int DB_GET_ELEM_IDS_FOR_LIST(int* capacity, const int* regionId, int* ids) {
  return DbFGetElemIdsForList(capacity, *regionId, ids);
}
int DB_GET_ELEM_TOP_NNODES(const int* code, int* count) { return DbFGetElemTopNNodes(*code, count); }
int DB_GET_ELEM_TOP_NMIDFACE(const int* code, int* count) { return DbFGetElemTopNMidFace(*code, count); }
int DB_GET_ELEM_TOP_NMIDEDGE(const int* code, int* count) { return DbFGetElemTopNMidEdge(*code, count); }
int DB_GET_ELEM_TOP_NMIDBODY(const int* code, int* count) { return DbFGetElemTopNMidBody(*code, count); }
int DB_GET_ELEM_TOP_NCORNER(const int* code, int* count) { return DbFGetElemTopNCorner(*code, count); }
// Besides the counts, this has the callee fill naturalXyz with node coordinates, so that array
// needs room for all nodes of the topology even when only the counts are wanted.
int DB_GET_ELEM_TOP_COUNTS(const int* code, int* dimensionality, int* edgeOrder, int* nodeCount, float* naturalXyz) {
  return DbFGetElemTopNodeCoords(*code, dimensionality, edgeOrder, nodeCount, naturalXyz);
}
int DB_GET_ELEM_TOP_DEF(int* code, char* name, int nameLen, int* dimensionality, int* edgeOrder, int* nodeCount,
                        int* corners, int* midEdge, int* midFace, int* midBody, int* edgeCount, int* faceCount,
                        int* edgesPerFace, int* nodesPerFace, int* valuesPerNode1, int* valuesPerNode2, int* shape,
                        int* degenerateCode, int* edges, int* faceCodes, int* faces, float* nodeTable1,
                        float* nodeTable2) {
  // The flag is true because the name is input as well as output: with code 0 it selects the
  // topology. Entries that only return a text pass false.
  DbRefTextOut n(name, nameLen, true);
  // The order changes here: shape and degenerateCode move up to follow nodeCount, ahead of the
  // corner and mid-node counts. All of these are int pointers, so a slip would compile and put
  // values in the wrong variables.
  return DbFGetElemTopDef(code, n.c_str(), dimensionality, edgeOrder, nodeCount, shape, degenerateCode, corners,
                          midEdge, midFace, midBody, edgeCount, faceCount, edgesPerFace, nodesPerFace, valuesPerNode1,
                          valuesPerNode2, edges, faceCodes, faces, nodeTable1, nodeTable2);
}
// No selection by name here: the code is a plain input and the text is output only, hence the
// false flag.
int DB_GET_ELEM_TOP_NAME(const int* code, char* name, int nameLen) {
  DbRefTextOut n(name, nameLen, false);
  return DbFGetElemTopName(*code, n.c_str());
}
int DB_GET_ELEM_TOP_CODE(const char* name, int nameLen, int* code) {
  DbRefText n(name, nameLen);
  return DbFGetElemTopCodeFromName(n.c_str(), code);
}
// oldIds is not const, unlike newIds, so the callee may write to it; a caller that needs the old
// ids later should keep its own copy.
int DB_RENUMBER_ELEMS(const int* n, int* oldIds, const int* newIds) { return DbFRenumberElems(*n, oldIds, newIds); }
int DB_GET_ELEM_DIMENS(const int* code, int* dimensionality) { return DbFGetElemDimens(*code, dimensionality); }
int DB_GET_ELEM_TOP_SHAPE(const int* code, int* shape) { return DbFGetElemTopShape(*code, shape); }
int DB_GET_MIN_ELEM_ID(int* id) { return DbGetMinElemId(id); }
// Forwards to another by-reference entry, so the pointer is passed on as it is; the minimum above
// comes from a function of its own.
int DB_GET_MAX_ELEM_ID(int* id) { return DB_GET_MAX_ENTITY_ID(id); }
// Asks for the next free id. DB_GET_NEXT_ELEM_ID calls a different function, so the two cannot
// stand in for each other.
int DB_GET_NEXT_ELEM_LABEL(int* id) { return DbGetNextFreeElemId(id); }
int DB_GET_ELEM_ETOP(const int* n, const int* ids, int* codes) { return DbFGetElemEtop(*n, ids, codes); }
// Geometry ids come before geometry types here and in DB_SET_ELEMS_GEOMETRY, while DB_CREATE_ELEMS
// and DB_GET_ELEMS take the types first. The arrays have the same type, so a mix-up compiles. The
// two set entries have equal arguments but call different functions.
int DB_SET_ELEMS_GEOMETRY_F(const int* n, const int* geometryIds, const int* geometryTypes, const int* elemIds) {
  return DbFSetElemsGeometryF(*n, geometryIds, geometryTypes, elemIds);
}
int DB_SET_ELEMS_GEOMETRY(const int* n, const int* geometryIds, const int* geometryTypes, const int* elemIds) {
  return DbFSetElemsGeometry(*n, geometryIds, geometryTypes, elemIds);
}
int DB_CHANGE_ELEM_TOPOLOGIES(const int* n, const int* width, const int* elemIds, const int* codes,
                              const int* nodeIds) {
  return DbFChangeElemTopologies(*n, *width, elemIds, codes, nodeIds);
}
int DB_CHECK_ELEM_IDS(const int* n, const int* ids, int* flags) { return DbFCheckElemIds(*n, ids, flags); }
int DB_CHECK_ELEM_IDS_FREE(const int* n, const int* ids, int* flags) { return DbFCheckElemIdsFree(*n, ids, flags); }
// The width follows the id array here, while DB_GET_NODES_FOR_ELEMS takes it before the ids.
int DB_GET_ELEMS_USING_NODES(const int* n, const int* nodeIds, const int* width, int* counts, int* elemIds) {
  return DbFGetElemsUsingNodes(*n, nodeIds, *width, counts, elemIds);
}
// No capacity is passed, and the count is known only once nodeIds has been filled.
// DB_GET_ELEMS_MAX_NODES with n = 1 can give the size beforehand.
int DB_GET_ELEM_NODES(const int* elemId, int* count, int* nodeIds) { return DbFGetElemNodes(*elemId, count, nodeIds); }
// One width serves all the elements of the call, so it has to suit the one with the most nodes:
// for elements of 4 and 8 nodes that is 8. DB_GET_ELEMS_MAX_NODES gives this maximum for the same
// ids.
int DB_GET_NODES_FOR_ELEMS(const int* n, const int* width, const int* ids, int* nodeIds) {
  return DbFGetNodesForElems(*n, *width, ids, nodeIds);
}
int DB_GET_ELEMS_MAX_NODES(const int* n, const int* ids, int* maximum) { return DbFGetElemsMaxNodes(*n, ids, maximum); }
int DB_GET_ELEMS(const int* n, const int* width, const int* ids, int* codes, int* geometryTypes, int* geometryIds,
                 int* nodeIds) {
  return DbFGetElems(*n, *width, ids, codes, geometryTypes, geometryIds, nodeIds);
}
// code is a pointer without const and the name is built with the true flag, the same in-and-out
// pairing as in DB_GET_ELEM_TOP_DEF.
int DB_GET_ELEM_FACE_DEF(int* code, char* name, int nameLen, int* faceCount, int* edgesPerFace, int* nodesPerFace,
                         int* faceCodes, int* faceEdges, int* faceNodes) {
  DbRefTextOut n(name, nameLen, true);
  return DbFGetElemFaceDef(code, n.c_str(), faceCount, edgesPerFace, nodesPerFace, faceCodes, faceEdges, faceNodes);
}
int DB_GET_ELEM_EDGE_DEF(int* code, char* name, int nameLen, int* edgeOrder, int* edgeCount, int* edges) {
  DbRefTextOut n(name, nameLen, true);
  return DbFGetElemEdgeDef(code, n.c_str(), edgeOrder, edgeCount, edges);
}
// Scalars up to degenerateCode are read here through their pointers; edges, faceCodes, faces and
// the two node tables go on as arrays. The callee's order matches this entry's, without the move
// of shape and degenerateCode that DB_GET_ELEM_TOP_DEF makes.
int DB_CREATE_ELEM_TOPOLOGY(const int* code, const char* name, int nameLen, const int* dimensionality,
                            const int* edgeOrder, const int* nodeCount, const int* corners, const int* midEdge,
                            const int* midFace, const int* midBody, const int* edgeCount, const int* faceCount,
                            const int* edgesPerFace, const int* nodesPerFace, const int* valuesPerNode1,
                            const int* valuesPerNode2, const int* shape, const int* degenerateCode, const int* edges,
                            const int* faceCodes, const int* faces, const float* nodeTable1, const float* nodeTable2) {
  DbRefText n(name, nameLen);
  return DbFCreateElemTopology(*code, n.c_str(), *dimensionality, *edgeOrder, *nodeCount, *corners, *midEdge, *midFace,
                               *midBody, *edgeCount, *faceCount, *edgesPerFace, *nodesPerFace, *valuesPerNode1,
                               *valuesPerNode2, *shape, *degenerateCode, edges, faceCodes, faces, nodeTable1,
                               nodeTable2);
}
int DB_CREATE_ELEMS(const int* n, const int* width, const int* codes, const int* geometryTypes, const int* geometryIds,
                    const int* nodeIds, const int* groupId, int* elemIds, int* existingId) {
  return DbFCreateElems(*n, *width, codes, geometryTypes, geometryIds, nodeIds, *groupId, elemIds, existingId);
}
int DB_GET_NEXT_ELEM_ID(int* id) { return DbGetNextElemId(id); }
int DB_GET_ELEM_TOP_NEDGES(const int* code, int* count) { return DbFGetElemTopNEdges(*code, count); }
int DB_GET_ELEM_TOP_NFACE_NODES(const int* code, int* count) { return DbFGetElemTopNFaceNodes(*code, count); }
int DB_GET_ELEM_TOP_NFACES(const int* code, int* count) { return DbFGetElemTopNFaces(*code, count); }
int DB_COUNT_ELEMS(int* count) { return DbFCountElems(count); }
// The capacity limits what ids must hold; DB_COUNT_ELEMS gives the number to allocate for.
int DB_GET_ELEM_IDS(const int* capacity, int* ids) { return DbFGetElemIds(*capacity, ids); }
int DB_GET_ELEM_IDS_IN_GROUP(const int* capacity, const int* groupId, int* ids) {
  return DbFGetElemIdsInGroup(*capacity, *groupId, ids);
}
// The count that goes with this list is DB_COUNT_ELEMS_IN_GROUP_ABOVE_SHAPE, with the same group
// and shape; the plain group count covers other elements too.
int DB_GET_ELEM_IDS_IN_GROUP_ABOVE_SHAPE(const int* capacity, const int* groupId, const int* shape, int* ids) {
  return DbFGetElemIdsInGroupAboveShape(*capacity, *groupId, *shape, ids);
}
int DB_GET_NODE_REF_COUNTS(const int* n, const int* nodeIds, int* counts, int* flag) {
  return DbFGetNodeRefCounts(*n, nodeIds, counts, flag);
}
int DB_GET_NODES_MAX_REF_COUNT(const int* n, const int* nodeIds, int* maximum) {
  return DbFGetNodesMaxRefCount(*n, nodeIds, maximum);
}
int DB_COUNT_ELEM_TOPOLOGIES(int* count) { return DbCountElemTopologies(count); }
int DB_GET_ALL_ELEM_TOPOLOGIES(const int* capacity, int* codes) { return DbFGetElemTopologyIds(*capacity, codes); }
int DB_GET_ELEM_TOPOLOGY_DATA(const int* n, const int* codes, int* shapes, int* nodeCounts) {
  return DbFGetElemTopologyData(*n, codes, shapes, nodeCounts);
}
int DB_COUNT_ELEMS_BY_TOPOLOGY(const int* n, const int* codes, int* counts) {
  return DbFCountElemsByTopology(*n, codes, counts);
}
int DB_DELETE_ELEM(const int* elemId) { return DbFDeleteElem(*elemId); }
// Takes one text in and gives another back, so it needs both kinds of text helper at once.
int DB_GET_ELEM_TOP_CODE_BY_NAME(const char* name, int nameLen, char* degenerateName, int degenerateLen,
                                 int* degenerateCode, int* nodeCount) {
  // Declared outside the block so that it outlives the input text.
  int status = 0;
  DbRefTextOut out(degenerateName, degenerateLen, false);
  {
    // The inner block ends the input text's life right after the call, while out lasts until the
    // function returns. Keep out declared outside: the callee writes through its pointer.
    DbRefText in(name, nameLen);
    status = DbFGetElemDegenTopByName(in.c_str(), degenerateCode, out.c_str(), nodeCount);
  }
  return status;
}
int DB_GET_ELEM_TOP_BY_NAME(const char* name, int nameLen, int* code, int* shape, int* nodeCount) {
  DbRefText n(name, nameLen);
  return DbFGetElemTopByName(n.c_str(), code, shape, nodeCount);
}
int DB_COUNT_ELEMS_IN_GROUP(const int* groupId, int* count) { return DbFCountElemsInGroup(*groupId, count); }
int DB_COUNT_ELEMS_IN_GROUP_OF_SHAPE(const int* groupId, const int* shape, int* count) {
  return DbFCountElemsInGroupOfShape(*groupId, *shape, count);
}
int DB_COUNT_ELEMS_IN_GROUP_ABOVE_SHAPE(const int* groupId, const int* shape, int* count) {
  return DbFCountElemsInGroupAboveShape(*groupId, *shape, count);
}
int DB_GET_NODE_REF_COUNT(const int* nodeId, int* count) { return DbFGetNodeRefCount(*nodeId, count); }
int DB_CLEAR_ELEMS_GEOMETRY(const int* n, const int* elemIds) { return DbFClearElemsGeometry(*n, elemIds); }
// Takes no ids, and neither does DB_DELETE_ELEMS_IN_LIST: the list is state beneath these entries,
// to be begun here before that call works through it.
int DB_BEGIN_DELETE_ELEMS() { return DbFBeginDeleteElems(); }
int DB_DELETE_ELEMS_IN_LIST() { return DbFDeleteElemsInList(); }
// The return value is data, not a status, so do not test it like the results of the neighbouring
// entries.
int DB_GET_ELEM_RECORD_WORD(const int* elemId) { return DbFGetElemRecordWord(*elemId); }

// The digits do not line up with the functions called: CHECK3 goes to UtlContinueCheck2, CHECK4 to
// UtlContinueCheck3, and CHECK2 to the quiet check. Go by the call, not by the number.
int UTL_CONTINUE_CHECK3(const int* a, const int* b) { return UtlContinueCheck2(*a, *b); }
int UTL_CONTINUE_CHECK2() { return UtlContinueCheckQuiet(); }
int UTL_CONTINUE_CHECK4() { return UtlContinueCheck3(); }
void UtlBindingNoOp() {}
// The target reads its count by reference, so the address of the local parameter n is passed. The
// array is changed in place.
int UtlNullRealsToZeroC(int n, float* values) { return UTL_NULL_REALS_TO_ZERO(&n, values); }

// Starts a walk over one group. The next-element calls take no group, so the position is kept
// beneath these entries between calls: start first, then step, and do not assume that two walks
// can be interleaved.
int DB_INIT_GROUP_ELEM_WALK(const int* groupId) { return DbFStartGroupElemWalk(*groupId); }
// No array size is passed, so nodeIds must have room for the corners of any shell element in the
// group.
int DB_NEXT_GROUP_SHELL_ELEM_NODES(int* elemId, int* nodeIds, int* cornerCount) {
  return DbFNextGroupShellElemNodes(elemId, nodeIds, cornerCount);
}
int DB_INIT_GROUP_ELEM_WALK2(const int* groupId) { return DbFInitGroupElemWalk(*groupId); }
// The stepping call that yields coordinates in place of node ids; its outputs are likewise
// unsized.
int DB_NEXT_GROUP_SHELL_ELEM_COORDS(int* elemId, float* xyz, int* cornerCount) {
  return DbFNextGroupShellElemCoords(elemId, xyz, cornerCount);
}
// The shape is fixed when the walk starts; DB_NEXT_GROUP_ELEM_OF_SHAPE has no argument to change
// it. That call reports a node count where the shell walks report corners, so xyz must be sized
// for all nodes.
int DB_INIT_GROUP_ELEM_WALK_OF_SHAPE(const int* groupId, const int* shape) {
  return DbFInitGroupElemWalkOfShape(*groupId, *shape);
}
int DB_NEXT_GROUP_ELEM_OF_SHAPE(int* elemId, float* xyz, int* nodeCount) {
  return DbFNextGroupElemOfShape(elemId, xyz, nodeCount);
}
int DB_GET_ELEM_CORNER_NODE_IDS(const int* n, const int* elemIds, int* nodeIds) {
  return DbFGetElemCornerNodeIds(*n, elemIds, nodeIds);
}
int DB_COUNT_ELEMS_IN_GROUP_BY_DIM(const int* groupId, int* count) { return DbCountElemsInGroupByDim(*groupId, count); }
int DB_GROUP_HAS_ELEMS_UP_TO_SHAPE(const int* groupId, const int* shape, int* flag) {
  return DbFGroupHasElemsUpToShape(*groupId, *shape, flag);
}
int DB_GET_PROP_REGION_OF_GEOM(const int* type, const int* id, int* regionId) {
  return dbLookupNoTransaction(*type, *id, regionId);
}
int DB_COUNT_LBCS_ON_ELEM(const int* elemId, int* count) { return DbCountLbcsOnElems(*elemId, count); }
// Second half of a pair: ask DB_COUNT_LBCS_ON_ELEM first, make ids that large and pass the count
// as expected. A change of LBCs between the two calls would make the count stale.
int DB_GET_LBCS_ON_ELEM(const int* expected, const int* elemId, int* ids) {
  return DbGetLbcsOnElems(*expected, *elemId, ids);
}
// Packed output has no fixed stride: with counts 2 and 3, the second element's nodes start at
// index 2 and five entries are used. Add up the counts to find an element's part.
int DB_GET_ELEM_EDGE_NODES(const int* n, const int* elemIds, const int* edges, int* counts, int* nodeIds,
                           float* natural, int* localNumbers) {
  return DbFGetAllElemEdgeNodes(*n, elemIds, edges, counts, nodeIds, natural, localNumbers);
}
int DB_GET_ELEM_FACE_NODES(const int* n, const int* elemIds, const int* faces, int* counts, int* nodeIds,
                           float* natural, int* localNumbers) {
  return DbFGetAllFaceNodes(*n, elemIds, faces, counts, nodeIds, natural, localNumbers);
}
// No length comes with the two node arrays, so their size has to follow from the element itself.
int DB_COPY_ELEM_RESULTS(const int* elemId, const int* oldNodeIds, const int* newNodeIds) {
  return DbFUpdateElemResultPositions(*elemId, oldNodeIds, newNodeIds);
}

namespace {

// fem_get_korvin25_etop(shape, node count, code out): shape and node count
// are integers or reals cut to integers; the code is an integer variable.
void femGetKorvin25EtopBlt(int argc, SmValue* argv, SmValue* result) {
  // Each failed check returns before the lookup, leaving both result and the code variable unset
  // by this function.
  if (!SmBltCount(argc, 3)) return;
  std::int32_t shape = 0, nodeCount = 0;
  if (!SmBltIntArg(argv, 0, &shape) || !SmBltIntArg(argv, 1, &nodeCount)) return;
  // Points at the script's own variable, so the lookup writes the code there with no copy back;
  // null means there is no such variable to write.
  std::int32_t* code = SmBltIntVariable(argv, 2);
  if (!code) return;
  // The script's return value is the lookup status; the topology code itself travels through the
  // third argument.
  SmBltResultInt(result, FEM_GET_KORVIN25_ETOP(&shape, &nodeCount, code));
}

}  // namespace

// This built-in is in no row table, so it exists for scripts only after this call.
void FemGetKorvin25EtopRegister() { SmBltRegister("fem_get_korvin25_etop", femGetKorvin25EtopBlt); }
