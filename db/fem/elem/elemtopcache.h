// Element topologies: a process-wide cache of ElementTopology rows, the
// accessors of topology data, topology creation and the conversion of
// (shape, node count) pairs into topology codes.
#pragma once

#include <cstdint>

// Status codes of the topology accessors.
constexpr int DB_STS_ETOP_LOAD_FAILED = 13000002;
constexpr int DB_STS_ETOP_NAME_NOT_FOUND = 13000050;
constexpr int DB_STS_ETOP_NOT_FOUND = 13000041;
constexpr int DB_STS_ETOP_DEF_NAME_NOT_FOUND = 13000113;
constexpr int DB_STS_ETOP_DEF_CODE_NOT_FOUND = 13000131;

constexpr int DB_ETOP_CACHE_SIZE = 40;
constexpr int DB_ETOP_MAX_EDGE_VALUES = 48;
constexpr int DB_ETOP_MAX_FACE_VALUES = 126;
constexpr int DB_ETOP_MAX_NODE_VALUES = 448;

// One cached topology row.
struct DbElemTopRecord {
  int32_t code;
  char name[32];
  int32_t shape;
  int32_t corners;
  int32_t midEdgeNodes;
  int32_t midFaceNodes;
  int32_t midBodyNodes;
  int32_t dimensionality;
  int32_t degenerateCode;
  int32_t nodesPerEdge;
  int32_t nodeCount;
  int32_t edgeCount;
  int32_t faceCount;
  int32_t edgesPerFace;
  int32_t nodesPerFace;
  int32_t valuesPerNode1;  // first node table
  int32_t valuesPerNode2;  // second node table (= dimensionality)
  int32_t edgeValues;      // stored lengths of the three tables
  int32_t faceValues;
  int32_t nodeValues;
  int32_t edges[DB_ETOP_MAX_EDGE_VALUES];
  int32_t faces[DB_ETOP_MAX_FACE_VALUES];
  float nodes[DB_ETOP_MAX_NODE_VALUES];
};

// Finds a topology by code (code != 0) or exact name (code 0), loading its row
// on a miss; the lookup's SQL code becomes DbLastSqlCode. Code 0 without a
// name empties the cache. Null when not found or not loaded.
const DbElemTopRecord* DbElemTopCacheLoad(int code, const char* name);
// Empties the topology cache and every one-entry cache of the accessors (element creation's
// among them).
void DbElemTopCacheReset();

// Accessors. A clear request (null code pointer, null name, or code 0 where
// only a code is taken) forgets the accessor's last record and returns 0.
// Edge order is nodes per edge - 1. Not-found codes: see the constants.
int DbFGetElemEdgeDef(int* code, char* name, int* edgeOrder, int* edgeCount, int* edgeTable);
int DbFGetElemEdgeCount(int code, int* edgeCount);
int DbFGetElemTopNodeCoords(int code, int* dimensionality, int* edgeOrder, int* nodeCount, float* values);
int DbFGetElemFaceDef(int* code, char* name, int* faceCount, int* edgesPerFace, int* nodesPerFace, int* faceLeading,
                      int* faceEdgeTable, int* faceNodeTable);
int DbFGetElemFaceCount(int code, int* faceCount);
int DbFGetElemFaceNodeCount(int code, int* nodesPerFace);
int DbFGetElemTopDef(int* code, char* name, int* dimensionality, int* edgeOrder, int* nodeCount, int* shape,
                     int* degenerateCode, int* corners, int* midEdgeNodes, int* midFaceNodes, int* midBodyNodes,
                     int* edgeCount, int* faceCount, int* edgesPerFace, int* nodesPerFace, int* valuesPerNode1,
                     int* valuesPerNode2, int* edgeTable, int* faceLeading, int* faceTable, float* nodeTable1,
                     float* nodeTable2);
int DbFGetElemTopCodeFromName(const char* name, int* code);
int DbFGetElemTopName(int code, char* name);
int DbFGetElemTopShape(int code, int* shape);
int DbFGetElemDimens(int code, int* dimensionality);
int DbFGetElemTopNCorner(int code, int* corners);
int DbFGetElemTopNMidEdge(int code, int* midEdgeNodes);
int DbFGetElemTopNMidFace(int code, int* midFaceNodes);
int DbFGetElemTopNMidBody(int code, int* midBodyNodes);
int DbFGetElemTopNNodes(int code, int* nodeCount);
int DbFGetElemTopByName(const char* name, int* code, int* shape, int* nodeCount);
int DbFGetElemDegenTopByName(const char* name, int* degenerateCode, char* degenerateName, int* nodeCount);
// Shape and node count per code (0 and 0 for unknown codes); returns 0.
int DbFGetElemTopologyData(int n, const int* codes, int* shapes, int* nodeCounts);

// Number of ElementTopology rows; returns 0.
int DbCountElemTopologies(int* count);
// Up to n topology codes in table order; returns 0.
int DbFGetElemTopologyIds(int n, int* codes);
// Inserts one topology row: 0, 13000004 for an existing code or name, or
// 13000007 after a database failure.
int DbFCreateElemTopology(int code, const char* name, int dimensionality, int edgeOrder, int nodeCount, int corners,
                          int midEdgeNodes, int midFaceNodes, int midBodyNodes, int edgeCount, int faceCount,
                          int edgesPerFace, int nodesPerFace, int valuesPerNode1, int valuesPerNode2, int shape,
                          int degenerateCode, const int* edgeTable, const int* faceLeading, const int* faceTable,
                          const float* nodeTable1, const float* nodeTable2);

// (shape, node count) to topology code: 0 and the code when the pair is
// known, 1 (code untouched) otherwise.
int FemGetKorvin25Etop(int shape, int nodeCount, int* code);
