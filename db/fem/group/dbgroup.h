// Groups: the group table as the access layer sees it (record, creation,
// lookups with the one-record cache, update, counting, walks, deletion and
// operations by name). Members are in dbgroupmember.h; the current group in
// currentgroup.h.
#pragma once

#include <cstdint>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupid.h"

constexpr int DB_GRP_STS_NOT_FOUND = 13000008;
constexpr int DB_GRP_STS_NO_VIEWPORT = 13000014;
constexpr int DB_GRP_STS_ACTIVE_IN_VIEWPORT = 13000040;
constexpr int DB_GRP_STS_NO_WALK = 13000085;
constexpr int DB_GRP_STS_END_OF_WALK = 13000117;
constexpr int DB_GRP_STS_MARKER_NOT_FOUND = 13000253;
constexpr int DB_GRP_STS_NAME_EXISTS = 11000049;
constexpr int DB_GRP_STS_NO_NAME = 11000050;
constexpr int DB_GRP_STS_CURRENT_UNREADABLE = 11000098;

// Event class of groups and the actions sent with it.
constexpr int DB_GRP_EVENT_CLASS = 103;
constexpr int DB_GRP_EVENT_DELETE = 2;
constexpr int DB_GRP_EVENT_PRE_UPDATE = 3;
constexpr int DB_GRP_EVENT_UPDATED = 4;
constexpr int DB_GRP_EVENT_SET_CURRENT = 13;

// The record through which callers read, create and update a group. The
// 16-bit settings travel in 32-bit words (sign-extended when read).
struct DbGroupRecord {
  int32_t id;
  char name[32];
  float matrix[16];           // row by row
  int32_t displayPropertyId;  // 0: none
  int32_t visibility;
  int32_t spare1;
  int32_t iconicRepresentation;
  int32_t spare2;
  int32_t spare3;
  int32_t crntScalar;
  int32_t crntResultVector;
  int32_t crntMarkerId;  // 0: none
  int32_t crntNodeDeform;
  int32_t color;
  int32_t style;
  int32_t precision;
  int32_t vectorResultFlag;
  int32_t vectorLoadFlag;
  int32_t deformFlag;
  int32_t groupLabelFlag;
};

// ---- creation -----------------------------------------------------------------------
// A group with the current group's settings (or the defaults when there is
// no current group), visibility 0 and an identity matrix; the status also
// goes to the group-module status register. 11000050 for no name, 11000049
// when the name exists, 11000098 when the current group cannot be read.
int DbCreateGroupByName(const char* name);
// Sets the record's id to 0 and creates the group.
int DbCreateNewGroup(DbGroupRecord* record);
// Record id 0 or below: the largest id + 1 (1 for an empty table). 13000004
// for an existing id or name (nothing is created), 13000253 for a missing
// marker (the row stays).
int DbCreateGroup(const DbGroupRecord* record);

// ---- lookups --------------------------------------------------------------------------
// Name of the group into a 32-character buffer (may be null).
int DbFGetGroupName(int id, char* name);
// As DbFGetGroupId / DbFGetGroupName, writing the output unconditionally.
int DbFGetGroupIdByName(const char* name, int* id);
int DbGetGroupNameById(int id, char* name);
// Fills the record of record->id (served from the one-record cache when it
// holds that id). Null: empties the record and current-group caches and
// returns 13000008.
int DbGetGroup(DbGroupRecord* record);
// Renames the group of record->id and writes every setting. 13000004 when the
// name belongs to another group; 13000008 when the id does not exist.
int DbUpdateGroup(const DbGroupRecord* record);

// ---- counting and walks -------------------------------------------------------------------
int DbCountGroupIds(int* count);
// Id walk in table order: DbGetAllGroups or DbInitGroupWalk starts it (the
// SQL code of the lookup becomes the last SQL code; 0); next gives 13000117
// at the end and 13000085 without groups or walk.
int DbGetAllGroups();
int DbInitGroupWalk();
int DbGetNextGroupId(int* id);
// Name walk in name order: DbCountGroupNames starts it (it counts nothing).
int DbCountGroupNames();
int DbGetNextGroupName(char* name);
// The first count group ids in table order; entries past the table's end are
// left as they were.
int DbGetAllGroupIds(int count, int* ids);

// ---- deletion --------------------------------------------------------------------------------
// Deletes the group with its memberships and the rows that refer to it.
// 13000040 when it is the active group of a viewport (nothing deleted).
int DbDeleteGroup(int id);

// ---- by name ------------------------------------------------------------------------------------
int DbDeleteGroupByName(const char* name);
int DbClearGroupByName(const char* name);
int DbGetGroupByName(const char* name, DbGroupRecord* record);

// ---- group-module status register ---------------------------------------------------------------
int DbGroupSetStatus(int status);
int DbGroupStatusFailed();

// Copies n x m floats.
void MathMatCopy(const float* source, float* destination, int n, int m);
