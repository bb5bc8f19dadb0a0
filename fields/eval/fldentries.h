// By-reference entries of the field database functions and the
// single-precision wrappers of elementary functions.
#pragma once

// Every argument by address; the result is the callee's status.
int DB_GET_MAX_FIELD(int* id);
int DB_GET_MIN_FIELD(int* id);
// *count: capacity in, entries out; values per entry (last - first + 1) x c,
// step-major within an entry.
int DB_GET_FIELD_DFEM_V2(const int* fieldId, int* count, const int* first, const int* last, int* methods,
                         int* entityIds, int* faces, int* edges, int* nodePositions, int* nodeIds, float* values);
// The same entries with the values step by step: all entries of a step, then
// those of the next.
int DB_GET_FIELD_DFEM_V2_REORDERED(const int* fieldId, int* count, const int* first, const int* last, int* methods,
                                   int* entityIds, int* faces, int* edges, int* nodePositions, int* nodeIds,
                                   float* values);
// Entries of one entity.
int DB_GET_FIELD_DFEM_BY_ENTITY(const int* fieldId, int* count, const int* entityId, int* faces, int* edges,
                                int* nodePositions, int* methods, int* nodeIds, float* values);
int DB_COUNT_FIELD_DFEM_BY_ENTITY(const int* fieldId, const int* entityId, int* count);

// Computed in double precision, rounded to single; no guards: domain and
// range errors are the library's.
float MathAtan2F(float y, float x);
float MathCoshF(float x);
float MathExpF(float x);
float MathLogF(float x);
float MathLog10F(float x);
float MathPowF(float base, float exponent);
float MathSinhF(float x);
float MathTanF(float x);
float MathTanhF(float x);
