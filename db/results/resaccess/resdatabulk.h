// Results kept in the model database as bulk rows: one ResultsDataBulk row
// holds the entries of one result type in one result case and class.
// Entries are buffered per (result case, result type, class) and written as
// a row when a buffer is full, when another result case arrives, or at the
// flush; readers gather the entries of one layer, optionally only those of a
// sorted id list, and the sorter orders extracted entries by entity.
#pragma once

#include <cstdint>

#include "db/results/resload/dbsubcase.h"

constexpr int RESULTS_BULK_ROW_ENTRIES = 16384;
constexpr int DB_STS_RESULTS_NO_ROOM = 13000086;
constexpr int DB_STS_RESULTS_MORE_ENTRIES = 13000093;
constexpr int DB_STS_RESULTS_SORT_NO_MEMORY = 13000210;
constexpr int DB_STS_RESULTS_SORT_SCRATCH = 16000501;

// Values per entry of a result class (11/21 scalar, 13/23 vector, else
// tensor).
int ResultClassComponents(int resultClass);

struct ResultBuffer;

int ResultsDataBulkAddNodalScalar(int resultTypeId, int resultCaseId, std::int16_t layerId, int nodeId, double value);
int ResultsDataBulkAddElemScalar(int resultTypeId, int resultCaseId, std::int16_t layerId, std::int16_t positionId,
                                 int elementId, double value);
int ResultsDataBulkAddNodalVector(int resultTypeId, int resultCaseId, std::int16_t layerId, int nodeId, int cid,
                                  std::int8_t cidType, const float values[3]);
int ResultsDataBulkAddElemVector(int resultTypeId, int resultCaseId, std::int16_t layerId, std::int16_t positionId,
                                 int elementId, int cid, std::int8_t cidType, const float values[3]);
int ResultsDataBulkAddNodalTensor(int resultTypeId, int resultCaseId, std::int16_t layerId, int nodeId, int cid,
                                  std::int8_t cidType, const float values[6]);
int ResultsDataBulkAddElemTensor(int resultTypeId, int resultCaseId, std::int16_t layerId, std::int16_t positionId,
                                 int elementId, int cid, std::int8_t cidType, const float values[6]);

// The buffer that takes the next entry of the triple, or null.
ResultBuffer* GetResultBuffer(int resultCaseId, int resultTypeId, int resultClass);
// Writes the buffer's entries as one new row.
int ResultsDataBulkFlushBuffer(ResultBuffer* buffer);
// Writes every pending buffer and releases them all; the first failing
// write's status (the buffers after it stay pending).
int resultsDataBulkIO();
int DbFlushResultsDataBulk();

// The caller's arrays of read entries; optional arrays may be null.
struct ResDataArrays {
  int* ids;
  int* elementPositionIds;
  int* cids;
  int* cidTypes;
  float* values;
};

// Entries of (result case, result type, class) at the layer whose id passes
// the filter (ascending ids; null: every id). Capacity -1 counts only.
// *found is the number matching; 13000093 when not all were stored, 13000086
// for a capacity of 0.
int DbBulkGetResData(const DbIdArray* filter, int resultCaseId, int resultTypeId, int resultClass, int layerId,
                     int capacity, int* found, ResDataArrays* out);
int DbBulkGetAllResData(int resultCaseId, int resultTypeId, int resultClass, int layerId, int capacity, int* found,
                        ResDataArrays* out);
// Orders n entries of `perEntry` values by entity id, then element position.
int DbSortResData(ResDataArrays* data, int n, int perEntry);
// New record i becomes old record permutation[i]; the permutation is used
// up.
int SortInPlaceByIndexDestroy(int n, int* permutation, int recordSize, void* records);
