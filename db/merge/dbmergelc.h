// Load cases of the merge database: count, smallest and largest id, one walk,
// fetch by id or name into one static record, and the assigned load sets and
// combined cases of a load case. Ids are the merge database's.
#pragma once

#include <cstdint>

constexpr int PDM_MERGE_STS_NO_LOAD_CASE = 13000052;

struct pdmMergeLoadCaseRecord {
  int32_t id;  // -1 while a fetch has found nothing
  char name[80];
  int32_t type;
  char description[256];
  float mapVariable;
  int32_t dynamicLoadCase;
  float scale;
};

int pdmMergeCountLoadCases();
int pdmMergeMinLoadCaseId();
int pdmMergeMaxLoadCaseId();
int pdmMergeFirstLoadCase();
// The static record filled from the next load case; null at the end or on a failure.
pdmMergeLoadCaseRecord* pdmMergeNextLoadCase();
// The next name (at most 80 characters); 0, or 1 at the end.
int pdmMergeNextLoadCaseName(char* name);
// 0; 13000052 (the record's id -1) when absent; 13000213 for an engine failure.
int pdmMergeGetLoadCase(int id, pdmMergeLoadCaseRecord** record);
int pdmMergeGetLoadCaseByName(const char* name, pdmMergeLoadCaseRecord** record);
// 0 for an absent load case. The arrays hold the count.
int pdmMergeCountAssignedLoadSets(int id);
int pdmMergeGetAssignedLoadSets(int id, int* lbcIds, int* priorities, float* scales);
int pdmMergeCountCombinedCases(int id);
int pdmMergeGetCombinedCases(int id, int* ids, double* scales);
