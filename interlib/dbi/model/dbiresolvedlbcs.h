// Table of resolved loads and boundary conditions: the marker records that
// an analysis interface writes, each with the number of distinct variables
// that act on the same entity from the same load.
#pragma once

class LbcRecordArray;

// One entry of the table (84 bytes).
struct DbiResolvedLbc {
  int markerType;  // record word 22
  int key24;       // record word 24
  int key25;       // record word 25
  int key2;        // record word 2
  int key1;        // record word 1
  int key3;        // record word 3
  int word12;
  int reserved7;
  int variableId;  // record word 23
  float value[3];  // record words 7-9, or (signed magnitude, 0, 0)
  int flag44;      // record byte 44
  int word10;
  int reserved14;
  int reserved15;
  int word21;
  int reserved17;
  int count;      // record word 26
  int variables;  // distinct non-zero variable ids of the run, 1 to 5
  int reserved20;
};
static_assert(sizeof(DbiResolvedLbc) == 84, "entries are 84 bytes");

// Most distinct variables counted per run.
constexpr int DBI_MAX_RUN_VARIABLES = 5;

// 1 when the 108-byte marker record makes an entry: marker type not 181-186,
// and word 26 above 1 or marker type 6, 11 or 281.
int DbiResolvedLbcEligible(const void* record);
// Comparison A (words 22, 24, 25, 2, 1, 3) and B (A, then word 0).
int DbiCompareLbcRecordA(const void* a, const void* b);
int DbiCompareLbcRecordB(const void* a, const void* b);

// Writes the entries of the first nRecords records of the array (entries
// must hold one per eligible record): the records are sorted by comparison A
// and numbered by run (word 0), and every entry counts the variables of its
// run. d is not used. *nEntries: entries written. 0.
int DbiFillResolvedLbcs(int nRecords, LbcRecordArray& array, int d, int* nEntries, DbiResolvedLbc* entries);

// Counts the eligible records; when there are any, allocates the table
// (application 17, the caller frees it), fills it and sets *count and
// *table. Without eligible records neither is written. 0, or 13000210 when
// the table cannot be allocated.
int DbiResolvedLbcsTableFromRecords(int nRecords, LbcRecordArray& array, int d, int* count, DbiResolvedLbc** table);
