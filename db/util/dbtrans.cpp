// Units of work: commit, start of the next unit, undo and nested
// transactions.
#include <cstdio>
#include <cstdlib>

#include "db/util/dbcaches.h"
#include "db/util/dbengine.h"
#include "db/util/dbevents.h"
#include "db/util/dbembed.h"
#include "db/util/dbsession.h"
#include "db/util/dbstate.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "utilities/message/message.h"

namespace {

// Drives the unit of work through shared session state: DbCommit commits and starts the next unit,
// dbUndo rolls back and starts one too, and Begin/End count nesting so that only the outermost end
// commits. committingMark tells the raw steps that they run inside such a pair, which keeps them
// from switching the locking variables in between.
void dbTransSetLocking(const char* value) {
  ::setenv("KDF_LOCKING_DISABLED", value, 1);
  ::setenv("KDF_SUPPRESS_LOCK_DISABLED_MSG", value, 1);
}

// Only resets the counter; nothing is written to the database here.
void dbTransFlushDeferred() {
  DbSessionState& s = dbState();
  if (s.deferredUpdates > 0) s.deferredUpdates = 0;
}

void dbTransReportUndo() {
  UtlWriteMessage("==> A serious error occurred during database access in the prior operation.");
  UtlWriteMessage("    The prior operation is being undone.");
  UtlWriteMessage("    Any data created during that operation will be lost.");
}

}  // namespace

void dbUndoPendingAbort() {
  dbTransReportUndo();
  (void)dbUndo();
  // dbUndo clears the flag at its start, so this second clear covers a flag raised while the undo
  // was running.
  dbClearAbortPending();
}

int DbStartTransactionRaw() {
  DbSessionState& s = dbState();
  ++s.transactionCounter;
  pdmMarkTransactionStart();
  dbSetCadModelPurgeFlag();
  s.transactionActive = 1;
  if (!s.committingMark) dbTransSetLocking("n");
  return 0;
}

int DbCommitRaw() {
  DbSessionState& s = dbState();
  // A pending abort turns the commit into an undo, and the caller still receives 0. The undo has
  // already started a new unit, so under DbCommit the transaction counter goes up twice.
  if (DbIsAbortPending()) {
    dbUndoPendingAbort();
    return 0;
  }
  if (s.transactionActive && dbSessionExists()) {
    (void)DbSessionNotify(DB_SESSION_TRANSMIT_WRITE);
    dbTransFlushDeferred();
    (void)DbSessionNotify(DB_SESSION_ROLLBACK_MARK);
    (void)DbSessionNotify(DB_SESSION_NODE_ELEM_FREE);
    (void)DbSessionNotify(DB_SESSION_SOURCE_FILES_FREE);
    // After a lost transaction nothing is rolled out: the commit below is refused with its cause.
    if (dbEngineLostTransaction().isOk()) {
      dbCommit();
      // Returning here leaves the unit active, because the engine commit has not been tried.
      if (int rc = pdmReleasePages(); rc != 0) return rc;
    }
    KdbResult r;
    try {
      r = dbEngineCommit();
    } catch (const KdbException& e) {
      r = e.result();
    }
    // Cleared before the result is examined, so after a failed commit no unit is active and
    // DbCommit returns 0 without work until a new one is started.
    s.transactionActive = 0;
    if (!r.isOk() || r.SQLCode() != 0) {
      DbLastSqlCode = r.SQLCode();
      DbReportSqlError(__FILE__, __LINE__, "Error during commit transaction", r.SQLCode());
      // Code -1 gives 13000080. A positive code gives 13000083, and so does a failed result whose
      // SQL code is 0.
      return r.SQLCode() < 0 ? DB_STS_COMMIT_FAILED : DB_STS_COMMIT_FAILED_POSITIVE;
    }
  }
  if (!s.committingMark) dbTransSetLocking("y");
  return 0;
}

int DbCommit() {
  DbSessionState& s = dbState();
  if (!s.transactionActive) return 0;
  s.committingMark = 1;
  int rc = DbCommitRaw();
  if (rc == 0) rc = DbStartTransactionRaw();
  s.committingMark = 0;
  return rc;
}

int dbUndo() {
  DbSessionState& s = dbState();
  dbClearAbortPending();
  if (s.undoSuspended) return 0;
  (void)DbSessionNotify(DB_SESSION_TRANSMIT_DELETE);
  (void)DbSessionNotify(DB_SESSION_NODE_ELEM_FREE);
  DbEmbGeomCandidatesDrop();
  (void)DbSessionNotify(DB_SESSION_TOOLS_UNDO);
  (void)DbSessionNotify(DB_SESSION_MODELLER_ROLLBACK);
  dbTransFlushDeferred();
  // A failure here returns before the engine rollback, with the unit still active.
  if (int rc = pdmUndoPrepare(); rc != 0) return rc;
  try {
    (void)dbEngineRollback();
  } catch (const KdbException&) {
  }
  s.transactionActive = 0;
  // The mark is saved and put back because an undo can run inside DbCommit, where it is already 1.
  int mark = s.committingMark;
  s.committingMark = 1;
  (void)DbStartTransactionRaw();
  s.committingMark = mark;
  if (int rc = pdmUndoReload(); rc != 0) return rc;
  pdmMarkTransactionStart();
  dbSetCadModelPurgeFlag();
  pdmClearFillRegion();
  // Cached rows may stem from the unit just undone, so they are dropped once the rollback is
  // through.
  dbClearRowCaches();
  LoadSubcaseNameRelease();
  return 0;
}

int DbRedo() {
  try {
    return dbEngineRedo().value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}

int DbSuspendUndoAndCommit() {
  dbState().undoSuspended = 1;
  return DbCommit();
}

int DbResumeUndoAndCommit() {
  dbState().undoSuspended = 0;
  return DbCommit();
}

int DbCountDeferredUpdate() { return ++dbState().deferredUpdates; }

int DbTransactionBegin() {
  DbSessionState& s = dbState();
  // The outermost call returns 13000082 and deeper ones 13000081; both have raised the depth, so
  // neither means failure.
  return s.nestingDepth++ > 0 ? DB_STS_TRANSACTION_NESTED : DB_STS_NO_NESTED_TRANSACTION;
}

int DbTransactionDepth() { return dbState().nestingDepth; }

int DbTransactionEnd() {
  DbSessionState& s = dbState();
  if (!dbSessionExists()) return DB_STS_ABORT;
  if (s.nestingDepth == 0) return DB_STS_NO_NESTED_TRANSACTION;
  // From depth 2, the first end returns 13000081 and the second reaches 0 and commits.
  if (--s.nestingDepth > 0) return DB_STS_TRANSACTION_NESTED;
  int code = 0;
  try {
    code = dbEngineCommit().SQLCode();
  } catch (...) {
    code = DbCatchReturnZero();
  }
  DbLastSqlCode = code;
  if (code == 0) return 0;
  std::printf("SQLCODE = %d\n", code);
  std::fflush(stdout);
  return code < 0 ? DB_STS_COMMIT_FAILED : DB_STS_COMMIT_FAILED_POSITIVE;
}

int DbTransactionActive() { return dbState().transactionActive; }
