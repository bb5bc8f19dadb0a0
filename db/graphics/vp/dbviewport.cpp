// Viewports, viewport ids and names, posted groups.
#include "db/graphics/vp/dbviewport.h"

#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int vpMemApp = 7;
constexpr int vpStsNoMemory = 13000210;
constexpr int vpStsNoWalk = 13000085;
constexpr int vpStsEndOfWalk = 13000117;

// One iterator for the whole process, shared by the call that starts the walk and the call that
// steps it. Only one walk over posted groups can be under way at a time.
KdbIter<Group>& vpPostedIter() {
  static KdbIter<Group> it;
  return it;
}

KdbResult vpLookupControlInfo(KdbRef<ControlInfo>& info) {
  if (!Db::m_current) return KdbResult(kdbNoDatabase);
  return Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity);
}

void vpCopyName(char* out, const KdbString& name) {
  // The caller's buffer must hold 32 bytes: up to 31 characters and the terminator, which strncpy
  // leaves out for longer names.
  std::strncpy(out, name.c_str(), 31);
  out[31] = '\0';
}

}  // namespace

int DbIdFree(DbIdList* list) {
  if (!list) return 0;
  // Has to use the same application number as the allocation in DbGetViewportIds.
  if (list->ids) MEM_FREE(vpMemApp, list->ids);
  list->ids = nullptr;
  list->count = 0;
  return 0;
}

int DbGetCurrentViewportId(int* id) {
  *id = 0;
  try {
    KdbRef<ControlInfo> info;
    KdbResult r = vpLookupControlInfo(info);
    if (r.isOk()) {
      KdbRef<Viewport> vp = info->currentVp();
      if (vp.isNull()) {
        // Having no current viewport is a normal answer, id 0 with status 0. This path skips
        // DB_ACCESS_STATUS, so the last SQL code is reset here.
        DbLastSqlCode = 0;
        return 0;
      }
      *id = vp->id();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during record select - control_info table",
                            "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetViewportIds(DbIdList* list) {
  // The walk's iterator lives for the whole run.
  static KdbIter<Viewport> vpIter;
  // Overwrites the list without freeing it, so a list still holding ids must go through DbIdFree
  // first or they leak.
  list->count = 0;
  list->ids = nullptr;
  int count = 0;
  try {
    // The count is taken first because it sizes the array. It also bounds the walk below, so a
    // table with more viewports than counted cannot overrun the array.
    count = Viewport::getCount();
  }
  DB_CATCH_RETURN_ZERO
  if (count <= 0) return 0;
  list->ids = static_cast<int32_t*>(MEM_ALLOC(vpMemApp, static_cast<unsigned>(count) * sizeof(int32_t)));
  if (!list->ids) return vpStsNoMemory;
  list->count = count;
  KdbResult r;
  try {
    r = Viewport::getAll(vpIter);
  }
  DB_CATCH_RETURN_ZERO
  int stored = 0;
  int thrown = 0;
  KdbRef<Viewport> vp;
  // When next throws, r keeps its earlier good result and the loop tries again. A successful step
  // resets the counter, so only two throws in a row end the walk.
  while (stored < count && r.isOk()) {
    try {
      r = vpIter.next(vp);
      if (r.isOk()) list->ids[stored++] = vp->id();
      thrown = 0;
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
      if (++thrown > 1) break;  // the same position failed twice
    }
  }
  // A walk that ends early keeps the ids it found.
  list->count = stored;
  // Passes 0 where the single lookups pass their not-found code, because running out of viewports
  // is the expected end.
  const int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - viewport table",
                                      "DbAlert during fetch - viewport table", 0);
  try {
    // The iterator is static and would otherwise hold on to its results until the next call.
    vpIter.empty();
  }
  DB_CATCH_RETURN_ZERO
  return status;
}

int DbGetViewportId(const char* name, int* id) {
  try {
    KdbRef<Viewport> vp;
    KdbResult r = kdbLookupKey(vp, Viewportname(name ? name : ""), Db::m_current);
    // *id is written only on success, unlike in DbGetCurrentViewportId, which sets it to 0 first.
    if (r.isOk()) *id = vp->id();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on name - viewport table",
                            "DbAlert during select on name - viewport table", DB_STS_VIEWPORT_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetViewportName(int id, char* name) {
  try {
    KdbRef<Viewport> vp;
    KdbResult r = Viewport::lookup(vp, id);
    if (r.isOk()) vpCopyName(name, vp->name());
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select on id - viewport table",
                            "DbAlert during select on id - viewport table", DB_STS_VIEWPORT_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllPostedGroupIds(int viewportId) {
  try {
    KdbRef<Viewport> vp;
    KdbResult r = Viewport::lookup(vp, viewportId);
    if (r.isOk()) r = vp->postedGroups().initIterator(vpPostedIter());
    // The return value says nothing about the lookup or the start of the walk; their outcome is
    // left in DbLastSqlCode.
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetNextPostedGroupId(int* id) {
  try {
    KdbIter<Group>& it = vpPostedIter();
    // An empty walk looks the same as none: for a viewport without posted groups the first call
    // gives 13000085, not the end-of-walk status 13000117.
    if (it.getCount() == 0) return vpStsNoWalk;
    KdbRef<Group> group;
    KdbResult r = it.next(group);
    if (r.isOk()) *id = group->id();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort fetch - posted_arbitrary_clipping_plane",
                            "DbAlert fetch - posted_arbitrary_clipping_plane", vpStsEndOfWalk);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
