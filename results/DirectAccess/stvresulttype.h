// Result types of the structural-solver client's current database: the
// result-type table (one record per result type and layer position with the
// result definitions that deliver it), the result index of where each
// (load case, design iteration, result type, layer position) lies on the
// server with its sorted copy, and the element positions of each result
// type; plus the transport's result-type block.
#pragma once

#include <vector>

struct DraListNode;
struct DraResultTypeData;

struct DraStvDataKey {
  int resDefRow;
  int collector;
};

struct DraStvResultTypeRecord {
  int id;
  int layerPositionId;
  int category;  // 1 nodal, 2 element, 5 composite
  int dataType;
  int associatedId;
  std::vector<DraStvDataKey> dataKeys;  // most recently added first
};

struct DraStvIndexLocation {
  int datablock;  // sequence number in the datablock table
  int ident;
};

struct DraStvIndexEntry {
  int loadCaseId;
  int designIteration;
  int resultTypeId;
  int layerPositionId;
  std::vector<DraStvIndexLocation> locations;  // most recently added first
};

// ---- Result-type table ----
// 0; 1 with no current database. Adds the record for a new (id, layer
// position) and the (row, collector) key when the record lacks it.
int DraStvAddResultType(int id, int category, int layerPositionId, int dataType, int associatedId, int resDefRow,
                        int collector);
// Layer position 0: the first record of the id; above 0: the record of
// both; below 0: 1. Found: 0 and the values. Not found: 1 with *dataType and
// *associatedId 0. No current database: 0, nothing set.
int DraStvGetResultTypeInfo(int id, int layerPositionId, int* category, int* dataType, int* associatedId);
// 0 and the record's keys (owned by the table); 1 when not found.
int DraStvGetResultTypeDataKeys(int id, int layerPositionId, const std::vector<DraStvDataKey>** keys);
// 0 and the row of the record's key with that collector; 1 (row 0) when
// the record or the key is missing.
int DraStvFindResultDef(int id, int layerPositionId, int collector, int* resDefRow);
int DraStvDumpResultType(int id, int layerPositionId);
void DraStvDumpResultTypes();
// Frees the result-type records, the index with its sorted copy and the
// element-position pairs of the current database.
void DraStvFreeResultTypes();

// ---- Result index ----
int DraStvAddResultIndex(int loadCaseId, int designIteration, int resultTypeId, int layerPositionId, int datablock,
                         int ident);
// Builds the sorted index once, when entries exist.
void DraStvBuildResultIndex();
// 0 and the entry's locations (owned by the table); 1 when the index is not
// built, no database is current or the key is absent (*locations null).
int DraStvFindResultIndex(int loadCaseId, int designIteration, int resultTypeId, int layerPositionId,
                          const std::vector<DraStvIndexLocation>** locations);
int DraStvHasResultIndex(int loadCaseId, int designIteration, int resultTypeId, int layerPositionId);
int DraStvCountIndexLayerPositions(int loadCaseId, int designIteration, int resultTypeId);
// A new list of int cells (the caller frees each cell with MEM_FREE and then
// the list with DraListFree), in descending id order. 0; 400001 or 1 when a
// cell or a node cannot be had.
int DraStvListIndexLayerPositions(int loadCaseId, int designIteration, int resultTypeId, DraListNode** list);
int DraStvCountIndexResultTypes(int loadCaseId, int designIteration);
// The distinct result types of the load case and iteration, in the order in
// which the most recent entries first name them.
int DraStvListIndexResultTypes(int loadCaseId, int designIteration, int* ids);

// ---- Element positions of result types ----
int DraStvAddRtEp(int resultTypeId, int elemPositionId);
int DraStvCountRtEp(int resultTypeId);
// The element positions of the result type in the order of their adding.
int DraStvListRtEp(int resultTypeId, DraListNode** list);

// ---- Result-type ids ----
// 0 with 2 (element), 1 (nodal) or 4 (grid point force); 1 for 10000 and
// 20000 (location not set).
int DraStvResultLocation(int id, int* location);
int DraStvSkipElementResult(int primary, int secondary);
int DraStvSkipNodalResult(int primary, int secondary);
// The primary and secondary names of the id without trailing blanks.
void DraStvResultTypeLabel(int id, char* primary, char* secondary);
void DraStvFillResultTypes(int resultCaseId, int count, int* ids, char* primary, char* secondary, int* dataTypes,
                           int* numericForms, int* entityTypes, int* cidTypeFlags, int* associated, int* status);

// ---- Entry points of the transport ----
void DraStvGetResultTypes(int database, DraResultTypeData* block, int* status);
void DraStvFreeResultTypeData(DraResultTypeData* block);
void DraStvDumpResultTypeData(const DraResultTypeData* block);
