// The structural-solver client's request layer: datablock records and their
// two lists, the requests that locate, type, open and close datablocks on a
// solver server with their one failure path, record selections, dictionary
// queries, the element-type table and ident list of an output datablock,
// the step lookup, the acceptance of input datablocks, the name tables and
// the dumps.
#pragma once

#include <deque>
#include <vector>

struct DraStvServerRecord;

// Request failure codes.
constexpr int DRA_STV_OPEN_FAILED = 100001;
constexpr int DRA_STV_CLOSE_FAILED = 100003;
constexpr int DRA_STV_KEYS_FAILED = 100005;
constexpr int DRA_STV_LOCATE_FAILED = 100006;
constexpr int DRA_STV_TYPE_FAILED = 100009;
constexpr int DRA_STV_SERVER_GONE = 400007;
constexpr int DRA_STV_SERVER_STATUS_GONE = 23;
constexpr int DRA_STV_NOT_FOUND_HANDLE = -999;
constexpr int DRA_STV_NO_DATABLOCK = 6;

// Datablock types.
enum : int { DRA_STV_IFP = 5, DRA_STV_CASE = 6, DRA_STV_OFP = 12 };

// One member of a datablock's ident list.
struct DraStvSubcaseRecord {
  int ident = 0;      // 1-based entry of the element-type table
  int valueForm = 0;  // 1 integer, 2 real, 0 none
  int subcaseId = 0;
  union {
    int i;
    float r;
  } value = {0};
  int tcode = 0;
  int id3 = 0;
  int elementId = 0;  // SORT2 only
};

// One entry of the element-type table: 16 words, 14 and 15 holding 32-bit
// reals.
struct DraStvIdentRow {
  int words[16];
  float real(int word) const;
};

// The 16 words of an ident key row: SPOS1, SPOS2, ID3, ID4, ID5, ID6, ID7,
// ID10, ID1, ID23, ID2, ID11, ID13, EENTRY, EPOS1, ID9 (ID6 and ID7 may hold
// 32-bit reals or four characters each).
struct DraStvKeyRow {
  int words[16];
};
enum : int {
  DRA_STV_KEY_ID3 = 2,
  DRA_STV_KEY_ID4 = 3,
  DRA_STV_KEY_ID5 = 4,
  DRA_STV_KEY_ID6 = 5,
  DRA_STV_KEY_ID7 = 6,
  DRA_STV_KEY_ID10 = 7,
  DRA_STV_KEY_ID1 = 8,
  DRA_STV_KEY_ID2 = 10,
  DRA_STV_KEY_ID11 = 11,
  DRA_STV_KEY_EENTRY = 13,
  DRA_STV_KEY_ID9 = 15
};

struct DraStvDatablock {
  int databaseId = 0;
  int designIteration = 0;
  int step = 0;
  int tableId = 0;
  int serverId = 0;
  char name[12] = {};
  int type = 0;
  int key = 0;
  int project = 0;
  int version = 0;
  int handle = 0;  // 0 not located, > 0 located, -999 not found
  int open = 0;
  int identBuilt = 0;
  int indexed = 0;
  int identCount = 0;
  std::deque<DraStvSubcaseRecord> idents;
  std::vector<DraStvIdentRow> identTable;
  int tableCode = 0;
  int sort = 0;
  int approach = 0;
  int complexForm = 0;
};

// One step record: six key fields and the step's values (mode numbers as
// integers, or 32-bit reals).
struct DraStvStepRecord {
  int databaseId = 0;
  int project = 0;
  int version = 0;
  int approach = 0;
  int subcaseId = 0;
  int step = 0;
  std::vector<int> values;  // 32-bit words
};

// ---- Datablock lists ----
enum : int { DRA_STV_OFP_LIST = 0, DRA_STV_IFP_LIST = 1 };
// The list's records, newest first.
std::deque<DraStvDatablock*>& DraStvDatablockList(int list);
// Puts the record in front of the list and gives it the list's next table
// id (one counter per list, never reset). The list owns it.
void DraStvEnterDatablock(int list, DraStvDatablock* record);
// Frees both lists with their records (the counters stay).
void DraStvUtilsFreeDatablockTables();
// The step table, newest first; the caller owns nothing.
std::deque<DraStvStepRecord*>& DraStvStepTable();
void DraStvFreeStepTable();
void DraStvFreeDatablockEntry(DraStvDatablock* record);

// ---- Requests ----
int UtlsFindQualDatablock(DraStvDatablock* record, int* status, const char* condition);
int UtlsAllocateOFPDatablock(DraStvDatablock* record, int* status);
int DraStvUtilsDblkGetType(int* status, DraStvDatablock* record);
int DraStvIsDbIndexed(int* status, DraStvDatablock* record);
int DraStvUtilsOpenRDatablock(DraStvDatablock* record, int* status);
int DraStvUtilsGOpenRDatablock(DraStvDatablock* record, int* status);
int DraStvUtilsCloseRDatablock(DraStvDatablock* record, int* status);
int DraStvCloseAllDatablocks();
// The last value of the column over the rows of the record's dictionary
// entry; *status 1 when there is no such column or no row.
void DraStvDictColumn(char* text, const DraStvDatablock* record, DraStvServerRecord* server, const char* column,
                      int databaseId, int* status);
void DraStvShowMessages(const char* routine);
// The server's pending messages on standard output, asked under `group`.
void DraStvPrintServerMessages(const char* group, const char* routine);

// ---- Selections ----
int DraStvInstallSelect(DraStvServerRecord* server, const char* text);
// The texts lie 200 characters apart.
int DraStvInstallSelects(const std::vector<DraStvDatablock*>& records, int count, const char* texts);
int DraStvCheckServers(const std::vector<DraStvDatablock*>& records);

// ---- Searches of the lists ----
int DraStvCountDatablocks(int databaseId);
void DraStvFirstDatablock();
DraStvDatablock* DraStvNextDatablock(int databaseId);
DraStvDatablock* DraStvFindDatablock(const char* name, int type, int* status);
// Found records go into `records` in the order of the ids; 1 when none.
int DraStvCollectByTableId(const std::vector<int>& tableIds, std::vector<DraStvDatablock*>* records);
int DraStvHasDesignIterations(int databaseId);
int DraStvHasTableCode19();
void DraStvRemoveTableId18();

// ---- Element-type table and ident list ----
void DraStvBuildIdentTable(DraStvDatablock* record, const std::vector<DraStvKeyRow>& rows);
int DraStvIdentCount(const DraStvDatablock* record);
int DraStvTableSequence(const DraStvDatablock* record);
int DraStvDesignIteration(const DraStvDatablock* record);
int DraStvEntrySortCode(const DraStvDatablock* record, int* sort);
int DraStvIdentCodes(const DraStvDatablock* record, int j, int* tableCode, int* approach, int* numericForm);
int DraStvIdentElementInfo(const DraStvDatablock* record, int j, int* stressStrain, int* vonOct, int* elementType,
                           int* analysisFlag);
int DraStvIdentRawCodes(const DraStvDatablock* record, int j, int* acode, int* tcode, int* id11);
int DraStvIdentSortCode(const DraStvDatablock* record, int j, int* sort);
int DraStvSort2Element(const DraStvDatablock* record, int j, int* elementId);
// Decodings of an ident record.
void DraStvDecodeTcode(int tcode, int id9, int* tableCode, int* sortCode, int* numericForm);
int DraStvElementTypeOfName(const char* name8);
int DraStvKeyRowElementType(const DraStvKeyRow& row, int tableCode, const char* recordName);
void DraStvDecodeStressStrain(int id11, int elementType, int recordTableCode, int complexForm, int* form, int* vonOct);
// 0 when the records are equal for the datablock named `name`.
int DraStvCompareSubcase(const DraStvSubcaseRecord& a, const DraStvSubcaseRecord& b, const char* name);

// ---- Subcases and steps ----
int DraStvCollectSubcases(const DraStvDatablock* record, std::deque<DraStvSubcaseRecord>* list);
void DraStvFindSubcaseIdent(const DraStvSubcaseRecord& key, const DraStvDatablock* record, int* ident);
void DraStvFindStepId(int databaseId, int project, int version, int approach, int subcaseId, int step, float value,
                      int* id);

// ---- Input datablocks and dictionary rows ----
int DraStvNormaliseIfpName(int* status, DraStvDatablock* record);
// The message text and code 4012374 to the user; *count the number of
// input datablocks of the database and `names` their names.
void DraStvReportIfpDatablocks(int databaseId, int* count, std::vector<const char*>* names);
// Splits a listing row into name, key, project, version, database id and
// design iteration; 0, or 1 when the row lacks one of the first five.
int DraStvParseDictRow(const char* row, DraStvDatablock* record);

// ---- Names and dumps ----
const char* DraStvSortName(int sort);
const char* DraStvVonOctName(int flag);
const char* DraStvStressStrainName(int form);
const char* DraStvNumericFormName(int form);
const char* DraStvApproachName(int approach);
const char* DraStvDatablockTypeName(int type);
const char* DraStvElementTypeName(int type);
void DraStvDumpDatablock(const DraStvDatablock* record);
void DraStvDumpSubcase(const DraStvSubcaseRecord& record);
