// Records that the load/BC display hands to the marker creation: the display
// set-up of one load/BC, one input-data row of a variable, one entity of an
// application region, and the display definition of a variable.
#pragma once

#include <cstdint>

struct LbcDisplaySetup {
  std::int32_t lbcId;
  std::int32_t lbcTypeId;
  // Frame of the markers of each application region: -1 none (values along
  // the normal, or vectors in the location's frame), 0 global, else an id.
  std::int32_t frameIds[3];
  float scale;
  std::uint8_t category;
  std::uint8_t targetElemDims[3];
  std::uint8_t dynamicFlag;
  std::uint8_t regionCount;
  std::uint8_t rowCount;
};

// One input-data row of a variable as the display reads it.
struct LbcDisplayRow {
  std::int32_t variableId;
  std::uint8_t dataType;        // 1 integer constant, 5 field reference, others as stored
  std::uint8_t scalarOrVector;  // 1 for a vector
  std::uint8_t dynamicFlag;
  std::uint8_t evalFlag;  // 1: values given per location
  std::int32_t integerValue;
  float values[3];
  std::int32_t fieldIds[3];
  std::int32_t dynFieldIds[3];
  std::int32_t appRegionIds[3];
  std::int32_t nodeId;  // reference id of a field-reference row
  std::int32_t nullComponentFlags[3];
  std::uint8_t anyNull;
};

// One entity of an application region.
struct LbcDisplayEntity {
  std::int32_t entityId;
  std::int32_t locationCount;
  std::int32_t appRegionId;
  std::int16_t entityType;  // shape code: 123 node, 124 element, 1154 edge of a 2-D element, region codes
  std::int16_t subId;
  std::int16_t chainFlag;  // curves of a chain: 0 entered at curve coordinate 0.5 or more, else 1
};

struct LbcVarDisplayDefn {
  std::int32_t variableId;
  std::int32_t graphSymbol[3];  // per application region; 201, 202 the general-field symbols
  std::int32_t connectLabel[4];
  std::int32_t anchorStyle[3];
  std::int32_t displayType[3];
  std::int32_t evalFlag;
  std::int16_t colorboxId;
  char resolveConflict;
  char normalDirFlag;  // 1, 3: direction sign -1; 2, 4: +1
};

// Most evaluation locations of one FEM entity.
constexpr int LBE_MAX_ENTITY_LOCATIONS = 64;

// One FEM entity of the entity-by-entity marker path: what it is, its
// element topology and node count (1 for a node), its element sub-entity
// code (17 face, 18 edge, 1018 edge of a load/BC whose values act along the
// normal, 0 otherwise) and its evaluation locations with their normals.
struct LbeEntitySetupRecord {
  std::int32_t entityType;  // 123 node, 124 element, 153 face, 154 edge
  std::int32_t topologyId;
  std::int32_t nodeCount;
  std::int32_t entityId;
  std::int32_t entitySubId;
  std::int32_t subCode;
  std::int32_t locationCount;
  float locations[3 * LBE_MAX_ENTITY_LOCATIONS];
  float normals[3 * LBE_MAX_ENTITY_LOCATIONS];
};
