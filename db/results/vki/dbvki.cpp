/*
 * Deletes one object in three passes: it walks all objects to see whether one targets it, takes it
 * out of the sets, and then removes the object itself. The first pass only reads, so a targeted
 * object leaves the database as it was.
 */
#include "db/results/vki/dbvki.h"

#include <vector>

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

int DbDeleteVkiObject(int id) {
  int sql = 0;
  try {
    KdbRef<VKIObject> object;
    KdbResult r = VKIObject::lookup(object, id);
    sql = r.SQLCode();
    if (r.isOk() && !object.isNull()) {
      Db* db = Db::m_current;
      BaseIter all;
      r = db->getAll(all, VKIObject::entity);
      KdbRef<VKIObject> other;
      while (r.isOk() && all.next(other).isOk()) {
        KdbRefVarArray<VKIObject> targets = other->objectTargets();
        for (int i = targets.getSize() - 1; i >= 0; --i) {
          KdbRef<VKIObject> t = targets[i];
          if (!t.isNull() && DbHandleSameInstance(t, object)) {
            all.empty();
            return 0;
          }
        }
      }
      all.empty();
      BaseIter sets;
      r = db->getAll(sets, VKIObjectSet::entity);
      KdbRef<VKIObjectSet> set;
      // Sets without members are only noted during the walk and removed after the iterator is
      // closed, so the walk never deletes the row it stands on.
      std::vector<KdbRef<VKIObjectSet>> emptied;
      bool failed = false;
      while (r.isOk() && sets.next(set).isOk()) {
        KdbSet<VKIObject> members = set->objects();
        KdbResult removed = members.remove(object);
        // A set that does not hold the object answers kdbNotFound, which is no failure; another
        // error ends the walk and keeps the object.
        if (!removed.isOk() && removed.value() != kdbNotFound) {
          failed = true;
          sql = removed.SQLCode();
          break;
        }
        if (members.getCount() == 0) emptied.push_back(set);
      }
      sets.empty();
      for (KdbRef<VKIObjectSet>& s : emptied) s.remove();
      if (!failed) sql = object.remove().SQLCode();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_LC_QUIET_STATUS(sql, "DbAbort during delete - vki_object", DB_STS_VKI_OBJECT_NOT_FOUND);
}
