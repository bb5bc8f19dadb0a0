// Database-utility bindings: script wrappers, their registration table and
// the by-reference entries.
#include "bindings/db/dbutilblt.h"

#include <climits>
#include <iterator>

#include "bindings/common/dbblt.h"
#include "bindings/common/dbreffixed.h"
#include "db/fa/lbc/dbfrag.h"
#include "db/geometry/geomflag.h"
#include "db/util/btree/bTreePageStore.h"
#include "db/util/dbcad.h"
#include "db/util/dbcheckgeom.h"
#include "db/util/dbembed.h"
#include "db/util/dbidlabel.h"
#include "db/util/dbsession.h"

namespace {

// The engine's second fragmentation value, as the script's integer holds it.
int utlFrag(DbBltArgs& a) {
  // Starts at 0 so that a call which leaves the amount alone stores 0 in the script variable. The
  // wider type holds amounts above the script's integer range: 3000000000 is stored as 2147483647.
  long long amount = 0;
  // The status is kept aside because the second argument is written whatever the outcome.
  const int status = DbGetFrag(a.R(0), &amount);
  *a.I(1) = amount > INT_MAX ? INT_MAX : static_cast<int>(amount);
  return status;
}
// Without an open database the variable keeps its text: the session's
// name is not copied then.
int utlNameGet(DbBltArgs& a) {
  char* buffer = a.S(0);
  // Both branches return what DbNameGet reports, so the script still gets a status when no
  // database is open; only the buffer is withheld.
  return DbIsOpen() ? DbNameGet(a.maxLen(0), buffer) : DbNameGet(0, nullptr);
}
// Bound below with DB_BLT_NONE, like utlLatestIdLabel, although both helpers return the engine's
// int.
int utlNextIdLabel(DbBltArgs& a) { return DbGetNextIdLabel(a.s(0), a.I(1)); }
int utlLatestIdLabel(DbBltArgs& a) { return DbGetLatestIdLabel(a.s(0), a.I(1)); }

// Written out by hand because the result is a logical, which neither wrapper macro used below is
// given to store.
void utlBltIsOpen(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  // The empty signature accepts no arguments. If the check fails, the function leaves before the
  // result is touched.
  if (!a.fetch("", argc, argv)) return;
  DbBltStoreLogical(result, DbIsOpen() ? 1 : 0);
}
// Two length conventions meet in these wrappers: the name and version calls get maxLen, the
// product calls maxLen + 1. For a string of declared length 32 that is 32 against 33, so do not
// copy one form to the other. Where an expression ends in a comma and 0, the 0 replaces the engine
// call's own result.
DB_BLT_STATUS(utlBltNameGet, "S", utlNameGet(a))
DB_BLT_STATUS(utlBltCommitRaw, "", DbCommitRaw())
DB_BLT_STATUS(utlBltCompact, "i I", DbCompact(a.i(0), a.I(1)))
DB_BLT_STATUS(utlBltCompactAuto, "i I", DbCompactAuto(a.i(0), a.I(1)))
DB_BLT_STATUS(utlBltFrag, "R I", utlFrag(a))
DB_BLT_STATUS(utlBltStartTransaction, "", DbStartTransactionRaw())
DB_BLT_STATUS(utlBltSetKv8Version, "s", DbSetKv8Version(a.s(0)))
DB_BLT_STATUS(utlBltKv8Version, "S", DbGetKv8Version(a.S(0), a.maxLen(0)))
DB_BLT_STATUS(utlBltDbVersion, "S", DbGetDbVersion(a.S(0), a.maxLen(0)))
DB_BLT_STATUS(utlBltLastProduct, "S", DbGetLastProductUsingDb(a.S(0), a.maxLen(0) + 1))
DB_BLT_STATUS(utlBltCurrProduct, "S", DbGetCurrProductUsingDb(a.S(0), a.maxLen(0) + 1))
DB_BLT_STATUS(utlBltSetCurrProduct, "s", DbSetCurrProductUsingDb(a.s(0)))
DB_BLT_STATUS(utlBltDeleteUnassociated, "", DbDeleteUnassociatedGeometry())
DB_BLT_NONE(utlBltPostponeDelete, "i", (DbSetPostponeDeleteUnassoc(a.i(0)), 0))
DB_BLT_NONE(utlBltNextIdLabel, "s I", utlNextIdLabel(a))
DB_BLT_NONE(utlBltLatestIdLabel, "s I", utlLatestIdLabel(a))
DB_BLT_STATUS(utlBltVerifyEntity, "s i", DbVerifyEntityExists(a.s(0), a.i(1)))

const DbBltRow kDbUtilBltRows[] = {
    {"db_is_open", utlBltIsOpen},
    {"db_name_get", utlBltNameGet},
    {"db_commit_raw", utlBltCommitRaw},
    {"db_compact", utlBltCompact},
    {"db_compact_auto", utlBltCompactAuto},
    {"db_get_frag", utlBltFrag},
    {"db_start_transaction_raw", utlBltStartTransaction},
    {"db_set_kv8_version", utlBltSetKv8Version},
    {"db_get_kv8_version", utlBltKv8Version},
    {"db_get_db_version", utlBltDbVersion},
    {"db_get_last_product_using_db", utlBltLastProduct},
    {"db_get_curr_product_using_db", utlBltCurrProduct},
    {"db_set_curr_product_using_db", utlBltSetCurrProduct},
    {"db_delete_unassociated_geometry", utlBltDeleteUnassociated},
    {"db_set_postpone_delete_unassoc", utlBltPostponeDelete},
    {"db_get_next_id_label", utlBltNextIdLabel},
    {"db_get_latest_id_label", utlBltLatestIdLabel},
    {"db_verify_entity_exists", utlBltVerifyEntity},
};

}  // namespace

// Scripts reach a wrapper only by the name in its row, so renaming a wrapper is harmless while
// changing the text changes the script interface.
void DbUtilBltRegister() { DbBltRegisterRows(kDbUtilBltRows, static_cast<int>(std::size(kDbUtilBltRows))); }

// Calls DbCommit, whereas the script built-in db_commit_raw goes to DbCommitRaw; the two are not
// interchangeable names for one call.
int DB_COMMIT() { return DbCommit(); }
int DB_UNDO() { return dbUndo(); }
// Reports a state, not a status: 1 means open, 0 means closed.
int DB_IS_OPEN() { return DbIsOpen() ? 1 : 0; }
// The cursor belongs to the caller and is passed on as it is. Use the same one for the entry below
// to continue the walk.
int DB_GET_FIRST_HARD_GEOM_OF_ENTITY(BTreePosition* cursor, const int* kind, const int* id, const int* hardKind,
                                     int* hardId, int* record) {
  return mDbGetFirstHardGeomOfEntity(cursor, *kind, *id, *hardKind, hardId, record);
}
// Entity and hard-geometry kind are passed again on each step, since this layer remembers nothing
// between calls.
int DB_GET_NEXT_HARD_GEOM_OF_ENTITY(BTreePosition* cursor, const int* kind, const int* id, const int* hardKind,
                                    int* hardId, int* record) {
  return mDbGetNextHardGeomOfEntity(cursor, *kind, *id, *hardKind, hardId, record);
}
int DB_SET_CURVE_FLAG(const int* curveId, const int* flag) { return DbSetCurveFlag(*curveId, *flag); }
// The kind selects the table of the id, so the same id with another kind addresses a different
// entity.
int DB_SET_GEOM_FLAG(const int* kind, const int* id, const int* flag) { return DbSetGeomFlag(*kind, *id, *flag); }
int DB_GET_NEXT_HARD_GEOM_ENTITY(int* kind, int* id) { return mDbGetNextHardGeomEntity(kind, id); }
int DB_DELETE_UNASSOCIATED_GEOMETRY() { return DbDeleteUnassociatedGeometry(); }
int DB_GENERATE_ID_LIST(const char* word, int wordLen, const int* check, const int* givenCount, const int* givenIds,
                        const int* position, const int* base, const int* deriveStep, const int* step, const int* wanted,
                        int* ids) {
  // The fixed-size local holds the word during the call and limits it to its template size, so a
  // longer word is not passed on whole.
  DbRefFixedText<32> w(word, wordLen);
  // givenCount belongs to givenIds and wanted to ids; the two arrays are sized independently. All
  // scalars are dereferenced here, including those that a particular request may not need.
  return DbAssignNewIds(w.c_str(), *check, *givenCount, givenIds, *position, *base, *deriveStep, *step, *wanted, ids);
}
int DB_CHECK_SOLID_FACES(const int* print, const int* repair) { return DbCheckSolidFaces(*print, *repair); }
