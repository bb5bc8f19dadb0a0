// Fields of the merge database read into records of their own: the header,
// and the definition data of the definition type (function texts, value
// tables, the group and per-entity values of a FEM field, stored values with
// their independent-variable table, general terms). Per-entity values come
// from the merge database's field value relations. Ids are the merge
// database's; records come from the tracked allocator (application 7) and
// are released with pdmMergeFreeField.
#pragma once

#include <cstdint>

constexpr int PDM_MERGE_STS_NO_FIELD = 13000127;
constexpr int PDM_MERGE_STS_NO_FIELD_ROW = 13000086;
constexpr int PDM_MERGE_STS_BAD_DATA_TYPE = 13000174;

struct pdmMergeFieldFunctionRecord {
  int32_t sizes[3];
  char texts[3][256];
};

struct pdmMergeFieldTableRecord {
  int32_t linear;
  int32_t xCount, yCount, zCount, dynCount;
  float* x;  // one block: x, y, z, dynamic values, then the values
  float* y;
  float* z;
  float* dyn;
  float* values;
};

struct pdmMergeFemValueRecord {
  int32_t method;
  int32_t sequence;
  int32_t elementId;
  int32_t face;
  int32_t edge;
  int32_t nodePosition;
  int32_t nodeId;
  float* values;  // points per record x values per point
};

struct pdmMergeFieldFemRecord {
  int32_t groupId;
  int32_t resultElemId;
  int32_t resultNodeId;
  int32_t valueCount;
  pdmMergeFemValueRecord* values;
};

struct pdmMergeFieldGeneralTerm {
  int32_t termFieldId;
  int32_t functionType;
  int32_t termId;
  int32_t dataLength;
  char* data;
};

struct pdmMergeFieldRecord {
  int32_t id;
  char name[32];
  int16_t fieldObject;
  int16_t fieldType;  // 0 scalar, 1 vector, 2 tensor
  int16_t entityType;
  int32_t entityId;
  int32_t extrapolationOption;
  int16_t frameType;
  int32_t frameId;  // -1 without a frame
  int32_t nvar;
  int32_t ivar[3];
  int32_t spatialDynVar;
  int16_t definitionType;  // 0 function, 1 table, 2 FEM, 3 stored values, 5 general
  int32_t dataCount;
  void* data;
  pdmMergeFieldRecord* companion;  // independent-variable table of stored values
};

int pdmMergeCountFields();
int pdmMergeMinFieldId();
int pdmMergeMaxFieldId();
int pdmMergeFirstField();
pdmMergeFieldRecord* pdmMergeNextField();
int pdmMergeNextFieldName(char* name);
// 0; 13000127 when absent; 13000213 for an engine failure; a definition
// reader's status (13000086, 13000210, 13000174) with nothing handed out.
int pdmMergeGetField(int id, pdmMergeFieldRecord** record);
int pdmMergeGetFieldByName(const char* name, pdmMergeFieldRecord** record);
void pdmMergeFreeField(pdmMergeFieldRecord* record);

int pdmMergeReadFieldData(pdmMergeFieldRecord* record);
int pdmMergeReadFieldFunction(pdmMergeFieldRecord* record);
int pdmMergeReadFieldTable(pdmMergeFieldRecord* record);
int pdmMergeReadFieldFem(pdmMergeFieldRecord* record);
int pdmMergeReadFieldGeneral(pdmMergeFieldRecord* record);
int pdmMergeCountFieldGeneralTerms(const pdmMergeFieldRecord* record);
int pdmMergeReadFemValues(pdmMergeFieldRecord* record);

// Value rows of one key in the element and node value relations.
int pdmMergeInitFemElemRows(int key);
const void* pdmMergeNextFemElemRow(int key);
int pdmMergeCountFemElemRows(int key);
int pdmMergeInitFemNodeRows(int key);
const void* pdmMergeNextFemNodeRow(int key);
int pdmMergeCountFemNodeRows(int key);
