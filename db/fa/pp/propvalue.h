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

// Beam-section forms. A beam region stores its section id in property 39;
// for the section kinds 4013, 4014 and 4072 the beam-section library turns
// that property into the words derived from the section and computes their
// values. The library supplies the three entries below at start-up; without
// it no word is derived and the stored values are used.
struct DbBeamSectionPropHooks {
  // derived 1 with the value and its data type when the library has one.
  int (*value)(int kind, int regionId, int propId, int* derived, float* value, int* dataType, int* fieldId);
  // 1 when the library answers for the property (it then adjusted count).
  int (*adjustCount)(int kind, int propId, int* count);
  // Replaces property 39 in the list by the section's words.
  int (*expandList)(int kind, int count, int* propIds);
};
void DbSetBeamSectionPropHooks(const DbBeamSectionPropHooks& hooks);
void DbResetBeamSectionPropHooks();

// DbFCountProps plus the section's words (the walk stops at the first
// property the library answers for).
int DbBsCountProps(int sectionKind, int regionId, int* count);
// The region's property ids, expanded by the library; propIds holds the
// count that DbBsCountProps gives.
int DbBsGetPropsByRegion(int sectionKind, int reserved, int regionId, int* propIds);
// The library's computed value when it has one (a real as value, 0, 0),
// else the stored value as DbGetPropValue reads it.
int DbBsGetPropValue(int sectionKind, int regionId, int propId, int* materialId, int* dataType, int* intValue,
                     float reals[3], char charValue[32], int* cid, int* nodeId, int* fieldId);

// Prints the relation to standard output.
void DbDumpPhysPropValue();
