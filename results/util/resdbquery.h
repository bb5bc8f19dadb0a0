// Queries of what the results tables hold: load cases and their result
// cases, the result types of result cases with their titles, the layers of
// a result, global-variable names and values, and result cases selected by
// a global variable. Nothing is written to the database. The script forms
// fill vectors; the plain-function forms (ResUtlC...) fill caller arrays.
#pragma once

#include <string>
#include <vector>

struct ResultTypeRec;

constexpr int RESUTL_STS_NOTHING_FOUND = 4500009;
constexpr int RESUTL_STS_BAD_SELECTION = 4500013;

// ---- load cases and result cases ------------------------------------------------------------

// The load cases that have result cases, in database order, with their
// numbers of result cases; the arrays hold room for every load case.
int ResUtlCGetLoadcases(int* count, int* loadCaseIds, int* resultCaseCounts);
int ResUtlGetLoadcases(std::vector<int>* loadCaseIds, std::vector<int>* resultCaseCounts);
// The result cases of a load case, by id.
int ResUtlCGetSubcases(int loadCaseId, int* count, int* resultCaseIds);
int ResUtlGetSubcases(int loadCaseId, std::vector<int>* resultCaseIds);
// The number of result cases over all load cases (0 when unreadable).
int ResDbCountResultCases();
// The result case ids of every load case; 13000052 without load cases.
int ResDbGetResCaseIdList(std::vector<int>* ids);

// ---- result types -----------------------------------------------------------------------------

// The title of a result type from its labels (trailing blanks, tabs and
// newlines removed in place): "primary, secondary" when short enough, else
// the primary's first word, else "*, " and the secondary. Room for 81.
void ResDbMakeTitle(char* primary, char* secondary, char* title);
// The distinct result types of the result cases (the first of an associated
// pair only), sorted by primary then secondary id, with their titles (slots
// of 81). 0, or 1 when none was found.
int ResDbGetResultsRc(int count, const int* resultCaseIds, int* number, int* primaryIds, int* secondaryIds,
                      int* resultTypeIds, char (*titles)[81]);
int ResDbGetNbrOfResTypes();
// The primary and secondary ids of the result types of the (load case,
// result case) pairs; 4500009 when there are none. Arrays with room for
// ResDbGetNbrOfResTypes entries.
int ResUtlCGetResultIds(int count, const int* loadCaseIds, const int* resultCaseIds, int* number, int* primaryIds,
                        int* secondaryIds);
int ResUtlGetResultIds(int count, const int* loadCaseIds, const int* resultCaseIds, std::vector<int>* primaryIds,
                       std::vector<int>* secondaryIds);
// The data type the result case records for the pair; 0 when it does not
// resolve.
int ResUtlGetResultType(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int* dataType);
// The result type of the pair in the result case (its partner of a complex
// pair when the first member has form 2 or 4); record->id 0 when none.
int ResUtlFindResultType(int resultCaseId, int primaryId, int secondaryId, ResultTypeRec* record);

// ---- layers -------------------------------------------------------------------------------------

// The layer positions of a result with their labels ("Layer %d At %s").
int ResUtlGetResultLayers(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, std::vector<int>* layerIds,
                          std::vector<std::string>* labels);
// The same with the section labels in 80-character slots of caller arrays.
int ResUtlCGetResultLayers(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int* count, int* layerIds,
                           char (*labels)[80]);
int ResUtlCGetNumLayers(int loadCaseId, int resultCaseId, int primaryId, int secondaryId, int* count);

// ---- global variables ---------------------------------------------------------------------------

int ResUtlGetGlobalVars(std::vector<std::string>* names);
int ResUtlGetGVsForResCases(int count, const int* resultCaseIds, std::vector<std::string>* names);
int ResUtlGetGVsForLoadCase(int loadCaseId, std::vector<std::string>* names);
// Every distinct name (80-character slots, a slot for each) ordered by the
// id of the first variable that has it; *count its number.
int ResUtlCGetGlobalVars(int* count, char (*names)[80]);
// 1 when the list of result cases cannot be built or no name is found.
int ResDbGetAllLcVars(int* count, int* keys, char (*names)[80]);
// Both texts lose their trailing blanks (in place); -1, 0 or 1.
int ResDbCompareTrimmed(char* a, char* b);
// The values of the result case's first variable of that name (trailing
// blanks ignored); count and values untouched when there is none.
int ResUtlCGetGlobalVarForLc(int loadCaseId, int resultCaseId, const char* name, int* count, float values[6]);

// ---- selection by a global variable ---------------------------------------------------------------

// The result cases of the load case whose variable's component (1-based)
// passes the test of the letter: "a" v >= second, "b" first <= v <= second,
// "o" outside, "u" v <= first (any case; others 4500013). Cases without the
// variable are kept. 4500009 for a load case without result cases.
int ResUtlGetSubcasesByGV(int loadCaseId, const char* name, int component, float first, float second,
                          const char* letter, std::vector<int>* resultCaseIds);
// As above into a caller array of `capacity` (in *count): the ids of every
// kept case up to the capacity; *count the number whose variable was found
// and passed.
int ResUtlCGetSubcasesByGV(int loadCaseId, const char* name, int component, float first, float second, char letter,
                           int* count, int* resultCaseIds);
