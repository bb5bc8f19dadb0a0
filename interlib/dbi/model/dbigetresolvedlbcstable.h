// The resolved loads and boundary conditions of a group for an analysis
// interface: the loads/BCs ordered and grouped by their parameters, resolved
// onto the FEM entities, and condensed into the table of entries an
// interface writes.
#pragma once

#include "interlib/dbi/model/dbiresolvedlbcs.h"

// Resolves the n loads/BCs (priorities a, displacement attributes b, scale
// factors c, n each) and condenses the records into the table: *count and
// *table (application 17, the caller frees it) are set when some record
// makes an entry, and left alone otherwise. tableMode selects how the kept
// records are completed (4 adds the normal-direction flags); any other
// value than 4 keeps them as mode 3 does, since the table is made from the
// kept records. names and d are not read. 0, or the status of the ordering
// or of the resolution.
int DbiGetResolvedLbcsTable(int tableMode, float scale, int n, const int* lbcIds, const int* a, const int* b,
                            const float* c, const char* names, int d, int* count, DbiResolvedLbc** table);

// Parameters of the n loads/BCs (type, category, 3 target dimensions,
// frame, dynamic flag) and their display order: group count, group sizes,
// and per place the load/BC id, priority, attribute, its 0-based place in
// the input and its 1-based group. Every argument by address. 0 or -1.
int LBC_ORDER_LBCS2(const int* n, const int* lbcIds, const int* priorities, const int* attributes, int* typeIds,
                    int* categories, int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount,
                    int* groupSizes, int* outLbcIds, int* outPriorities, int* outAttributes, int* outPlaces,
                    int* groupOf);
// The same without attributes.
int LBC_ORDER_LBCS(const int* n, const int* lbcIds, const int* priorities, int* typeIds, int* categories,
                   int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds,
                   int* outPriorities, int* outPlaces, int* groupOf);

// The ordering drivers under the model interface's names: DBI_LBC_TABLE_A is
// LBC_ORDER_LBCS (fourteen arguments), DBI_LBC_TABLE_B LBC_ORDER_LBCS2
// (sixteen).
int DBI_LBC_TABLE_A(const int* n, const int* lbcIds, const int* priorities, int* typeIds, int* categories,
                    int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds,
                    int* outPriorities, int* outPlaces, int* groupOf);
int DBI_LBC_TABLE_B(const int* n, const int* lbcIds, const int* priorities, const int* attributes, int* typeIds,
                    int* categories, int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount,
                    int* groupSizes, int* outLbcIds, int* outPriorities, int* outAttributes, int* outPlaces,
                    int* groupOf);
// By-value entries: the count by value, the rest handed on as given.
int DbiLbcTableA(int n, const int* lbcIds, const int* priorities, int* typeIds, int* categories, int* targetDims,
                 int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds, int* outPriorities,
                 int* outPlaces, int* groupOf);
int DbiLbcTableB(int n, const int* lbcIds, const int* priorities, const int* attributes, int* typeIds, int* categories,
                 int* targetDims, int* frameIds, int* dynamicFlags, int* groupCount, int* groupSizes, int* outLbcIds,
                 int* outPriorities, int* outAttributes, int* outPlaces, int* groupOf);
