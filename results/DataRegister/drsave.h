// Saving result values into the model database's bulk results: one value
// (scalar), three (vector) or six (tensor) per node or element position.
// Layers and element positions are the ids of the layer-position and
// element-position tables; cids and cid types name the coordinate system of
// each vector or tensor. Each save stops at the first item that fails and
// returns its status: 13000020 for a node, 13000021 for an element (or
// connector) that does not exist; 0 when all items are saved.
#pragma once

constexpr int DR_STS_NO_NODE = 13000020;
constexpr int DR_STS_NO_ELEMENT = 13000021;

// n items of one result type: layers[n], node ids[n], values.
int DrSaveNodalScalarResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* nodeIds,
                             const float* values);
int DrSaveNodalVectorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* nodeIds,
                             const int* cids, const int* cidTypes, const float* values);
int DrSaveNodalTensorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* nodeIds,
                             const int* cids, const int* cidTypes, const float* values);
// n values of one node, one per result type.
int DrSaveNodalScalarsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int nodeId,
                             const float* values);
int DrSaveNodalVectorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int nodeId, const int* cids,
                             const int* cidTypes, const float* values);
int DrSaveNodalTensorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int nodeId, const int* cids,
                             const int* cidTypes, const float* values);
// n items of one result type: layers[n], element positions[n], element ids.
int DrSaveElemScalarResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* positions,
                            const int* elementIds, const float* values);
int DrSaveElemVectorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* positions,
                            const int* elementIds, const int* cids, const int* cidTypes, const float* values);
int DrSaveElemTensorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* positions,
                            const int* elementIds, const int* cids, const int* cidTypes, const float* values);
// n values of one element position, one per result type.
int DrSaveElemScalarsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int position, int elementId,
                            const float* values);
int DrSaveElemVectorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int position, int elementId,
                            const int* cids, const int* cidTypes, const float* values);
int DrSaveElemTensorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int position, int elementId,
                            const int* cids, const int* cidTypes, const float* values);
