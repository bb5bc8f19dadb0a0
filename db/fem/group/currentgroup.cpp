// The current group of the open database.
#include "db/fem/group/currentgroup.h"

#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {
constexpr int kCgNoViewport = 13000014;
constexpr int kCgNoGroup = 13000008;
}  // namespace

int DbGetCurrentGroupId(int* id) {
  if (!id) return kCgNoGroup;
  *id = 0;
  try {
    KdbRef<ControlInfo> info;
    KdbResult r = Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity)
                                : KdbResult(kdbNoDatabase, -1);
    if (r.isOk() && info->currentVp().isNull()) return kCgNoViewport;
    const int code = r.SQLCode();
    DbLastSqlCode = code;
    if (code == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
    if (code < 0 || code == DB_SQL_NOT_FOUND) {
      DbReportSqlError(__FILE__, __LINE__, "DbAbort during select - control_info table", code);
      DbSetAbortPending();
      return DB_STS_ABORT;
    }
    if (code > 0) DbReportSqlError(__FILE__, __LINE__, "DbAlert during select - control_info table", code);
    KdbRef<Viewport> viewport = info->currentVp();
    if (!viewport.isNull()) {
      KdbRef<Group> group = viewport->activeGroup();
      if (!group.isNull()) *id = group->id();
    }
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
  }
  return *id == 0 ? kCgNoGroup : 0;
}
