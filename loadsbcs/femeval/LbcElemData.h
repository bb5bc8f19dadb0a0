// Element data and evaluation locations of the by-reference load routines:
// element topology counts, nodes with coordinates and natural coordinates,
// corner nodes of elements, the centre of an element, face or edge in
// natural coordinates, the normals at evaluation locations, and the decoding
// of target-type names. Every argument by address, arrays by their first
// element; routines with a status answer 0, or -1 after a reported failure.
#pragma once

// Target kinds of the target-type decoding.
constexpr int LBC_KIND_POINT = 4;
constexpr int LBC_KIND_CURVE = 8;
constexpr int LBC_KIND_SURFACE = 16;
constexpr int LBC_KIND_SOLID = 32;
constexpr int LBC_KIND_NODE = 512;
constexpr int LBC_KIND_ELEMENT = 1024;
// Element sub-entity codes.
constexpr int LBC_SUB_ELEMENT = 0;
constexpr int LBC_SUB_FACE = 17;
constexpr int LBC_SUB_EDGE = 18;
constexpr int LBC_SUB_EDGE_2D = 1018;
constexpr int LBC_SUB_SURFACE_EDGE = 5;
constexpr int LBC_SUB_SOLID_FACE = 7;
// Most nodes of an element; natural coordinates of an element (3 per node).
constexpr int LBC_ELEM_MAX_NODES = 64;
constexpr int LBC_ELEM_NATURAL_WORDS = 3 * LBC_ELEM_MAX_NODES;
// Status of a three-corner face whose corners name no face.
constexpr int LBC_STS_BAD_FACE_CORNERS = 30001431;
// Unknown target-type name.
constexpr int LBC_STS_BAD_TARGET_NAME = 26002120;

// Node count, node ids, coordinates (3 per node), natural-coordinate count
// and natural coordinates (192 words, 3 per node padded with -1.0) of an
// element. The topology's counts and natural coordinates are kept for the
// next call with the same topology.
int LBC_GET_ELEM_DATA(const int* elemId, const int* topologyId, int* nodeCount, int* nodeIds, float* coords,
                      int* naturalCount, float* natural);
// Largest node count of n topologies (0 for n = 0); the list form first drops
// adjacent repeats of a copy of the list.
int LBC_ETOP_MAX_NODES(const int* n, const int* topologyIds, int* maxNodes);
int LBC_ETOP_LIST_MAX_NODES(const int* n, const int* topologyIds, int* maxNodes);
// Node ids of n elements, concatenated, with their positions 1..count.
int LBC_GET_ELEM_NODES(const int* n, const int* elemIds, int* nodeCounts, int* nodeIds, int* positions);
// Keeps the nodes whose position is not above the topology's corner count.
int LBC_ELEM_CORNER_NODES(const int* n, const int* topologyIds, const int* nodeCounts, const int* nodeIds,
                          const int* positions, int* keptCounts, int* keptIds, int* keptPositions);
// Corner nodes of n elements, or of one face (code 17) or edge (18, 1018) of
// each: corner count per element, corner node ids and positions, packed.
int LBC_GET_ELEM_CRN_NODE_INFO(const int* n, const int* subCode, const int* elemIds, const int* faceEdge,
                               const int* topologyIds, int* cornerCounts, int* cornerIds, int* cornerPositions);
// Evaluation locations on an element, face or edge in natural coordinates:
// mode 2 gives one location at the centre from the m given corner nodes;
// other modes give the nodes of the face, edge or element. Faces and edges
// also give the face sign and indexes (edges the sign and index). Locations
// whose node id is 0 are dropped.
int LBC_GET_ELEM_EVAL_LOC(const int* mode, const int* elemId, const int* subCode, const int* faceEdge,
                          const int* topologyId, const int* nodeCount, const int* nodeIds, const float* nodeNatural,
                          const int* m, const int* naturalCount, const float* given, const int* givenPositions,
                          const int* givenSecond, int* locationCount, float* locationNatural, int* locationPositions,
                          int* locationNodeIds, float* sign, int* index, int* index2);
// Natural coordinates (3 each) of the nodes at the given 1-based positions.
void LBC_GATHER_NODE_UVW(const int* unused1, const int* unused2, const float* natural, const int* count,
                         const int* positions, float* out);
// Centre of an element in natural coordinates from its m corner nodes.
int LBC_ELEM_CTR_UVW(const int* topologyId, const int* m, const float* given, float* centre);
// Centre, sign and the two indexes of a three- or four-corner face; indexes 0
// name the face of a tetrahedron across all three volume coordinates.
int LBC_FACE_CENTRE_UVW(const int* corners, const float* natural, float* centre, float* sign, int* index, int* index2);
// Sign and index of an edge from its two end nodes (2 x 3 reals).
int LBC_EDGE_DIRECTION(const float* ends, float* sign, int* index);
// Mean of n points of d components.
void LBC_POINTS_MEAN(const float* points, const int* d, const int* n, float* mean);
// One vector per location from the 9 mapping derivatives of each location
// (columns along u, v and w); the oriented form turns a face normal to the
// side of the reference direction.
int LBC_EVAL_LOC_NORMALS(const int* unused1, const int* subCode, const int* unused2, const int* unused3,
                         const int* naturalCount, const int* unused4, const int* locationCount, const int* unused5,
                         const float* derivatives, const float* faceSign, const int* index, const int* index2,
                         float* vectors);
int LBC_EVAL_LOC_NORMALS_ORIENTED(const int* unused1, const int* subCode, const int* unused2, const int* unused3,
                                  const int* naturalCount, const int* unused4, const int* locationCount,
                                  const int* unused5, const float* derivatives, const float* faceSign,
                                  const float* reference, const int* index, const int* index2, float* vectors);
// Mean coordinates of the element's used nodes and of the face's used nodes.
void LBC_NODE_CENTROIDS(const int* nodeCount, const float* coords, const int* faceNodeCount, const int* facePositions,
                        const int* useFlags, float* elemCentroid, float* faceCentroid);
// Decodes a target-type name (trailing blanks ignored): target count, kinds
// (4), sub-entity counts (4), sub-entity codes (4 x 4, column j for target
// j), element dimension and FEM flag. -1 after message 26002120 for an
// unknown name.
int LBC_TARGET_TYPE_CODE(const char* name, const int* nameLength, int* targetCount, int* kinds, int* subCounts,
                         int* subCodes, int* elemDimension, int* femFlag);
void LBC_ELEM_DIM_FOR_TARGET(const int* kind, const int* subCode, int* entityType);
void LBC_BASE_ENTITY_TYPES(const int* n, const int* entityTypes, int* baseTypes, int* flag);
void LBC_FACE_EDGE_TYPE_CODES(const int* n, const int* entityTypes, int* subCodes);
// -1 where the real holds the null value, else 0.
int LBC_NULL_COMPONENT_FLAGS(const float* reals, int* flags);
// Gives the nodes the analysis frame; shows message 26002223 when a node
// changed (the once form only while *messageFlag is set, then clears it).
int LBC_UPDATE_NODE_ACID(const int* n, const int* nodeIds, const int* frameId, const char* lbcName, int nameLength);
int LBC_UPDATE_NODE_ACID_ONCE(const int* n, const int* nodeIds, const int* frameId, const char* lbcName,
                              int* messageFlag, int nameLength);

// Plain-value shims.
int lbc_target_type_code(const char* name, int nameLength, int* targetCount, int* kinds, int* subCounts, int* subCodes,
                         int* elemDimension, int* femFlag);
void lbc_elem_dim_for_target(int kind, int subCode, int* entityType);
