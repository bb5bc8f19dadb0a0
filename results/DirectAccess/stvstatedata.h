// The state data of an attached solver database: the datablocks the
// database lists and their element-type tables, the step table of its
// time, frequency and mode subcases, and the scan that turns every output
// datablock into load cases, result cases with their global variables and,
// through the ident-record processors, result types.
#pragma once

#include <string>
#include <vector>

struct DraStvDatablock;
struct DraStvServerRecord;

// Statuses of the table building and the scan.
constexpr int DRA_STV_ALREADY_LISTED = 1;
constexpr int DRA_STV_NOTHING_LISTED = 7;
constexpr int DRA_STV_NO_OUTPUT_DATABLOCK = 400005;
constexpr int DRA_STV_USER_STOPPED = 4012378;
constexpr int DRA_STV_NO_KIND = -9999;

// ---- Table building ----
void DraStvUtilsBuildDatablockTables(DraStvServerRecord* server, int databaseId, int* status);
void DraStvUtilsScanDbdict(DraStvServerRecord* server, int* status, int databaseId);
void DraStvUtilsAddOFPDatablock(const DraStvDatablock* parsed, int* status);
void DraStvUtilsAddIFPDatablock(DraStvDatablock* parsed, int* status);
// 1 (the datablocks of its FIST removed) when a row has an EENTRY of 0.
int DraStvUtilsDropEmptyOCompd(const std::vector<struct DraStvKeyRow>& rows, int count, DraStvDatablock* record);
int DraStvUtilsBuildStepTable(int databaseId);
// key: database id, project, version, approach code, subcase id, step.
int DraStvUtilsAddStepRecord(const int* key, DraStvDatablock* record);
void DraStvUtilsDumpDatablockTable();

// ---- Subcases and values of an output datablock ----
// One subcase: id with its title, subtitle and label.
struct DraStvSubcaseTexts {
  int id = 0;
  std::string title, subtitle, label;
};
int DraStvUtilsGetIdentStaticSubcases(DraStvDatablock* record, int ident, std::vector<DraStvSubcaseTexts>* subcases);
int DraStvUtilsGetIdentSubcaseTitles(DraStvDatablock* record, int ident, std::vector<DraStvSubcaseTexts>* subcases);
// Words: 32-bit reals (times, frequencies, load factors).
int DraStvUtilsGetIdentStepValues(DraStvDatablock* record, int ident, std::vector<float>* values);
int DraStvUtilsGetStepValues(DraStvDatablock* record, int subcase, std::vector<float>* values);
// Mode numbers with their eigenvalues (empty when the datablock has none).
int DraStvUtilsGetModes(DraStvDatablock* record, int subcase, std::vector<int>* modes, std::vector<float>* eigen);
int DraStvUtilsGetComplexModes(DraStvDatablock* record, int subcase, std::vector<int>* modes, std::vector<float>* real,
                               std::vector<float>* imaginary);

// ---- State-data scan ----
// The analysis kind 1..7 of an approach code; -9999 for another.
int DraStvAnalysisKind(int approach);
int DraStvSubcaseOfKey(int key);
int DraStvGetStateData(int noModel);
int ProcessDatablock(int databaseId, DraStvDatablock* record);
int ProcessSubcaseForIdent(int databaseId, int designCycle, int ident, DraStvDatablock* record);
int ProcessStaticSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
int ProcessTransientSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
int ProcessFreqResponseSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
int ProcessModalSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
int ProcessNonlinearStaticsSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
int ProcessBuckleSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
int ProcessComplexModalSubcase(int ident, int designFlag, int designCycle, DraStvDatablock* record);
