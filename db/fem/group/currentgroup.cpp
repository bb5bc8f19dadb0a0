// The current group of the open database.
#include "db/fem/group/currentgroup.h"

#include <cstring>

#include "db/fem/group/dbgroup.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {
// Id of the current group, or -1 when nothing is cached. Both the getter and the setter fill it,
// and it must be emptied when the database changes.
int cgCache = -1;

// Control-information step shared by get and set: 0 with the current
// viewport in *viewport (null when an engine exception cut the step short).
int cgCurrentViewport(KdbRef<Viewport>& viewport) {
  try {
    KdbRef<ControlInfo> info;
    // The control record is read by the fixed id 1. Without an open database a result with SQL
    // code -1 stands in, so that case takes the ordinary failure path below.
    KdbResult r =
        Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNoDatabase, -1);
    // This needs its own test because the lookup itself succeeded and the status call below would
    // see no error.
    if (r.isOk() && info->currentVp().isNull()) return DB_GRP_STS_NO_VIEWPORT;
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - control_info table",
                                  "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS))
      return st;
    if (r.isOk()) viewport = info->currentVp();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
}  // namespace

void dbGroupForgetCurrent() { cgCache = -1; }

int DbGetCurrentGroupId(int* id) {
  if (!id) return DB_GRP_STS_NOT_FOUND;
  if (cgCache >= 0) {
    *id = cgCache;
    return 0;
  }
  KdbRef<Viewport> viewport;
  if (int st = cgCurrentViewport(viewport)) return st;
  *id = 0;
  try {
    // The viewport is still null when the control step was cut short by an exception. The id then
    // stays 0 and the caller gets the not-found status.
    if (!viewport.isNull()) {
      KdbRef<Group> group = viewport->activeGroup();
      if (!group.isNull()) *id = group->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (*id == 0) return DB_GRP_STS_NOT_FOUND;
  // Only an id that was found is cached. After a failure the next call goes to the database again.
  cgCache = *id;
  return 0;
}

// Checks the group before the missing-viewport case, stores it as the viewport's active group,
// then announces the change and refreshes the cached id.
int DbSetCurrentGroup(int groupId) {
  KdbRef<Viewport> viewport;
  if (int st = cgCurrentViewport(viewport)) return st;
  try {
    KdbRef<Group> group;
    KdbResult r = Group::lookup(group, groupId);
    if (!r.isOk()) {
      // An unknown group is an ordinary outcome here: it sets the last SQL code and returns
      // directly, without the abort and alert texts of the status call below.
      if (r.SQLCode() == DB_SQL_NOT_FOUND) {
        DbLastSqlCode = DB_SQL_NOT_FOUND;
        return DB_GRP_STS_NOT_FOUND;
      }
      return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - group table", "DbAlert during select - group table",
                              DB_GRP_STS_NOT_FOUND);
    }
    if (viewport.isNull()) return DB_GRP_STS_NO_VIEWPORT;
    r = viewport->set_activeGroup(group);
    if (r.isOk()) r = viewport.update();
    const int viewportId = viewport->id();
    int event[4] = {DB_GRP_EVENT_CLASS, DB_GRP_EVENT_SET_CURRENT, groupId, viewportId};
    DbEventNotify(event);
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update - viewport table",
                                  "DbAlert during update - viewport table", DB_ACCESS_NOT_FOUND_ALERTS))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  cgCache = groupId;
  return 0;
}

// Works in two steps, current id and then name by id. If the first step fails, the name buffer is
// not touched.
int DbGetCurrentGroupName(char* name) {
  int id = 0;
  if (int st = DbGetCurrentGroupId(&id)) return st;
  return DbGetGroupNameById(id, name);
}

int DbSetCurrentGroupByName(const char* name) {
  // The zeroed buffer takes at most 31 characters, so it stays terminated. A 40-character name is
  // looked up by its first 31, and a null name as an empty string.
  char local[32] = "";
  if (name) std::memcpy(local, name, strnlen(name, sizeof local - 1));
  int id = 0;
  if (int st = DbFGetGroupIdByName(local, &id)) return st;
  return DbSetCurrentGroup(id);
}
