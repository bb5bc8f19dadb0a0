// Result types in three levels (primary result, secondary result, result
// type in one numerical form), their creation from labels with reuse of
// existing rows, pairing, queries, and which result types a result case
// holds. Labels are at most 79 characters; trailing blanks do not count.
#pragma once

#include "db/results/resload/dbsubcase.h"

constexpr int DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND = 13000071;
constexpr int DB_STS_RESULTS_NO_MEMORY = 13000211;

struct ResultTypeRec {
  int id;
  int primaryId;
  int secondaryId;
  int numericalForm;
  int unitType;
  char createdByCode[80];
  char primaryLabel[80];
  char secondaryLabel[80];
  int associatedId;
};

struct PriSecInfo {
  int elementFlag;
  int dataType;
  int numericalForm;
  int count;
  int cidFlag;
};

int DbGetPriResId(const char* label, int* id);
int DbGetSecResId(int primaryId, const char* label, int* id);
int DbGetPriResLabel(int primaryId, char* label);
int DbGetSecResLabel(int primaryId, int secondaryId, char* label);
// Fills the record of rec->id.
int DbGetResultType(ResultTypeRec* rec);
int DbGetResDataType(int resultTypeId, int* dataType);

// The result types of the result case's sum-res info rows (13000054 when
// none), in an array the caller releases with MEM_FREE(MEM_APPL_DB, ...).
int DbBulkGetAllResTypesForResCase(int resultCaseId, DbIdArray* ids);
int DbBulkGetResTypesForPriSec(int resultCaseId, int primaryId, int secondaryId, DbIdArray* ids);
// flag 1 when the result case holds element-class data for the type.
int DbCheckResTypeInResCase(int resultCaseId, int resultTypeId, int* flag);
int DbBulkGetPriSecInfo(int resultCaseId, int primaryId, int secondaryId, PriSecInfo* info);
// The number of distinct result types with bulk results for the entity.
int DbFCountResultTypesForElement(int entityId, int* count);

// The first result type of the pair, whatever its numerical form; false
// when the pair has none.
bool DbResultTypeOfPair(int primaryId, int secondaryId, int* resultTypeId);

// Creates what is missing of n (primary, secondary, numerical form) entries
// and gives their result type ids. Labels come in blank-padded 80-character
// fields; dataTypes holds one element per secondary result created.
int DbFCreateResTypes(int n, const char* primaryLabels, const char* secondaryLabels, const int* dataTypes,
                      const int* numericalForms, const char* createdBy, const int* unitTypes, int* ids);
// Pairs first[i] with second[i] both ways.
int DbFAssocResTypes(int n, const int* first, const int* second);
int DbCreateResInfo(int resultCaseId, int resultTypeId, int layerPositionId, int unused, int resultsClass,
                    short cidType);
