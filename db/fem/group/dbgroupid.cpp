/*
 * Translates a group name into its id and an id into its name. Two internal helpers each do one
 * lookup and turn the engine result into a status, and the public functions wrap them. The
 * wrappers differ in whether they clear the output first and whether they catch engine exceptions;
 * DbFGetGroupIdByName lets exceptions pass to its caller.
 */
#include "db/fem/group/dbgroupid.h"

#include <cstring>

#include "db/fem/group/dbgroup.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {
constexpr int dbGroupIdNotFound = 13000008;

// Keeps at most 31 characters plus the terminator, so the buffer must hold 32 bytes.
void dbGroupIdCopyName(char* out, const KdbString& name) {
  const std::size_t n = strnlen(name.c_str(), 31);
  std::memcpy(out, name.c_str(), n);
  out[n] = '\0';
}

// Writes the id only on success. A caller that needs a defined value after a failure must set it
// beforehand.
int dbGroupIdByName(const char* name, int* id) {
  KdbRef<Group> group;
  KdbResult r = kdbLookupKey(group, Groupname(name ? name : ""), Db::m_current);
  if (r.isOk() && id) *id = group->id();
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on id - group table",
                          "DbAlert during select on id - group table", dbGroupIdNotFound);
}

int dbGroupNameById(int id, char* name) {
  KdbRef<Group> group;
  KdbResult r = Group::lookup(group, id);
  if (r.isOk() && name) dbGroupIdCopyName(name, group->name());
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on name - group table",
                          "DbAlert during select on name - group table", dbGroupIdNotFound);
}
}  // namespace

int DbFGetGroupId(const char* name, int* id) {
  if (id) *id = 0;
  try {
    return dbGroupIdByName(name, id);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetGroupIdByName(const char* name, int* id) {
  int local = 0;
  // A null pointer is redirected to a local, so the name can be checked without asking for the id.
  if (!id) id = &local;
  *id = 0;
  return dbGroupIdByName(name, id);
}

// Leaves the buffer as it was when the group is not found, unlike DbGetGroupNameById, which
// empties it first.
int DbFGetGroupName(int id, char* name) {
  try {
    return dbGroupNameById(id, name);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetGroupNameById(int id, char* name) {
  if (name) name[0] = '\0';
  try {
    return dbGroupNameById(id, name);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
