// Responses: named rows with a solution type, response type, region, reference
// code, element type, two reals and a list of entity ids. These functions
// answer the engine's result value (0 ok, 1 not found) unless stated
// otherwise, and report nothing.
#pragma once

#include "platform/kdb/kdb.h"

struct SmValue;

constexpr int DB_STS_RESPONSE_REFERENCED = 13000005;

// Id = largest id + 1 (1 for the first); the insert's result.
int DbCreateResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                     double attributeA, double attributeB);
int DbFCreateResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                      double attributeA, double attributeB);
int DbLookupResponse(const char* name, KdbRef<Response>& response);
int DbLookupResponseBase(const char* name, KdbRef<ResponseBase>& response);
int DbSetResponseAttributes(KdbRef<Response>& response, int responseType, int regionId, int refCode, int elementType,
                            double attributeA, double attributeB);
int DbFGetResponse(const KdbRef<Response>& response, int* solutionType, int* id, int* responseType, int* regionId,
                   int* refCode, int* elementType, double* attributeA, double* attributeB);
int DbFGetResponseByName(const char* name, int* solutionType, int* id, int* responseType, int* regionId, int* refCode,
                         int* elementType, double* attributeA, double* attributeB);
// Another solution type re-keys the row.
int DbModifyResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                     double attributeA, double attributeB);
int DbFModifyResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                      double attributeA, double attributeB);
// 13000005 (nothing deleted) while other rows refer to the response.
int DbDeleteResponse(const char* name);
int DbFDeleteResponse(const char* name);
int DbCountResponses(int* count);
int DbFCountResponses(int* count);
int DbCountResponseEntities(const char* name, int* count);
int DbGetResponseEntities(const char* name, int* ids);
int DbAddResponseEntities(const char* name, int count, const int* ids);
int DbFAddResponseEntities(const char* name, int count, const int* ids);
int DbClearResponseEntities(const char* name);
int DbFClearResponseEntities(const char* name);
int DbSetResponseEntities(const char* name, int count, const int* ids);
int DbFSetResponseEntities(const char* name, int count, const int* ids);

// Names of responses (all of them, or those of one solution type) as a
// script string array 1..n of DB_RESPONSE_NAME_LENGTH-character texts. No
// responses: 0 with the value untouched. A failing walk's result; 13000211
// when the array cannot be made, 13000007 when an element has no storage.
constexpr int DB_RESPONSE_NAME_LENGTH = 32;
int DbGetAllResponseNames(SmValue* names);
int DbGetResponseNamesOfSolution(int solutionType, SmValue* names);
