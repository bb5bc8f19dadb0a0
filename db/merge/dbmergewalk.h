// The merge database as its readers see it: its handle, the scope in which
// it is current, and the schema-table walks and extremes they share.
#pragma once

#include "db/merge/dbmerge.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

inline Database* DbMergeDatabase() { return static_cast<Database*>(pdmMergeDb()); }
// 1 while a merge database is open.
inline bool DbMergeDbOpen() {
  Db* db = pdmMergeDb();
  return db && db->isOpen();
}

// The merge database current for the life of the scope; the database that
// was current before is current again at its end.
class DbMergeCurrentScope {
 public:
  DbMergeCurrentScope() : saved_(Db::getCurrent()) {
    if (pdmMergeDb()) pdmMergeDb()->makeCurrent();
  }
  ~DbMergeCurrentScope() { Db::m_current = saved_; }
  DbMergeCurrentScope(const DbMergeCurrentScope&) = delete;
  DbMergeCurrentScope& operator=(const DbMergeCurrentScope&) = delete;

 private:
  Db* saved_;
};

// The next row of a walk into `row`; false at the end (the walk emptied) or
// on a failure. DbLastSqlCode holds the walk's SQL code.
template <class T>
bool DbMergeWalkNext(KdbIter<T>& it, KdbRef<T>& row) {
  if (!DbMergeDbOpen()) return false;
  try {
    KdbResult r = it.next(row);
    if (r.value() == kdbEndOfCursor) {
      it.empty();
      r = KdbResult(kdbNotFound, 100);
    }
    DbLastSqlCode = r.SQLCode();
    return r.SQLCode() == 0 && r.isOk();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return false;
  }
}

// The smallest (max false) or largest id of a table of the merge database
// keyed by Key; 0 when it has no row or none is open.
template <class T, class Key>
int DbMergeExtremeId(bool max) {
  if (!DbMergeDbOpen()) return 0;
  try {
    Key key;
    KdbRef<T> row;
    KdbResult r = max ? T::lookupMax(key, 0, row, DbMergeDatabase()) : T::lookupMin(key, 0, row, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
    return r.isOk() ? row->id() : 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}
