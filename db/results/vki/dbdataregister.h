// Rows of the derived-results register and of the results display tools.
#pragma once

constexpr int DB_STS_DATA_REGISTER_NOT_FOUND = 4600702;
constexpr int DB_STS_RDM_TOOL_NOT_FOUND = 4700201;
constexpr int DB_RDM_TARGET_TYPE_EXCLUDED = 13;

// A register row under its three key parts; page id and offset of its stored
// descriptor (-1 when none).
struct DbDataRegisterRecord {
  int registerId;
  int dataType;
  int dataLocation;
  int pageId;
  int pageOffset;
};

// The members of a display tool record that DbGetRDMTool fills, in order.
struct DbRDMToolRecord {
  int id;  // in: -1 to look the tool up by name and tool type
  char name[80];
  int toolType;
  int entityType;
  int deformed;
  int targetCount;
  char rangeName[80];
  int rangeMethod;
  int rangeControlFlag;
  int attrPageId;
  int attrPageOffset;
  float scaleFactor;
  int dataFilterType;
  float dataFilterMin;
  float dataFilterMax;
  int drPageId;
  int drPageOffset;
  int order;
};

// Replaces a row with the same key parts (its stored descriptor stays).
int DbCreateDataRegister(const DbDataRegisterRecord* record);
// Page id and offset of the row; 4600702 when there is none.
int DbGetDataRegister(DbDataRegisterRecord* record);
// A new page address deletes the descriptor stored at the current one
// (unless that is -1) and is stored; the same address changes nothing.
// 4600702 when there is no row.
int DbModifyDataRegister(const DbDataRegisterRecord* record);
// Deletes the stored descriptor and the row; 4600702 when there is none.
int DbDeleteDataRegister(const DbDataRegisterRecord* record);
// The tool by id (or by name and tool type for a negative id) with the
// number of its targets other than those of target type 13; 4700201 when
// there is none.
int DbGetRDMTool(DbRDMToolRecord* record);

// Deletes the descriptor stored at (page id, offset), registered by the
// results data register. Absent, no descriptor is stored to delete.
using DbStoredDescriptorDeleter = void (*)(int pageId, int pageOffset);
void DbSetStoredDescriptorDeleter(DbStoredDescriptorDeleter deleter);
