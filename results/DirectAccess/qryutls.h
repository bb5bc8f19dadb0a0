// Load-case and result-case titles and the global-variable lists of the
// solver database readers.
#pragma once

struct DraListNode;

// One global variable of a result case: its row of the standard table (1 to
// 10), its value and a name (empty: the standard row's name).
struct QryGlobalVar {
  int id;
  float value;
  char name[81];
};

// The name (80 characters) of row 1 to 10 of the standard global-variable
// table; null for another row.
const char* QryUtlsGlobalVarName(int row);
// Numeric form (1 real, 2 imaginary) and associated row (0 for none) of row
// 1 to 10 of the standard table; 1 and 0 for another row.
void QryUtlsGlobalVarForm(int row, int* form, int* associated);
// Inserts the variable (kept in ascending id order) or replaces the value of
// the one with that id; the new list head. *status 0, or 1 when no memory
// is left (the list unchanged).
DraListNode* QryUtlsAddGlobalVar(DraListNode* list, int id, float value, const char* name, int* status);
// The value of variable `id`, or 0 with *status 10002 when the list does not
// hold it.
float QryUtlsGetGlobalVarValue(const DraListNode* list, int id, int* status);
// Frees the variables and the list.
void QryUtlsFreeGlobalVars(DraListNode* list);

// Name (80 characters, blank-filled) and description (256, blank-filled) of
// a load case, and its type: 2 for the time and frequency dependent
// analysis codes 2 and 3, else 1. The name is the title, or "Load Case <id>"
// when the title is blank or shortName is set; the description is the
// title, subtitle and label on three lines. *sequence is set to 0.
void QryUtlsBuildLoadCaseTitle(int project, int superelement, int path, int analysisCode, int loadCaseId,
                               const char* title, const char* subtitle, const char* label, const char* prefix,
                               float realValue, int intValue, int shortName, char* name, char* description,
                               int* sequence, int* type);
// Title (80 characters, blank-filled) of a result case: the analysis kind,
// "Design Cycle <n>" when designCycle > 0, then "<name> = <value>" for each
// global variable, separated by ", ". *status 0.
void QryUtlsBuildResultCaseTitle(const DraListNode* globalVars, int analysisCode, int designCycle, int secondCycle,
                                 char* title, int* status);

// The primary (ids 1 to 168) and secondary (ids 1 to 164) result-type name
// of an id, blank-padded to 80 characters and terminated at [80]; 80 blanks
// for an id the name tables do not hold.
void QryGetPrimaryResultName(int id, char* name);
void QryGetSecondaryResultName(int id, char* name);
