// Script-facing LBC queries: the LBCs of named types and the values of one
// load variable over an LBC's FE entities, as C arrays and as script arrays.
// Memory comes from the tracked allocator under application 25; failures are
// reported through WarnUser with the reporting function's name.
#pragma once

struct SmValue;

// GetLbcIdForType with the ids stored into the script integer array `ids`
// (lower bound 1). 0 or the failing status.
int GetLbcIdForTypeKVS(int nameCount, const char* const* names, int* idCount, SmValue* ids);

// The value of variable `varLabel` (component 1 to 3 of a vector) of LBC
// `lbcName` on every FE entity of the application regions whose digit occurs
// in regionFilter ("12": regions 1 and 2), scaled by the LBC's scale factor
// and, for a dynamic LBC, by its field evaluated at (indep1, indep2). The
// five arrays (freed first when set) hold *count entries and belong to the
// caller (MemFree, application 25). An empty name, label or filter, or an
// unknown label, gives 0 with nothing found. 0; -1 for a rejected argument,
// an overflow or more than one dynamic field; 2001082 when memory runs out;
// else the failing callee's status, with the arrays freed and *count 0.
int GetLbcVarValue(const void* reserved, const char* lbcName, const char* varLabel, int component, const double* indep1,
                   const double* indep2, const char* regionFilter, int* count, int** entityTypes, int** entityIds,
                   int** faceOrEdgeIds, int** nodePositions, double** values);
// The same into five script arrays (lower bound 1): types, ids, face or edge
// ids, node positions (integer) and values (real).
int GetLbcVarValueC(const char* lbcName, const char* varLabel, int component, const float* indep1, const float* indep2,
                    const char* regionFilter, int* count, SmValue* typeSymbol, SmValue* idSymbol,
                    SmValue* faceOrEdgeSymbol, SmValue* nodePositionSymbol, SmValue* valueSymbol);
int GetLbcVarValueKVS(const char* lbcName, const char* varLabel, int component, float indep1, float indep2,
                      const char* regionFilter, int* count, SmValue* typeSymbol, SmValue* idSymbol,
                      SmValue* faceOrEdgeSymbol, SmValue* nodePositionSymbol, SmValue* valueSymbol);
