// The structural-solver client's table of attached results databases, the
// current database, and the load-case and result-case tables of each,
// with the transport's entry points that hand them out as blocks.
#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "results/DirectAccess/drablocks.h"

struct DraListNode;

constexpr int DRA_STV_PATH = 256;
constexpr int DRA_STV_TEXT = 128;
constexpr int DRA_STV_NO_ID = -99;
constexpr int DRA_STV_NO_MEMORY = 400001;

struct DraStvLoadCaseRecord {
  int id;
  int analysisCode;  // 1 static ... 7 complex modes
  char title[DRA_STV_TEXT];
  char subtitle[DRA_STV_TEXT];
  char label[DRA_STV_TEXT];
};

struct DraStvResultCaseRecord {
  int id;
  int loadCaseId;
  int designIteration;
  int sectionIdType;  // 1 integer, 2 real, other: none
  union {
    int i;
    float r;
  } sectionId;
  DraListNode* globalVars;  // QryGlobalVar items
  int step;
};

// Tables of one database: load cases in ascending id order, result cases in
// insertion order with an index by id.
struct DraStvResultTables {
  std::map<int, DraStvLoadCaseRecord*> loadCases;
  std::vector<DraStvResultCaseRecord*> resultCases;
  std::unordered_map<int, DraStvResultCaseRecord*> resultCaseIndex;
  // Result types, result index and element positions (made on first use).
  struct DraStvResultTypeTables* resultTypes = nullptr;
  // Layer and element positions (made on first use).
  struct DraStvPositionTables* positions = nullptr;
};

struct DraStvDatabaseEntry {
  int id = 0;
  int attached = 0;
  int design = 0;
  int bufferSize = 0;
  int versionMajor = 0;
  int versionMinor = 0;
  char path[DRA_STV_PATH] = {};
  DraStvResultTables tables;
  // Grids and elements of the attached model (made by the model read).
  struct DraStvModelRecord* model = nullptr;
  // Its coordinate frames (made by the frame read).
  struct DraStvFrameData* frames = nullptr;
};

// ---- Database table ----
// 0 new entry (*id its id); 2 the path is registered (*id that entry's);
// 1 no memory.
int DraStvAddDatabase(const char* path, int* id);
int DraStvSetDatabaseInfo(const char* path, int bufferSize, int versionMajor, int versionMinor);
int DraStvSetDatabaseAttached(const char* path);
int DraStvIsDatabaseAttached(const char* path);
void DraStvSetDesignDatabase(int id);
int DraStvIsDesignDatabase(int id);
// An id that is not registered leaves no database current; 0.
int DraStvSetCurrentDatabase(int id);
// 1 with *id the entry's id when the path is registered, else 0.
int DraStvIsRegistered(const char* path, int* id);
// Frees the entry with its tables; afterwards no database is current. When
// it was the last entry, stops every solver server and frees the server
// table, both datablock lists and the step table. 0.
int DraStvFreeDatabase(int id);
// Frees every entry and drops the results kept under its id.
void DraStvReleaseAllDatabases();
DraStvDatabaseEntry* DraStvCurrentDatabase();
int DraStvCurrentDatabaseId();
DraStvResultTables* DraStvCurrentResultTables();
// Number of registered databases.
int DraStvDatabaseCount();

// ---- Load cases of the current database ----
// The case number itself for a step <= 0, else case + 10000 x code.
int DraStvSubcaseKey(int step, int caseNumber, int analysisCode);
// 0 added or present (texts kept); 1 no current database or no memory.
int DraStvAddLoadCase(int step, int caseNumber, int analysisCode, const char* title, const char* subtitle,
                      const char* label);
// The record or null; *analysisCode its code, 0 when not found, untouched
// when no database is current.
DraStvLoadCaseRecord* DraStvFindLoadCase(int id, int* analysisCode);
int DraStvCountLoadCases();
void DraStvListLoadCases(int* ids, char* names, char* descriptions, int* sequence, int* types);
void DraStvFreeLoadCases();
void DraStvDumpLoadCases();

// ---- Result cases of the current database ----
// case + (loadCase + 100 x iteration) x 100000 in 32-bit arithmetic; -99
// for a case number above 100000 or a negative iteration.
int DraStvResultCaseKey(int loadCaseId, int caseNumber, int designIteration);
// 0 added or present (its record written to standard output); 1 no current
// database (id not written), no id (-99 written) or no memory.
int DraStvAddResultCase(int loadCaseId, int caseNumber, int sectionIdType, const void* sectionIdValue, int step,
                        int designIteration, int* id);
// 0; 1 result case not found; 2 the variable list refused it. 0 without a
// current database.
int DraStvAddResultCaseGlobalVar(int id, int variable, float value);
int DraStvGetResultCaseKeys(int id, int* loadCaseId, int* designIteration);
// The load case and section id value of a result case; the outs stay as
// they were when it is not found. The first argument is not read.
void DraStvGetResultCaseSection(int unused, int id, int* loadCaseId, int* sectionIdValue);
int DraStvCountResultCases(int loadCaseId);
void DraStvListResultCases(int loadCaseId, int* ids, char* names, int* status);
int DraStvGetResultCase(int id, int* loadCaseId, int* sectionIdValue, DraListNode** globalVars);
void DraStvGetResultCaseLabel(int id, char* label);
void DraStvFreeResultCases();
void DraStvDumpResultCases();

// ---- Entry points of the transport ----
void DraStvGetLoadCases(int database, DraLoadCaseData* block, int* status);
void DraStvFreeLoadCaseData(DraLoadCaseData* block);
void DraStvDumpLoadCaseData(const DraLoadCaseData* block);
void DraStvGetResultCases(int database, DraResultCaseData* block, int* status);
void DraStvFreeResultCaseData(DraResultCaseData* block);
void DraStvDumpResultCaseData(const DraResultCaseData* block);
