// Field bindings: the script built-ins registered by DbFldBltRegister and the
// by-reference entries of the field functions. Each forwards to one field
// function of the database layer and returns its status unchanged.
#pragma once

// DB_GET_MAX_FIELD, DB_GET_MIN_FIELD, DB_GET_FIELD_DFEM_V2,
// DB_GET_FIELD_DFEM_BY_ENTITY and DB_COUNT_FIELD_DFEM_BY_ENTITY are the
// field evaluation's own entries.
#include "fields/eval/fldentries.h"

// Registers the 49 field built-ins by script name.
void DbFldBltRegister();

int DB_COUNT_GENERAL_FIELD(const int* fieldId, int* count);
// The termIds and lengths arrays carry no capacity, so the caller sizes both from
// DB_COUNT_GENERAL_FIELD first. A term id and a length are in turn inputs of DB_GET_GENERAL_FIELD,
// which fetches the text of one term.
int DB_GET_GENERAL_FIELD_LENGTH(const int* fieldId, int* count, int* termIds, int* lengths);
int DB_GET_GENERAL_FIELD(const int* fieldId, const int* termId, const int* length, int* termFieldId,
                         int* termFunctionType, char* text, int textLen);
// The id is an output here, while DB_PUT_FIELD_RES takes it as an input along with the same row
// arrays. The rows argument is the only size passed, so it has to describe every array from
// entityIds to values.
int DB_CREATE_FIELD_LBC(int* id, const char* name, int nameLen, const int* fieldObject, const int* fieldType,
                        const int* entityType, const int* rows, const int* entityIds, const int* faces,
                        const int* edges, const int* nodePositions, const float* values);
int DB_DELETE_FIELD_RES(const int* id);
int DB_COUNT_FIELD_RES(const int* id, int* count);
int DB_PUT_FIELD_RES(const int* id, const int* fieldType, const int* entityType, const int* rows, const int* entityIds,
                     const int* faces, const int* edges, const int* nodePositions, const float* values);
// No capacity is passed and count is an output, so the caller's arrays must be large enough before
// the call.
int DB_GET_FIELD_DFEM(const int* id, int* count, int* methods, int* entityIds, int* faces, int* edges,
                      int* nodePositions, int* nodeIds, float* values);
int DB_GET_FIELD_LBC(const int* id, int* count, int* entityIds, int* faces, int* edges, int* nodePositions,
                     float* values);
int DB_GET_FIELD_LBC_TYPE(const int* id, int* fieldType, int* fieldObject);
int DB_GET_FIELD_NAME(const int* id, char* name, int nameLen, int* fieldObject);
// The old name comes first. Both texts have the same types, so a swapped pair still compiles.
int DB_MODIFY_FIELD_NAME(const char* oldName, int oldLen, const char* newName, int newLen);
int DB_GET_FIELD_ID(const char* name, int nameLen, int* id);
int DB_GET_FIELD_TABLE(const int* id, const int* nvar, const int* nx, const int* ny, const int* nz, float* xvals,
                       float* yvals, float* zvals, float* vals);
// Differs from DB_GET_FIELD_TABLE by taking first and last in place of nvar and by returning
// dynvals ahead of the axis arrays, so a call cannot be moved from one to the other by changing
// the name alone.
int DB_GET_FIELD_TABLE_V2(const int* id, const int* first, const int* last, const int* nx, const int* ny, const int* nz,
                          float* dynvals, float* xvals, float* yvals, float* zvals, float* vals);
int DB_GET_FIELD_TABLE_DYN_DATA(const int* id, const int* n, float* dynvals);
int DB_GET_FIELD_OBJMTH(const int* id, int* fieldObject, int* fieldDefnType);
int DB_GET_FIELD(const int* id, char* name, int nameLen, int* fieldObject, int* fieldType, int* entityType,
                 int* entityId, int* extrapolation, int* cidType, int* cid, int* fieldDefnType, int* nvar, int* ivar1,
                 int* ivar2, int* ivar3, int* k1, int* k2, int* k3, int* linearDefn, int* nx, int* ny, int* nz);
// Has two outputs more than DB_GET_FIELD: dynVariable after fieldDefnType and ndyn after
// linearDefn. Both are int pointers among other int pointers, so a misplaced argument compiles and
// fills the wrong variables.
int DB_GET_FIELD_V2(const int* id, char* name, int nameLen, int* fieldObject, int* fieldType, int* entityType,
                    int* entityId, int* extrapolation, int* cidType, int* cid, int* fieldDefnType, int* dynVariable,
                    int* nvar, int* ivar1, int* ivar2, int* ivar3, int* k1, int* k2, int* k3, int* linearDefn,
                    int* ndyn, int* nx, int* ny, int* nz);
int DB_GET_FIELD_ATTRS(const int* id, char* name, int nameLen, int* fieldObject, int* nvar, int* ivar1, int* ivar2,
                       int* ivar3);
int DB_GET_FIELD_DFEM_BY_TIME(const int* id, int* count, const int* first, const int* last, int* methods,
                              int* entityIds, int* faces, int* edges, int* nodePositions, int* nodeIds, float* values);
