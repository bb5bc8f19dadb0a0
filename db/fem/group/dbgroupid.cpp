#include "db/fem/group/dbgroupid.h"

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {
constexpr int dbGroupIdNotFound = 13000008;
}  // namespace

int DbFGetGroupId(const char* name, int* id) {
  if (id) *id = 0;
  try {
    KdbRef<Group> group;
    KdbResult r = kdbLookupKey(group, Groupname(name ? name : ""), Db::m_current);
    if (r.isOk() && id) *id = group->id();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on id - group table",
                            "DbAlert during select on id - group table", dbGroupIdNotFound);
  } DB_CATCH_RETURN_ZERO
  return 0;
}
