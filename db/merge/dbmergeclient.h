// Client entities (user-data rows) of the merge database read into records
// of their own: id, label, client type and the logical, integer and real
// arrays, and the strings kept in the entity's string rows. Records come from the tracked allocator (application 7) and
// are released with pdmMergeFreeClientEntity.
#pragma once

#include <cstdint>

struct pdmMergeClientEntityRecord {
  int32_t id;
  int32_t label;
  int32_t clientType;
  int32_t logicalCount;
  int32_t integerCount;
  int32_t realCount;
  int32_t stringCount;
  int32_t maxStringLength;
  int32_t* logicals;  // null when the count is 0
  int32_t* integers;
  float* reals;
  char** strings;  // each maxStringLength characters and a terminator
};

int pdmMergeCountClientEntities();
int pdmMergeMinClientEntityId();
int pdmMergeMaxClientEntityId();
int pdmMergeMinClientEntityLabel();
int pdmMergeMaxClientEntityLabel();
int pdmMergeFirstClientEntity();
pdmMergeClientEntityRecord* pdmMergeNextClientEntity();
// 0 with the record, or 0 with null for an absent id; 13000210, 13000213.
int pdmMergeGetClientEntity(int id, pdmMergeClientEntityRecord** record);
// 13000213 for a label that no entity has.
int pdmMergeGetClientEntityByLabel(int label, pdmMergeClientEntityRecord** record);
int pdmMergeReadClientLogicals(int id, pdmMergeClientEntityRecord* record);
int pdmMergeReadClientIntegers(int id, pdmMergeClientEntityRecord* record);
int pdmMergeReadClientReals(int id, pdmMergeClientEntityRecord* record);
int pdmMergeReadClientStrings(int id, pdmMergeClientEntityRecord* record);
void pdmMergeFreeClientEntity(pdmMergeClientEntityRecord* record);
