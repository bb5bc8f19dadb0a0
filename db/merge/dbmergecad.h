// CAD models and model tags, property values of physical property regions,
// and the geometry associations and analysis ids of nodes and elements, read
// from the rolled-in relations of the merge database (the twins of the open
// database's readers of the same relations). Ids are the merge database's.
#pragma once

#include <cstdint>

constexpr int PDM_MERGE_STS_NO_CAD_MODEL = 13000133;

// ---- CAD models and tags (13000133 when no CAD model is found; 13000213 for tags) -------------
int pdmMergeGetFirstCadModel(int* id);
int pdmMergeGetNextCadModel(int* id);
int pdmMergeFindCadModel(int id, int32_t reference[2]);
int pdmMergeGetCadModelReadKeyId(int id, const void** address);
int pdmMergeFindCadModelTag(int tagId, int32_t reference[2]);
int pdmMergeGetCadModelTagReadKeyId(int tagId, const void** address);
int pdmMergeGetFirstModelTagOfEntity(int type, int id, int* tagId);
int pdmMergeGetNextModelTagOfEntity(int* tagId);
// Name (at most length characters) of the first CAD model of a kind.
int pdmMergeGetCadModelNameByKind(int kind, char* name, int length);
// Id of the CAD model of a kind whose name has the same characters before its
// first blank as `name` before its first blank.
int pdmMergeGetCadModelIdByName(int kind, const char* name, int* id);

// ---- property values of a region (phys_prop_value rows in key order) ------------------------
struct pdmMergePropValueRecord {
  int32_t propertyId;
  int32_t materialId;
  int32_t dataType;
  int32_t intValue;
  float realValues[3];
  char charValue[256];  // at most 32 characters of the row, terminated
  int32_t nodeId;
  int32_t frameId;
  int32_t fieldId;
  int32_t sectionId;
};
int pdmMergeCountPropValues(int regionId);
int pdmMergeInitPropValuesByRegion(int regionId);
// The current row (80 stored bytes), null at the end; steps the cursor.
const void* pdmMergeNextPropValueByRegion(int regionId);
// count records of the region's rows (at most count), allocated under
// application 7 into *values (null and 0 for a count of 0 or less); 0 or
// 13000210. The caller releases the array with MEM_FREE(7, ...).
int pdmMergeGetPropValues(int regionId, int count, pdmMergePropValueRecord** values);

// ---- node and element geometry -------------------------------------------------------------
// Without an association: zeros and status 0.
int pdmMergeGetNodeGeometry(int nodeId, int* type, int* geometryId, float position[3]);
int pdmMergeGetNodeAnalysisIds(int nodeId, int* analysisId, int* referenceId);
int pdmMergeGetElementGeometry(int elementId, int* type, int* geometryId);
