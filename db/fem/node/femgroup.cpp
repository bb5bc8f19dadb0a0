// Group resolution shared by node and element creation.
#include "db/fem/node/femgroup.h"

#include "db/pref/dbaccess.h"
#include "db/util/btree/bTreeEngine.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {
constexpr int femStsViewportNotFound = 13000014;
constexpr int femStsGroupNotFound = 13000008;
}  // namespace

// Goes from the control information row to the current viewport and from there to its active
// group.
int dbFemCurrentGroup(int32_t* group, const char* viewportAbortText, const char* viewportAlertText) {
  *group = 0;
  try {
    int32_t viewportId = 0;
    KdbRef<ControlInfo> info;
    KdbResult r =
        Db::m_current ? Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity) : KdbResult(kdbNoDatabase);
    if (r.isOk()) {
      KdbRef<Viewport> current = info->currentVp();
      if (!current.isNull()) viewportId = current->id();
    }
    // A missing control row is let through, and the viewport is then looked up with id 0.
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - control_info table",
                                  "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ALERTS))
      return st;
    KdbRef<Viewport> viewport;
    r = Viewport::lookup(viewport, viewportId);
    if (r.isOk()) {
      KdbRef<Group> active = viewport->activeGroup();
      if (!active.isNull()) *group = active->id();
    }
    // r now holds the result of the viewport lookup. A viewport without an active group still
    // gives that status, with *group left at 0, so callers must test both.
    return DB_ACCESS_STATUS(r.SQLCode(), viewportAbortText, viewportAlertText, femStsViewportNotFound);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int dbFemLookupGroup(int32_t groupId, int32_t* group, int reportNotFound) {
  *group = 0;
  try {
    KdbRef<Group> g;
    KdbResult r = Group::lookup(g, groupId);
    if (r.isOk()) *group = g->id();
    const int sql = r.SQLCode();
    // Both branches return the same status for a missing group; this one also raises the alert.
    if (reportNotFound && sql == DB_SQL_NOT_FOUND) {
      (void)DB_ACCESS_STATUS(sql, "DbAbort during select - group table", "DbAlert during select - group table",
                             DB_ACCESS_NOT_FOUND_ALERTS);
      return femStsGroupNotFound;
    }
    return DB_ACCESS_STATUS(sql, "DbAbort during select - group table", "DbAlert during select - group table",
                            femStsGroupNotFound);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

FemMemberTail::FemMemberTail(BTreeIndex* members) {
  int32_t last[2] = {0, 0};
  // With an empty index m_empty stays true, and the first key asked about counts as an append.
  if (bTreeLast(members, last, nullptr) == 0) {
    m_empty = false;
    m_group = last[0];
    m_id = last[1];
  }
}

// Compares by group first, then by id. After (3, 10), the key (3, 11) is accepted and becomes the
// largest; (3, 5) or (2, 40) is refused and leaves the largest as it was.
bool FemMemberTail::appends(int32_t group, int32_t id) {
  if (!m_empty && (group < m_group || (group == m_group && id <= m_id))) return false;
  m_empty = false;
  m_group = group;
  m_id = id;
  return true;
}
