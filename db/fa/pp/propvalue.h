// Property values of property regions: relation 39 (phys_prop_value) of the
// in-memory database, one row per (region, property), indexed by region_id
// (region, property) and node_id (node, region, property; rows with a node).
#pragma once

#include <cstdint>

// Stored row layout (80 bytes).
struct DbPhysPropValueRecord {
  std::int32_t regionId;    // RID
  std::int32_t physPropId;  // PID
  std::int8_t dataType;     // TYPE (low byte of a 32-bit slot)
  std::int8_t reserved[3];
  std::int32_t intValue;    // INT_VAL (0 for data types 11 and 12)
  float realValues[3];      // REAL_VALUES
  char charValue[32];       // CHAR_VALUE, NUL-terminated
  std::int32_t nodeId;      // NID, 0 for none
  std::int32_t cid;         // CID
  std::int32_t fieldId;     // FID
  std::int32_t materialId;  // MID
  std::int32_t sid;         // SID: the integer of data types 11 and 12
};
static_assert(sizeof(DbPhysPropValueRecord) == 80, "phys_prop_value rows are 80 bytes");

// Lowest property id of the region_id key.
constexpr std::int32_t DB_PROP_ID_LOWEST = -32768;

int DbCreatePhysPropValue(int regionId, int propId, int materialId, int dataType, int intValue, const float reals[3],
                          const char charValue[32], int nodeId, int cid, int fieldId);
int DbMemInsertPropValue(const DbPhysPropValueRecord* record);
// Note the order of the outputs: CID before the node id.
int DbGetPropValue(int regionId, int propId, int* materialId, int* dataType, int* intValue, float reals[3],
                   char charValue[32], int* cid, int* nodeId, int* fieldId);
int DbMemGetPropValue(int regionId, int propId, const DbPhysPropValueRecord** out);
int DbMemSetPropValueFieldId(int regionId, int propId, int fieldId);
int DbDeletePhysPropValue(int regionId, int propId);

// Read walks (one shared cursor) and the write walk (a cursor of its own).
int DbMemInitPropValuesByRegion(int regionId);
int DbMemInitAllPropValues();
const DbPhysPropValueRecord* DbMemNextPropValueOfRegion(int regionId);
const DbPhysPropValueRecord* DbMemNextPropValue();
int DbMemCountPropValuesOfRegion(int regionId, int* count);
int DbMemInitPropValuesForWrite(int regionId);
DbPhysPropValueRecord* DbMemNextPropValueForWrite();

int DbMemDeletePropValuesOfRegion(int regionId);
int DbRenumberPropValuePropId(int oldPropId, int newPropId);
int DbMemRenumberPropValueNode(int oldNodeId, int newNodeId);
int DbMemIsNodeInPropValues(int nodeId);
int DbMemDeletePropValuesOfNode(int nodeId);
int DbMemRenumberPropValueMaterial(int oldMaterialId, int newMaterialId);

// Number of values of a region, and their property ids in property order
// (at most count of them).
int DbFCountProps(int regionId, int* count);
int DbFGetPropsByRegion(int count, int regionId, int* propIds);

// Prints the relation to standard output.
void DbDumpPhysPropValue();
