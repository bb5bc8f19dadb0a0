// Result cases (sub cases of load cases): look-ups by id and title, the bulk
// queries that hand arrays to results code, creation for results files, and
// the display-title index that gives every result case of a load case a
// unique title. Every function returns 0 or a status.
#pragma once

constexpr int DB_STS_RESULT_CASE_NOT_FOUND = 13000053;
constexpr int DB_STS_RESULT_CASE_CHECK_FAILED = 13000054;

// A count and that many ids. Arrays that the getters allocate belong to the
// caller, who releases them with MEM_FREE(MEM_APPL_DB, ids).
struct DbIdArray {
  int count;
  int* ids;
};

struct SubCaseInfoItem {
  int id;
  char title[80];
};
struct SubCaseInfo {
  int count;
  SubCaseInfoItem* items;
};

struct PriLCInfoItem {
  int id;
  char name[80];
  int nSubCases;
};
struct PriLCInfo {
  int count;
  PriLCInfoItem* items;
};

int DbGetLoadCaseTitle(int loadCaseId, char* name);
int DbGetLoadCaseDescription(int loadCaseId, char* description);
// The title of the result case when it belongs to the load case (13000053
// otherwise, nothing copied).
int DbGetSubcaseTitle(int loadCaseId, int resultCaseId, char* title);
// *id is the result case id when it belongs to the load case, else 0
// (13000054).
int DbGetResultCaseId(int loadCaseId, int resultCaseId, int* id);
// The first result case of the load case with exactly that title.
int DbGetSubcaseId(int loadCaseId, const char* title, int* id);

// Ids and titles of the load case's result cases by ascending id (load case
// 0: every result case). 13000053 and nothing allocated when there is none.
int DbBulkGetSubCaseInfo(int loadCaseId, SubCaseInfo* info);
int DbFreeSubCaseInfo(SubCaseInfo* info);
// Id, name and number of result cases of every load case.
int DbBulkGetPriLoadCaseInfo(PriLCInfo* info);
int DbFreePriLCInfo(PriLCInfo* info);
int DbBulkGetAllLoadCaseIds(DbIdArray* ids);
// counts->ids[i] becomes the number of result cases of loadCases->ids[i]
// (0 for a load case that does not exist); the caller supplies the slots.
int DbBulkGetNbrSubCases(const DbIdArray* loadCases, DbIdArray* counts);

// The id of the result case's results file, 0 without one.
int DbGetResultsFileId(int resultCaseId, int* fileId);
int DbResultsFileIdForResCase(int resultCaseId);

// Creates a result case of the load case (id largest + 1), or with
// forceNew 0 and a source file finds the one of that title read from the
// same file. Both outputs receive the id (-1 until known). A missing load
// case or file returns 100 with an alert and writes nothing.
int DbFCreateExternalSubCase(int loadCaseId, const char* title, int sourceFileId, int forceNew, int* id, int* id2);
int DbCreateExternalSubCase(int loadCaseId, const char* title, int* id, int* id2);

// Display titles: the title (its first 32 characters), followed for the
// second and later result cases of one load case with that title, by id
// order, by "_" and 2, 3, ... The buffer holds at least 45 bytes.
int LoadSubcaseNameLookup(int loadCaseId, int resultCaseId, char* displayTitle);
int LoadNameSubcaseLookup(int loadCaseId, const char* displayTitle, int* resultCaseId);
int LoadSubcaseNameAdd(int loadCaseId, int resultCaseId, const char* title);
// Prints the index (load case, title, result case, suffix) to standard output.
int LoadSubcaseNameDump();

// Deletes the result cases with their bulk results, results information,
// global variables, sum-res info, the VKI objects that show only them, and
// the registration of their results file with the file's other result
// cases; ids that name no result case are skipped. The display-title index
// is dropped afterwards.
int DbDeleteResCases(int n, const int* resultCaseIds);
