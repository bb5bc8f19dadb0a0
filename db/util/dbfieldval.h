// Value tables of discrete FEM fields in the in-memory database: element
// value rows (relation field_res_elem) and node value rows (field_res_node).
//
// Data type 0 scalar (1 component), 1 vector (3), 2 tensor (6); a row holds n
// values of that many single-precision components, value after value.
// Byte-sized attributes (face, edge, node position, method) are passed as
// int32 arrays of which the low byte is used.
#pragma once

#include <cstdint>

constexpr int DB_STS_FV_NO_NODE = 13000020;
constexpr int DB_STS_FV_NO_ELEMENT = 13000021;
constexpr int DB_STS_FV_TOO_MANY_ROWS = 13000093;
constexpr int DB_STS_FV_BAD_TYPE = 13000174;
constexpr int DB_STS_FV_BAD_METHOD = 13000242;

// Element value row header; the values follow at byte 20.
struct FieldElemRow {
  int32_t fieldId;
  int32_t sequence;
  int32_t elemId;
  uint8_t face;
  uint8_t edge;
  uint8_t nodePosition;
  uint8_t method;  // 0, 1: on the element, face or edge; 2: at the node nodeId
  int32_t nodeId;
};
static_assert(sizeof(FieldElemRow) == 20, "element value row header");
// Node value row header; the values follow at byte 8.
struct FieldNodeRow {
  int32_t fieldId;
  int32_t nodeId;
};

// Components per value of a data type, 0 for an unknown type.
int mDbFieldValueCount(int type);

// ---- insert --------------------------------------------------------------------
int mDbInsertFieldElemRow(int type, int n, const FieldElemRow* row, const float* values);
int mDbInsertFieldNodeRow(int type, int n, const FieldNodeRow* row, const float* values);
// One row per element; each takes ++*sequenceCounter. Without node ids every
// row takes methods[0] and node id 0. Row failures are not returned.
int mDbPutElemResults(int32_t fieldId, int type, int rowCount, int n, int withNodeIds, const int32_t* methods,
                      int32_t* sequenceCounter, const int32_t* elemIds, const int32_t* faces, const int32_t* edges,
                      const int32_t* nodePositions, const int32_t* nodeIds, const float* values);
int mDbPutNodeResults(int32_t fieldId, int type, int count, int n, const int32_t* nodeIds, const float* values);

// ---- read ------------------------------------------------------------------------
// *count: capacity in, rows read out. Values first..last (0-based value
// numbers) of each row; methods and node ids only with withNodeIds.
int mDbGetResults(int32_t fieldId, int type, int* count, int first, int last, int withNodeIds, int32_t* methods,
                  int32_t* elemIds, int32_t* faces, int32_t* edges, int32_t* nodePositions, int32_t* nodeIds,
                  float* values);
// Rows of one (field, element) pair, one value each; 13000093 when there are
// more than the capacity, 13000213 when none.
int mDbGetElemResults(int32_t fieldId, int type, int* count, int32_t elemId, int32_t* methods, int32_t* faces,
                      int32_t* edges, int32_t* nodePositions, int32_t* nodeIds, float* values);
int mDbGetResultsByKey(int32_t fieldId, int type, int* count, int first, int last, int32_t* nodeIds, float* values);
int mDbGetResultsByKeys(int32_t fieldId, int32_t nodeId, int type, int* count, float* values);

// ---- count and test -----------------------------------------------------------------
int mDbCountFieldNodeRows(int32_t fieldId, int* count);
int mDbCountFieldElemRows(int32_t fieldId, int* count);
int DbCountFieldValueRows(int32_t fieldId, int* count);
int mDbCountResultRows(int32_t fieldId, int* count);
// 1 when a method-2 row of the field (any field for 0) names the node.
int mDbCountElemNodeResultRows(int32_t fieldId, int32_t nodeId);
int mDbCountFieldNodeRowsOfNode(int32_t fieldId, int32_t nodeId, int* count);
int mDbCountFieldElemRowsOfElem(int32_t fieldId, int32_t elemId, int* count);

// ---- walks (one cursor per relation) --------------------------------------------------
const FieldElemRow* mDbFirstFieldElemRow(int32_t fieldId);
const FieldElemRow* mDbNextFieldElemRow();
const FieldNodeRow* mDbFirstFieldNodeRow(int32_t fieldId);
const FieldNodeRow* mDbNextFieldNodeRow();

// ---- change ---------------------------------------------------------------------------
int mDbRenumberFieldElem(int32_t oldElemId, int32_t newElemId);
int mDbRenumberFieldElemNode(int32_t oldNodeId, int32_t newNodeId);
// Carries the face, edge and node position of every row of the element from
// its old node list to its new one (rows with all three 0 are left alone).
int mDbRemapFieldElemRows(int32_t elemId, const int32_t* oldNodeIds, const int32_t* newNodeIds);
int mDbRenumberFieldNode(int32_t oldNodeId, int32_t newNodeId);
// *rowsInserted is raised by the rows that had to be inserted.
int mDbReplaceElemResults(int32_t fieldId, int type, int rowCount, int keepExisting, const int32_t* methods,
                          int32_t* sequenceCounter, const int32_t* elemIds, const int32_t* faces, const int32_t* edges,
                          const int32_t* nodePositions, const int32_t* nodeIds, const float* values, int* rowsInserted);
int mDbUpdateNodeResults(int32_t fieldId, int type, int count, int keepExisting, const int32_t* nodeIds,
                         const float* values, int* rowsInserted);

// ---- delete ------------------------------------------------------------------------------
int mDbDeleteFieldElemRows(int32_t fieldId);
int mDbDeleteFieldNodeRows(int32_t fieldId);
int mDbDeleteElemFieldRows(int32_t elemId);
int mDbDeleteFieldElemRowsOfElem(int32_t fieldId, int32_t elemId);
int mDbDeleteNodeFieldRows(int32_t nodeId);
int mDbDeleteElemNodeFieldRows(int32_t nodeId);

// ---- dumps (standard output) ---------------------------------------------------------------
int mDbDumpResults(int32_t fieldId);
int mDbDumpElemNodeResults(int32_t fieldId);

// ---- single-value forms ------------------------------------------------------------------
// Row images with the values at byte 20 (element) and byte 8 (node).
int mDbInsertFieldElemRow1(int type, const void* rowImage);
int mDbInsertFieldNodeRow1(int type, const void* rowImage);
int mDbPutElemResults1(int32_t fieldId, int type, int rowCount, int withNodeIds, const int32_t* methods,
                       int32_t* sequenceCounter, const int32_t* elemIds, const int32_t* faces, const int32_t* edges,
                       const int32_t* nodePositions, const int32_t* nodeIds, const float* values);
int mDbPutNodeResults1(int32_t fieldId, int type, int count, const int32_t* nodeIds, const float* values);
int mDbGetResults1(int32_t fieldId, int type, int* count, int withNodeIds, int32_t* methods, int32_t* elemIds,
                   int32_t* faces, int32_t* edges, int32_t* nodePositions, int32_t* nodeIds, float* values);
int mDbGetResultsByKey1(int32_t fieldId, int type, int* count, int32_t* nodeIds, float* values);
