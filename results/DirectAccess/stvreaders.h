// Output-datablock key and record readers of the structural-solver client:
// the ident key rows and the element-index and grid-point-force relations
// of an output datablock, the key values and texts of an ident record, the
// key records of an input datablock, data records of a subcase in SORT1
// and SORT2 form, keyed records of an indexed datablock, and the
// result-case keys and subcase record of an ident record.
#pragma once

#include <vector>

#include "results/DirectAccess/stvrequest.h"

// Own failure codes of the readers.
constexpr int DRA_STV_RELATION_FAILED = 100004;
constexpr int DRA_STV_IFP_KEYS_FAILED = 100015;
constexpr int DRA_STV_NO_MORE_DATA = 400003;
constexpr int DRA_STV_MORE_DATA = 5;
constexpr int DRA_STV_NO_DATA = 4;
constexpr int DRA_STV_NOT_INDEXED = 15;
constexpr int DRA_STV_ALLOC_FAILED = 2;
// A record longer than the caller's buffer: the read ends with this status
// and message 4012030 names the reader.
constexpr int DRA_STV_RECORD_TOO_LONG = 100016;

// Texts of an ident record.
enum : int { DRA_STV_TEXT_TITLE = 1, DRA_STV_TEXT_SUBTITLE = 2, DRA_STV_TEXT_LABEL = 3 };
constexpr int DRA_STV_IDENT_TEXT = 129;

// Every reader returns its status and stores it through `status`.
int DraStvUtilsReadOFPSubindex(DraStvDatablock* record, std::vector<DraStvKeyRow>* rows, int* count, int* status);
int DraStvUtilsReadOFPOCompIdent(DraStvDatablock* record, std::vector<int>* words, int* count, int* status);
// Rows of six words: subindex, EENTRY, SPC, MPC, load, total.
int DraStvUtilsReadOFPGpfIdent(DraStvDatablock* record, std::vector<int>* words, int* count, int* status);
// The values of key `keyName` of ident `ident` (an empty name: the ident's
// own key values), at most its EENTRY.
int DraStvUtilsReadOFPKeys(DraStvDatablock* record, int ident, const char* keyName, std::vector<int>* values,
                           int* count, int* status);
// The key records of an indexed input datablock: (key value, record type)
// pairs, `*count` words.
int DraStvUtilsReadIFPKeys(DraStvDatablock* record, int* count, std::vector<int>* buffer, int* status);
// `text` holds DRA_STV_IDENT_TEXT characters.
int DraStvUtilsReadIdentText(DraStvDatablock* record, int kind, int ident, char* text, int* status);

// The argument block of the data-record reader.
struct DraStvOfpReadArgs {
  DraStvDatablock* record = nullptr;
  int* buffer = nullptr;
  int capacity = 0;   // words
  int valueForm = 0;  // set by the reader
  int subcaseId = 0;
  int value = 0;  // mode number, or the 32-bit real of a time, frequency or load factor
  int tcode = 0;
  int elementType = 0;
  const int* ids = nullptr;  // key values to read; element ids of a SORT2 datablock
  int idCount = 0;           // negative: the ids are not stamped into the records
  int wordsRead = 0;
  int resumeKey = 0;
  int status = 0;
};
int DraStvUtilsReadOFPRecords(DraStvOfpReadArgs* args);

// Records of (key value, record type) pairs of an indexed datablock, from
// pair *progress on; *progress is where a following call goes on.
int DraStvUtilsReadKeyedRecords(DraStvDatablock* record, int* buffer, int capacity, const int* pairs, int pairCount,
                                int* wordCount, int* progress, int* status);

// The result-case keys of ident `ident`; 0 or the status of the key read.
int DraStvUtilsCountCaseKeys(DraStvDatablock* record, int ident, int* count);
int DraStvUtilsGetCaseKeys(DraStvDatablock* record, int ident, std::vector<int>* keys);
// The ident-list record of ident `ident` as a subcase key of the data
// reader; cleared when there is none. 0 or the status of the key read.
int DraStvUtilsFindSubcaseRecord(DraStvDatablock* record, int ident, DraStvSubcaseRecord* subcase);

// Components of a result data type: 1 for 1, 3 for 2, 6 for 3 to 5, else 0.
int DraStvComponentCount(int dataType);

// The data type of a nodal record of the table code, numeric form and
// stress/strain form under a result type and layer position, and a flag set
// when the row's numerical form is 5 and the record's numeric form 1; 1 when
// the master map, the result type or its row has no entry.
int DraStvNodalRecordInfo(int* dataType, int numericForm, int tableCode, int stressStrain, int resultTypeId,
                          int layerId, int* flag);

// The key fields of a results record's ident: the master-map key.
struct DraStvRecordHeader {
  int tableCode = 0;
  int elementType = 0;
  int numericForm = 0;
  int vonOct = 0;
  int stressStrain = 0;
  int analysis = 0;
};

// The grid's analysis frame from the current database's model: (frame, 3);
// (0, 1) for a negative analysis frame; (0, 3) for a grid the model lacks;
// (0, -1) without a grid table. Returns 0.
int DraStvGridFrameInfo(int* code, int* frame, int gridId);
// An element record of the header's collector under a result type and layer
// position: its element positions (registered from the result type's row
// and the collector's location kind, or from the word "GRID"/"GAUS" that
// starts the record when the collector has the MID flag; none for a beam
// with stations), its data type and coordinate type, the collector's MID
// flag and a flag set when the record's numeric form is 1 and the result
// type's 5. Rows 114 and 117 copy the record's first word into its fourth.
// 1 when the master map has no row; else 0 or the status of the position
// registration.
int DraStvElementRecordInfo(const DraStvRecordHeader& header, int resultTypeId, int layerId, int* record,
                            int* positionCount, int* positionIds, int* dataType, int* coordType, int* midFlag,
                            int* flag);
// The element positions of `valueCount` station values of a layered
// record; 1 when the master map has no row.
int DraStvLayeredRecordInfo(int elementType, const float* values, const DraStvRecordHeader& header, int resultTypeId,
                            int layerId, int valueCount, int* count, int* positionIds);
