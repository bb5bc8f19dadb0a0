// Result definitions of the structural-solver client: one row per result
// quantity that an output datablock can deliver, grouped into collectors
// (the quantities one kind of output record carries, each paired with the
// other half of its complex pair). Three families: nodal results, grid point
// forces and element results.
#pragma once

#include <cstdint>

inline constexpr int DRA_STV_NODAL_RESDEFS = 99;
inline constexpr int DRA_STV_NODAL_COLLECTORS = 31;
inline constexpr int DRA_STV_NODAL_SLOTS = 12;
inline constexpr int DRA_STV_GPF_RESDEFS = 10;
inline constexpr int DRA_STV_GPF_COLLECTORS = 1;
inline constexpr int DRA_STV_GPF_SLOTS = 10;
inline constexpr int DRA_STV_ELEM_RESDEFS = 764;
inline constexpr int DRA_STV_ELEM_COLLECTORS = 140;
inline constexpr int DRA_STV_ELEM_SLOTS = 32;
// The first and last element rows chosen by their nonlinear output code.
inline constexpr int DRA_STV_FIRST_POST_ROW = 727;
inline constexpr int DRA_STV_LAST_POST_ROW = 764;

// Combine rule of a keyed read: the first record's values or their sum.
enum : int { DRA_STV_COMBINE_FIRST = 1, DRA_STV_COMBINE_SUM = 2 };

struct DraStvElemEntryDef {
  int elemPositions;  // element positions per element
  int wordsPerPosition;
  std::uint8_t gridGauss;
  std::uint8_t elemMid;
  std::uint8_t layered;
  std::uint8_t beamStation;
  int count;
  int rows[DRA_STV_ELEM_SLOTS];
  int assoc[DRA_STV_ELEM_SLOTS];
};

// Nodal family. Operations on a row or collector outside its table give 1
// and leave the outs untouched.
int DraStvGetNodalEntryDef(int collector, int* count, int* rows, int* assoc);
int DraStvGetNodalResDef(int row, int* primary, int* secondary, int* dataType, int* form);
int DraStvGetNodalCombineRule(int row, int* rule);
int DraStvNodalResultTypeId(int row);
int DraStvNodalResDefRow(int resultType);

// Grid-point-force family.
int DraStvGetGpfEntryDef(int collector, int* count, int* rows, int* assoc);
int DraStvGetGpfResDef(int row, int* primary, int* secondary, int* category, int* dataType, int* form);
int DraStvGetGpfCombineRule(int row, int* rule);
int DraStvGpfResultTypeId(int row);
int DraStvGpfResDefRow(int resultType);
// The value in the element-id word of a grid-point-force record for the
// row's contribution: 0, or 1 with -999 for an unknown secondary name.
int DraStvGetGpfForceCode(int row, int* code);
const char* DraStvResultCategoryName(int category);

// Element family.
int DraStvGetElemEntryDef(int collector, int* count, int* rows, int* assoc);
// The whole collector (null outside 1..140).
const DraStvElemEntryDef* DraStvElemEntry(int collector);
int DraStvGetElemPositionCount(int collector);
int DraStvGetElemEntryFlags(int collector, std::uint8_t* gridGauss, std::uint8_t* elemMid, std::uint8_t* layered,
                            std::uint8_t* beamStation);
int DraStvGetElemResDef(int row, int* primary, int* secondary, int* dataType, int* form);
int DraStvGetElemResDefKeys(int row, int* coordType, int* elemPosKey, int* layerKey);
int DraStvGetElemPostCode(int row);
// Appends the post-code rows whose code is among codes[0..n) to the
// collector, each row once, up to 32 rows; 0, or 1 for a bad collector.
int DraStvAddPostCodeResDefs(int collector, int n, const int* codes);
// The unique element result type (1..) of a row: rows with the same
// (primary, secondary, data type, form) share one. 0 for a row below 1 or a
// row the table does not define.
int DraStvElemResultTypeId(int row);
// The number of unique element result types.
int DraStvElemResultTypeCount();
// The fields of the representative row of a unique id: 0, or 1 when no row
// has that id.
int DraStvGetElemResultType(int id, int* primary, int* secondary, int* dataType, int* form);

const char* DraStvDataTypeName(int code);
const char* DraStvCoordTypeName(int code);
const char* DraStvNumericalFormName(int code);

// Collector dumps to the MAP dump file (nothing when that category is off).
void DraStvDumpNodalEntryDef(int collector);
void DraStvDumpGpfEntryDef(int collector);
void DraStvDumpElemEntryDef(int collector);
// Whole tables to standard output.
void DraStvPrintNodalResDefs();
void DraStvPrintGpfResDefs();
void DraStvPrintElemEntryDefs();
