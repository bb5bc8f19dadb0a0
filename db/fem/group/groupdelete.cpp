// Deleting a group with everything that refers to it.
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// A walk's end and a missing row count as success in the cascade.
bool grpDelOk(const KdbResult& r) { return r.isOk() || r == KdbResult(kdbEndOfCursor) || r == KdbResult(kdbNotFound); }

int grpDelStatus(const KdbResult& r) {
  return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during delete - group table", "DbAlert during delete - group table",
                          DB_GRP_STS_NOT_FOUND);
}

// Empties the entries of a VKI object that name the group. True when the
// object named it and names no other group afterwards: it then has no
// purpose left.
bool grpDelVkiOrphaned(KdbRef<VKIObject>& object, const InstanceHandle& group, KdbResult& result) {
  KdbRefVarArray<Group> targets = object->groupTargets();
  const int n = targets.getCount();
  bool named = false, other = false;
  for (int i = 0; i < n; ++i) {
    KdbRef<Group> target = targets[i];
    if (target.isNull()) continue;
    if (target.isSame(group)) {
      named = true;
      KdbResult r = targets.setNull(i);
      if (!r.isOk() && result.isOk()) result = r;
    } else {
      other = true;
    }
  }
  return named && !other;
}

}  // namespace

int DbDeleteGroup(int id) {
  (void)DbGetGroup(nullptr);
  try {
    KdbRef<Group> group;
    KdbResult r = Group::lookup(group, id);
    if (r == KdbResult(kdbNotFound)) {
      DbLastSqlCode = r.SQLCode();
      return DB_GRP_STS_NOT_FOUND;
    }
    if (!r.isOk()) return grpDelStatus(r);

    // A group shown as the active group of a viewport stays.
    KdbIter<Viewport> viewports;
    r = Db::m_current->getAll(viewports, Viewport::entity);
    for (KdbRef<Viewport> vp; grpDelOk(r) && (r = viewports.next(vp)).isOk();) {
      KdbRef<Group> active = vp->activeGroup();
      if (!active.isNull() && active.isSame(group)) return DB_GRP_STS_ACTIVE_IN_VIEWPORT;
    }
    if (!grpDelOk(r)) return grpDelStatus(r);

    int event[3] = {DB_GRP_EVENT_CLASS, DB_GRP_EVENT_DELETE, id};
    DbEventNotify(event);

    KdbIter<Viewport> posting;
    r = Db::m_current->getAll(posting, Viewport::entity);
    for (KdbRef<Viewport> vp; grpDelOk(r) && (r = posting.next(vp)).isOk();) {
      KdbSet<Group> posted = vp->postedGroups();
      KdbResult removed = posted.remove(group);
      if (!grpDelOk(removed)) {
        r = removed;
        break;
      }
    }
    if (!grpDelOk(r)) return grpDelStatus(r);

    if (int st = DbClearGroupMembers(id)) return st;

    // FEM fields defined on the group go with it.
    KdbIter<FieldFem> fems;
    r = Db::m_current->getAll(fems, FieldFem::entity);
    for (KdbRef<FieldFem> fem; grpDelOk(r) && (r = fems.next(fem)).isOk();) {
      KdbRef<Group> owner = fem->group();
      if (!owner.isNull() && owner.isSame(group)) {
        KdbResult removed = fem.remove();
        if (!removed.isOk()) {
          r = removed;
          break;
        }
      }
    }
    if (!grpDelOk(r)) return grpDelStatus(r);

    KdbIter<VKIObject> objects;
    r = Db::m_current->getAll(objects, VKIObject::entity);
    for (KdbRef<VKIObject> object; grpDelOk(r) && (r = objects.next(object)).isOk();) {
      KdbResult changed;
      const bool orphaned = grpDelVkiOrphaned(object, group, changed);
      if (!changed.isOk()) {
        r = changed;
        break;
      }
      if (orphaned) {
        KdbResult removed = object.remove();
        if (!removed.isOk()) {
          r = removed;
          break;
        }
      }
    }
    if (!grpDelOk(r)) return grpDelStatus(r);

    r = group.remove();
    return grpDelStatus(r);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbDeleteGroupByName(const char* name) {
  int id = 0;
  if (int st = DbFGetGroupIdByName(name, &id)) return st;
  return DbDeleteGroup(id);
}

int DbClearGroupByName(const char* name) {
  int id = 0;
  if (int st = DbFGetGroupIdByName(name, &id)) return st;
  return DbClearGroup(id);
}
