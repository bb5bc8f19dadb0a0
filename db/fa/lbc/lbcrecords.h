// Fixed records in which LBCs, their input data, their application-region
// entities and their evaluated FE regions and data are handed to callers.
// Each has the layout of a row of the matching in-memory relation.
#pragma once

#include <cstddef>
#include <cstdint>

// Plain data without pointers, so a structure assignment copies the whole record, as
// pdmMergeGetLbc does.
struct DbLbcRecord {
  std::int32_t id;
  char name[33];
  std::uint8_t targetElemDim[3];
  std::int32_t cFrameId;  // -1 for none
  float scaleFactor;
  std::int32_t lbcTypeId;
  std::uint8_t category;
  std::uint8_t appRegionCouple;
  std::uint8_t dynamicFlag;
  std::uint8_t allFem[3];
  std::uint8_t appRegionOrder;
  std::uint8_t equivFlag;
  std::uint8_t modAcidFlag;
};
// The 4, 33 and 3 bytes of the first three fields put cFrameId at 40 without a gap. Only two
// offsets are checked, so swapping equally wide fields between them would still compile.
static_assert(offsetof(DbLbcRecord, cFrameId) == 40 && offsetof(DbLbcRecord, modAcidFlag) == 60, "LBC record layout");

// A multiple of 4, so realValue follows charValue directly, at offset 52.
constexpr int DB_LBC_CHAR_VALUE_BYTES = 36;

struct DbLbcDataRecord {
  std::int32_t lbcId;
  std::int32_t lbcVariableId;
  std::uint8_t dataType;
  std::uint8_t scalarOrVector;
  std::uint8_t dynamicFlag;
  std::uint8_t evalFlag;
  std::int32_t integerValue;
  char charValue[DB_LBC_CHAR_VALUE_BYTES];
  float realValue[3];
  std::int32_t fieldId[3];
  std::int32_t dynFieldId[3];
  std::int32_t appRegionId[3];
  std::int32_t nodeId;
};
// 16 bytes up to integerValue, 36 of text, four arrays of 12 and the 4 of nodeId make 104.
static_assert(sizeof(DbLbcDataRecord) == 104, "LBC data record layout");

struct DbLbcFemRegionRecord {
  std::int32_t lbcId;
  std::int32_t entityType;
  std::int32_t entityId;
  std::uint16_t entitySubId;
  std::uint16_t appRegionSetOrder;
  std::uint16_t femRegionSetOrder;
  std::uint8_t nodePosition;
  // Fills byte 19, so that appRegionId starts at 20 with no hidden gap.
  std::uint8_t padding;
  std::int32_t appRegionId;
  std::int32_t appRegionSet;
  std::int32_t femSet;
  std::int32_t femRegionId;
};
// Three 4-byte fields, three 2-byte fields, two single bytes and four more 4-byte fields: 12 + 6 +
// 2 + 16 = 36.
static_assert(sizeof(DbLbcFemRegionRecord) == 36, "LBC FE region record layout");

struct DbLbcFemDataRecord {
  std::int32_t lbcId;
  std::int32_t femRegionId;
  std::int32_t lbcVariableId;
  std::uint8_t dataType;
  std::uint8_t scalarOrVector;
  std::uint8_t dynamicFlag;
  // Completes the group of four single bytes, which puts integerValue at 16.
  std::uint8_t padding;
  std::int32_t integerValue;
  float realValue[3];
  std::int32_t dynFieldId[3];
};
static_assert(sizeof(DbLbcFemDataRecord) == 44, "LBC FE data record layout");

struct DbLbcAppRegionRecord {
  std::int32_t lbcId;
  std::int32_t entityType;
  std::int32_t entityId;
  std::uint16_t entitySubId;
  // Pairs with entitySubId to fill 4 bytes, so appRegionId lies at 16 and the total comes to 24.
  std::uint16_t padding;
  std::int32_t appRegionId;
  std::uint16_t regionSet;
  std::uint16_t setOrder;
};
static_assert(sizeof(DbLbcAppRegionRecord) == 24, "LBC application region record layout");
