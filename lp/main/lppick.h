// Pick records: pick-list text to arrays of fixed pick records and back,
// duplicate removal, and the highest-label queries behind "#".
#pragma once

struct LpEvalStore;
struct LpNode;

// One picked entity.
struct LpPickRecord {
  int parseClass;     // keyword row: 3 geometry, 4 FEM
  int parseSubclass;  // code in that row
  int parseSubclassId;
  int context[3];  // sub-entity positions, outermost first; 0 for none
};

// Text to records; the caller frees the array (application id 11). On
// failure no array and count 0.
int LpStringToPicklist(const char* text, LpPickRecord** records, int* count);
// Removes duplicates in place: typed classes first, ascending, then the
// other records in their first order.
int LpArrRemDupl(int* count, LpPickRecord* records);
// Records to compressed text; the caller frees the text (application id 11).
int LpPicklistToString(const LpPickRecord* records, int count, int sort, char** text, int* length);
// Ids of one range: 0 or 14000298.
int LpRangeCount(int first, int last, int step, int* count);
// Sorts ids ascending and drops repeats.
void LpSortUniqueIds(int* count, int* ids);
// Writes the records in the given order as list text and reads it into the store.
int LpPickRecordsToListText(LpEvalStore* store, const LpPickRecord* records, const int* order, int count,
                            LpNode** list);
int LpComparePickRecords(const void* a, const void* b);
// order gets 0..count (count + 1 entries), the first count sorted.
int LpSortPickRecordIndex(LpEvalStore* store, const LpPickRecord* records, int count, int** order);
// Releases a block of the store's heap; blocks live until the store's clean-up.
int LpFreeHeapSpace(LpEvalStore* store, void* block);

int LpMaxPointLabel(int* label);
int LpMaxCurveLabel(int* label);
int LpMaxSurfaceLabel(int* label);
int LpMaxSolidLabel(int* label);
int LpMaxPlaneLabel(int* label);
int LpMaxVectorLabel(int* label);
// The decoder's largest surface (curve) label.
int LpDecoderMaxId(int* label);
int LpDecoderMaxId2(int* label);
