// Marker records of the load/BC display: the working record, one per symbol
// made by the marker builders, and its resolved 108-byte form, the record of
// the marker paged array, its scratch file and the database's marker tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/fa/lbc/marker.h"

struct MarkerRecord {
  std::int32_t lbcId;
  std::int32_t entityType;  // 123 node, 124 element, 153 face, 154 edge, 1154 edge of a 2-D element
  std::int32_t entityId;
  std::uint16_t entitySubId;  // face or edge number; 0 for nodes and whole elements
  float location[3];
  float vector[3];
  std::int16_t faType;  // colour-box id of the load/BC type
  char vectorType;      // symbol code; 't' for a tie marker
  char anchorStyle;
  std::int32_t variableId;
  char useLocationFlag;  // 1 when location is an explicit point
  char component;        // 1 to 6 for a per-component marker, else 0
  char label[33];
  char labelStyle;
  std::int32_t cFrame;  // 0 or less: the global frame
  char inhibitAltCidDisplay;
  char conflictResolutionFlag;
  // [0] load/BC type, [1] variable, [2] category, [3] target element
  // dimension, [4] the resolution's verdict.
  std::int32_t conflictResolution[5];
  std::int32_t markerIndex;
  std::int16_t position;  // evaluation location within the entity, from 0
};

// Little-endian, no padding beyond the reserved byte at 83.
struct MarkerEntityRecord {
  std::int32_t lbcId;
  std::int32_t entityType;
  std::int32_t entityId;
  std::int32_t entitySubId;
  float location[3];
  float normal[3];
  std::int32_t faType;
  char vectorType;
  char anchorStyle;
  char label[33];
  char useLocationFlag;
  char labelStyle;
  char inhibitAltCidDisplay;
  char conflictResolutionFlag;
  char reserved;
  std::int32_t cFrame;  // -1: none
  std::int32_t conflictResolution[5];
};
static_assert(sizeof(MarkerEntityRecord) == 108, "marker entity record layout");
static_assert(offsetof(MarkerEntityRecord, normal) == 28 && offsetof(MarkerEntityRecord, faType) == 40 &&
                  offsetof(MarkerEntityRecord, vectorType) == 44 && offsetof(MarkerEntityRecord, label) == 46 &&
                  offsetof(MarkerEntityRecord, useLocationFlag) == 79 && offsetof(MarkerEntityRecord, cFrame) == 84 &&
                  offsetof(MarkerEntityRecord, conflictResolution) == 88,
              "marker entity record offsets");
static_assert(offsetof(DbMarkerEntityRecord, cFrameId) == offsetof(MarkerEntityRecord, cFrame) &&
                  offsetof(DbMarkerEntityRecord, label) == offsetof(MarkerEntityRecord, label) &&
                  offsetof(DbMarkerEntityRecord, conflictResolution) ==
                      offsetof(MarkerEntityRecord, conflictResolution),
              "the database's marker entity record has the same layout");

// The resolved form of a working record: the fields copied as they are
// (sub-id and faType widened, the label cut to 32 characters), normal from
// vector and cFrame from the working frame; markerIndex, position, component
// and variableId are not carried (conflictResolution[1] keeps the variable).
MarkerEntityRecord LbcMarkerEntityFromRecord(const MarkerRecord& record);
// The same record as the database's marker tables take it.
DbMarkerEntityRecord LbcMarkerEntityForDb(const MarkerEntityRecord& record);
