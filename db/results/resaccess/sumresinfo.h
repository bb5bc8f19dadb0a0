// The summary of which results are present: one row per (result case,
// result type) whose values were written, with the primary and secondary
// result of the type and the class of the values. Every change sets the
// integer preference 1400 to 1.
#pragma once

constexpr int DB_STS_RESULT_TYPE_NOT_FOUND = 13000060;
constexpr int DB_PREF_SUM_RES_CHANGED = 1400;

// Registers the pair (a registered pair, or the one registered last, is
// left as it is). Result type 0 forgets the last registration. 13000060 or
// 13000053 when the result type or case does not exist.
int SumResInfoInsert(int resultTypeId, int resultCaseId, int dataType);
// 0 and the data type when the pair is registered, else 1.
int SumResInfoGetDataType(int resultCaseId, int resultTypeId, int* dataType);
int SumResInfoCountForResCase(int resultCaseId);
int SumResInfoGetResTypes(int resultCaseId, int* resultTypeIds);
int SumResInfoCountByPriSec(int resultCaseId, int primaryId, int secondaryId);
int SumResInfoGetResTypesByPriSec(int resultCaseId, int primaryId, int secondaryId, int* resultTypeIds);
int SumResInfoIsElementData(int resultCaseId, int resultTypeId);
int SumResInfoIsNodalData(int resultCaseId, int resultTypeId);
int SumResInfoDataTypeAtLeast28(int resultCaseId, int resultTypeId);
// The SQL code of the removal (0, 100 or negative).
int SumResInfoDelete(int resultCaseId, int resultTypeId);
void SumResInfoDeleteForResCase(int resultCaseId);
void SumResInfoDeleteForResType(int resultTypeId);

// Makes undo and close of the database forget the last registration.
void SumResInfoRegisterSessionListeners();
