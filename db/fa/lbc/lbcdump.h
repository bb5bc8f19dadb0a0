// Diagnostic dumps of the marker and LBC tables to standard output: whole
// tables, or the rows of one key (in the key order of the table's index). A
// table's header shows its row count; an empty table prints its empty
// message. The LBC marker tables live in the in-memory relations 11 and 12;
// the other tables are read where the access functions keep them.
#pragma once

#include <cstddef>
#include <cstdint>

// Row of the in-memory LBC marker relation (11).
struct DbLbcMarkerRecord {
  std::int32_t markerId;
  std::int32_t lbcId;
  float dynamicEvalValue;
  std::uint8_t useFlag;
  std::uint8_t displayLines;
  std::uint8_t padding[2];
};
static_assert(sizeof(DbLbcMarkerRecord) == 16, "LBC marker record layout");

// Row of the in-memory LBC marker entity relation (12).
struct DbLbcMarkerEntityRecord {
  std::int32_t markerId;
  std::int32_t entityType;
  std::int32_t entityId;
  std::int32_t entitySubId;
  float location[3];
  float normal[3];
  std::uint16_t colorBoxId;
  std::uint8_t vectorType;
  std::uint8_t anchorStyle;
  std::int32_t variableId;
  std::uint8_t useLocationFlag;
  std::uint8_t displacementDof;
  char label[33];
  std::uint8_t labelStyle;
  std::int32_t cFrameId;
  std::uint8_t inhibitAltCidDisplay;
  std::uint8_t conflictResolutionFlag;
  std::uint8_t padding1[2];
  std::int32_t conflictResolution[5];
  std::int32_t order;
  std::uint16_t entityOrder;
  std::uint8_t padding2[2];
};
static_assert(sizeof(DbLbcMarkerEntityRecord) == 120 && offsetof(DbLbcMarkerEntityRecord, cFrameId) == 84,
              "LBC marker entity record layout");

void DbDumpMarker();
void DbDumpMarkerById(int markerId);
void DbDumpMarkerEntity();
void DbDumpMarkerEntity2();
void DbDumpMarkerEntityById(int markerId);
void DbDumpMarkerEntityByEntity(int entityType, int entityId);
void DbDumpLbcMarker();
void DbDumpLbcMarkerById(int markerId);
void DbDumpLbcMarkerByLbc(int lbcId);
void DbDumpLbcMarkerEntity();
void DbDumpLbcMarkerEntity2();
void DbDumpLbcMarkerEntityById(int markerId);
void DbDumpLbcMarkerEntityByEnt(int entityType, int entityId);
void DbDumpLbcMarkerInMarker();
void DbDumpLbc();
// "The specified LBC ID (%d) does not exist." when the first row at or after
// the id has another id.
void DbDumpLbcById(int lbcId);
void DbDumpLbcData();
void DbDumpLbcDataByLbc(int lbcId);
void DbDumpLbcAppRegion();
void DbDumpLbcAppRegionByLbc(int lbcId);
void DbDumpLbcAppRegionByEntity(int entityType, int entityId);
void DbDumpLbcFemRegion();
void DbDumpLbcFemRegionByLbc(int lbcId);
void DbDumpLbcFemRegionByEntity(int entityType, int entityId);
void DbDumpLbcFemData();
void DbDumpLbcFemDataByLbc(int lbcId);
void DbDumpLbcFemDataByRegion(int femRegionId);
