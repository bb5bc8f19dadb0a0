// Entry points over the results tables: the values of several result types
// for one node or element, sorted reads of one result class, and look-ups of
// names and ids in the by-reference convention (every argument by address,
// strings as blank-padded fields with their lengths beside them).
#pragma once

#include "db/results/resaccess/resdatabulk.h"

constexpr int DB_STS_RESULTS_NO_NODE = 13000020;
constexpr int DB_STS_RESULTS_NO_ELEMENT = 13000021;

// Per-entity writes: value group i goes to result type i through the
// buffered writers. 13000021 for an element that is neither in the element
// table nor a connector, 13000020 for a node not in the node table; else the
// first failing writer's status. count <= 0 writes nothing.
int DbPutResTypesElemScalar(int count, const int* resultTypeIds, int resultCaseId, int positionId, int layerId,
                            int elementId, const float* values);
int DbPutResTypesElemVector(int count, const int* resultTypeIds, int resultCaseId, int positionId, int layerId,
                            int elementId, const int* cidTypes, const int* cids, const float* vectors);
int DbPutResTypesElemTensor(int count, const int* resultTypeIds, int resultCaseId, int positionId, int layerId,
                            int elementId, const int* cidTypes, const int* cids, const float* tensors);
int DbPutResTypesNodalScalar(int count, const int* resultTypeIds, int resultCaseId, int layerId, int nodeId,
                             const float* values);
int DbPutResTypesNodalVector(int count, const int* resultTypeIds, int resultCaseId, int layerId, int nodeId,
                             const int* cidTypes, const int* cids, const float* vectors);
int DbPutResTypesNodalTensor(int count, const int* resultTypeIds, int resultCaseId, int layerId, int nodeId,
                             const int* cidTypes, const int* cids, const float* tensors);

// Sorted reads of one class: the entries of the layer (those of the filter's
// ascending ids, or all) ordered by entity id, then element position. The
// bulk read's status when it fails or finds more than the capacity (nothing
// sorted), else the sort's.
int ResListGetValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity, int* count,
                     int* ids, int* cids, int* cidTypes, float* values);
int ResListGetAllValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids, int* cids,
                        int* cidTypes, float* values);
int ResListGetNodalVectorValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                                int* count, int* ids, int* cids, int* cidTypes, float* values);
int ResListGetAllNodalVectorValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                   int* cids, int* cidTypes, float* values);
int ResListGetNodalScalarValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                                int* count, int* ids, float* values);
int ResListGetAllNodalScalarValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                   float* values);
int ResListGetElemTensorValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                               int* count, int* ids, int* positionIds, int* cids, int* cidTypes, float* values);
int ResListGetAllElemTensorValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                  int* positionIds, int* cids, int* cidTypes, float* values);
int ResListGetElemVectorValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                               int* count, int* ids, int* positionIds, int* cids, int* cidTypes, float* values);
int ResListGetAllElemVectorValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                  int* positionIds, int* cids, int* cidTypes, float* values);
int ResListGetElemScalarValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                               int* count, int* ids, int* positionIds, float* values);
int ResListGetAllElemScalarValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                  int* positionIds, float* values);

// By-reference look-ups: results into blank-padded fields of the given
// length, names from blank-padded fields (trailing blanks dropped).
int DBGETSUBCASETITLE(const int* loadCaseId, const int* resultCaseId, char* title, const int* titleLength);
int DBGETLOADCASETITLE(const int* loadCaseId, char* title, const int* titleLength);
int DBGETPRIRESLABEL(const int* primaryId, char* label, const int* labelLength);
int DBGETSECRESLABEL(const int* primaryId, const int* secondaryId, char* label, const int* labelLength);
int DBGETLOADCASEID(const char* name, const int* nameLength, int* loadCaseId);
int DBGETSUBCASEID(const int* loadCaseId, const char* title, const int* titleLength, int* resultCaseId);
int DBGETPRIRESID(const char* label, const int* labelLength, int* primaryId);
int DBGETSECRESID(const int* primaryId, const char* label, const int* labelLength, int* secondaryId);
