// Closing the database session and compacting its file.
#include <cstdio>

#include "db/util/dbcaches.h"
#include "db/util/dbengine.h"
#include "db/util/dbevents.h"
#include "db/util/dbhooks.h"
#include "db/util/dbmsg.h"
#include "db/util/dbembed.h"
#include "db/util/dbsession.h"
#include "db/util/dbstate.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"

// Ends a session and compacts its file. DbCloseDatabase sends the session notices, drops the row
// caches, saves and closes the model part and hands over to dbCloseInterbase, which commits or
// undoes the unit of work, compacts, closes the engine and drops the session. The model data must
// be saved before that commit, and compaction needs the engine still open.
void dbUndoPendingAbort();

int dbStopModeller() { return DbSessionNotify(DB_SESSION_MODELLER_STOP); }

int dbCloseInterbase() {
  DbSessionState& s = dbState();
  int status = 0;
  if (DbIsAbortPending()) {
    // The unit's work is undone: the close did not keep it.
    dbUndoPendingAbort();
    status = DB_STS_ABORT;
  } else {
    KdbResult r;
    try {
      r = dbEngineCommit();
    } catch (const KdbException& e) {
      r = e.result();
    }
    // Without an open database there is nothing to commit.
    if (r.value() != kdbNoDatabase && (!r.isOk() || r.SQLCode() != 0)) {
      DbLastSqlCode = r.SQLCode();
      DbReportSqlError(__FILE__, __LINE__, "Error during commit transaction", r.SQLCode());
      try {
        (void)dbEngineRollback();
      } catch (const KdbException&) {
      }
      // An OK result with a non-zero SQL code also lands here; a code of 100 gives the positive
      // variant.
      status = r.SQLCode() > 0 ? DB_STS_COMMIT_FAILED_POSITIVE : DB_STS_COMMIT_FAILED;
    }
  }
  int recovered = 0;
  // Only after a successful commit, and its outcome does not affect the close status.
  if (status == 0) (void)DbCompactAuto(0, &recovered);
  try {
    (void)dbEngineClose();
  } catch (const KdbException&) {
  }
  // Done even if closing the engine threw.
  s.name[0] = '\0';
  dbEngineDropSession();
  (void)DbSessionNotify(DB_SESSION_ENGINE_CLOSED);
  return status;
}

int DbCloseDatabase() {
  (void)DbSessionNotify(DB_SESSION_INCONGRUENT_GEOM);
  (void)DbSessionNotify(DB_SESSION_TRANSMIT_WRITE);
  dbClearRowCaches();
  (void)DbSessionNotify(DB_SESSION_LBC_CACHES);
  // The notices and cache clearing above run even without a session.
  if (!dbSessionExists()) return 0;
  int result = 0;
  int saved = 0;
  if (dbCheckSchemaVersion() == 1) {
    (void)DbSessionNotify(DB_SESSION_NODE_ELEM_FREE);
    result = dbStopModeller();
    DbEmbGeomCandidatesDrop();
    saved = pdmCloseSave();
    (void)pdmClose();
  }
  const int closed = dbCloseInterbase();
  // Every step has run by now; the earliest failure wins. Stop 0, save 5 and close 7 return 5.
  return result != 0 ? result : saved != 0 ? saved : closed;
}

int DbCompact(int mode, int* bytesRecovered) {
  if (bytesRecovered) *bytesRecovered = 0;
  if (!dbSessionExists()) return DB_STS_ABORT;
  long long fileSize = 0, recovered = 0, amount = 0;
  float ratio = 0.0f;
  // Taken before compaction, so the report shows the old size.
  KdbResult r = dbEngineFileSize(&fileSize);
  if (r.isOk()) {
    KdbResult f = dbEngineGetFrag(&ratio, &amount);
    if (!f.isOk()) {
      r = f;
    } else if (amount > 0) {
      r = dbEngineCompact(&recovered);
      if (!r.isOk()) recovered = 0;
    }
  }
  if (!r.isOk()) {
    std::printf("%s\n", r.whatIsError());
    std::fflush(stdout);
    return DB_STS_ABORT;
  }
  float reals[2] = {recovered > 0 ? static_cast<float>(recovered / 1048576.0) : 0.0f,
                    fileSize > 0 ? static_cast<float>(fileSize / 1048576.0) : 0.0f};
  // Modes above 1 report nothing.
  if (mode <= 0) {
    (void)dbMsgReportReals(36000016, 1, 36000000, 2, reals);
  } else if (mode == 1) {
    char text[257];
    dbMsgFormatReals(36000016, 2, reals, sizeof text, text);
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
  // Limited to the largest int.
  if (bytesRecovered) *bytesRecovered = recovered > 2147483647LL ? 2147483647 : static_cast<int>(recovered);
  return 0;
}

int DbCompactAuto(int mode, int* bytesRecovered) {
  if (bytesRecovered) *bytesRecovered = 0;
  float ratio = 0.0f;
  long long amount = 0;
  if (dbAttrHooks().fileFragmentation(&ratio, &amount) != 0) return 0;
  // Both limits must be met: at least 5 % and at least 1048576 bytes. A ratio of 0.04 is skipped
  // whatever the amount.
  if (ratio >= 0.05f && amount > 1048575) return DbCompact(mode, bytesRecovered);
  return 0;
}

int DbCloseCache() {
  try {
    return dbEngineCloseCache().value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
}
