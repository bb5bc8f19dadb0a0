// The input-data rows of a load/BC read into flat arrays, and the condensed
// load/BC record that the display set-up starts from.
#pragma once

#include <cstdint>

#include "db/fa/lbc/lbcrecords.h"

// What the display set-up takes of a load/BC record, nine words in order.
struct LbcDisplaySource {
  std::int32_t lbcTypeId;
  std::int32_t category;
  std::int32_t targetElemDims[3];
  std::int32_t frameId;  // -1 none
  std::int32_t dynamicFlag;
  std::int32_t regionCount;  // first two application regions that hold entities: 0, 1 or 2
  std::int32_t scaleFlag;    // 1 when the builder's scale is not 0
};
static_assert(sizeof(LbcDisplaySource) == 36, "display source layout");

// Words per input-data row of the flat block.
constexpr int LBC_DATA_ROW_WORDS = 19;

// The flat arrays of one load/BC's input-data rows, each a pointer into one
// block (allocator id 27) with room for max(rows, 1) rows.
struct LbcFlatRows {
  std::int32_t* block;
  std::int32_t* scalarOrVector;      // 1 per row
  std::int32_t* anyNull;             // 1 per row: 1 when a component of a vector row is null
  std::int32_t* nullComponentFlags;  // 3 per row: -1 where a vector row's component is null
  std::int32_t* fieldIds;            // 3 per row
  std::int32_t* evalFlags;           // 1 per row: 1 when values are given per location
  std::int32_t* variableIds;
  std::int32_t* dataTypes;
  std::int32_t* integerValues;
  float* realValues;          // 3 per row
  std::int32_t* dynFieldIds;  // 3 per row
  std::int32_t* nodeIds;
};

// Reads the input-data rows of the load/BC (lbc->id; lbcId is accepted) in
// variable order into a new block of LBC_DATA_ROW_WORDS words per row and
// hands out the block and the starts of its arrays; *evaluatedRows counts
// the rows whose values are given per location. 0; 26006004 when the block
// cannot be allocated; -1 after a reported database failure. Nothing is
// handed out on a failure. The caller frees the block with MEM_FREE(27, ...).
int lbcGetLbcData(int lbcId, const DbLbcRecord* lbc, std::int32_t** block, std::int32_t** scalarOrVector,
                  std::int32_t** anyNull, std::int32_t** nullComponentFlags, std::int32_t** fieldIds,
                  std::int32_t** evalFlags, std::int32_t** variableIds, std::int32_t** dataTypes,
                  std::int32_t** integerValues, float** realValues, std::int32_t** dynFieldIds, std::int32_t** nodeIds,
                  int* evaluatedRows);
// The same into one record of array starts.
int lbcGetLbcDataFlat(const DbLbcRecord* lbc, LbcFlatRows* rows, int* rowCount, int* evaluatedRows);

// Type, category, target dimensions, frame and dynamic flag of the record,
// and the region count from the entity counts of its application regions;
// the scale flag is left to the caller. 0 or the status of the count.
int LbcDisplaySetupSource(const DbLbcRecord* lbc, LbcDisplaySource* source);

// The first variable that the load/BC type defines for the category and
// element dimension: 0 with *found 1 and its id, 0 with *found 0 when it
// defines none, or the status of the lookup.
int LbcTypeFirstVariable(int lbcTypeId, int category, int elemDimension, int* found, int* variableId);
