// Engine calls of the database session.
#include "db/util/dbengine.h"

#include <cstdio>
#include <cstring>

#include "db/util/dbsession.h"
#include "db/util/dbstate.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb_engine.h"
#include "platform/kdb/kdb_txn.h"

namespace {

// Opens the file read-only on a handle of its own. The engine's messages of the open are not
// written: the caller reports a probe that failed, and the open that failed before it has said why.
KdbResult dbEngineOpenProbe(Database*& probe, const char* path) {
  // A counter rather than a flag, so probes can nest. The destructor lowers it on every way out,
  // including an exception thrown by the open.
  struct Quiet {
    Quiet() { ++dbState().probeQuiet; }
    ~Quiet() { --dbState().probeQuiet; }
  } quiet;
  return KdbSession::openDb(probe, path, kdbModeReadOnly, false);
}

// Looks in the current schema, also when the record comes from a probed file. Null means that the
// entity or the attribute is unknown there.
const Attribute* dbEngineControlAttribute(const char* name) {
  const Entity* e = Schema::get().getEntity("ControlInfo");
  return e ? e->getAttribute(name) : nullptr;
}

// Control record 1 of `db`: found (SQL 0), absent (SQL 100) or a failure.
KdbResult dbEngineControlRecord(Database* db, InstanceHandle& h) {
  const Entity* e = Schema::get().getEntity("ControlInfo");
  if (!db || !e) return KdbResult(kdbNoDatabase);
  KdbResult r = db->lookupByAutoId(h, 1, e);
  // The engine can report a missing record without an SQL code. Adding 100 gives callers one way
  // to tell an absent record from a failure.
  if (r.value() == kdbNotFound && r.SQLCode() == 0) return KdbResult(kdbNotFound, 100);
  return r;
}

// `value` changes only when every step succeeds, so a default set by the caller survives a
// failure.
KdbResult dbEngineReadText(Database* db, const char* attribute, std::string& value) {
  InstanceHandle h;
  KdbResult r = dbEngineControlRecord(db, h);
  if (!r.isOk()) return r;
  const Attribute* a = dbEngineControlAttribute(attribute);
  if (!a) return KdbResult(kdbBadArgument);
  KdbString s;
  r = h.getValue(*a, s);
  if (r.isOk()) value = s.str();
  return r;
}

}  // namespace

KdbResult dbEngineOpen(const char* path) {
  DbSessionState& s = dbState();
  // dbEngineClose leaves the session object in place, so a later open uses it again. The object
  // also outlives a failed open, which is why dbEngineIsOpen asks the object and not just the
  // pointer.
  if (!s.db) s.db = new Db();
  return s.db->open(path, kdbModeReadWrite);
}

bool dbEngineIsOpen() {
  Db* db = dbState().db;
  return db && db->isOpen();
}

void dbEngineDropSession() {
  DbSessionState& s = dbState();
  if (!s.db) return;
  // The static pointer is cleared before the delete so that it does not dangle; it stays as it is
  // when it refers to another Db.
  if (Db::m_current == s.db) Db::m_current = nullptr;
  if (s.db->isOpen()) (void)s.db->close();
  delete s.db;
  s.db = nullptr;
}

KdbResult dbEngineClose() {
  Db* db = dbState().db;
  if (!db) return KdbResult(kdbNoDatabase);
  // Closing a file that is already closed succeeds; only a missing session object gives
  // kdbNoDatabase. The current pointer is cleared even if the close fails.
  KdbResult r = db->isOpen() ? db->close() : KdbResult();
  if (Db::m_current == db) Db::m_current = nullptr;
  return r;
}

KdbResult dbEngineCommit() {
  Db* db = dbState().db;
  return db ? db->commit() : KdbResult(kdbNoDatabase);
}

KdbResult dbEngineRollback() {
  Db* db = dbState().db;
  return db ? db->rollback() : KdbResult(kdbNoDatabase);
}

KdbResult dbEngineLostTransaction() {
  Db* db = dbState().db;
  return kdbLostTransaction(db);
}

KdbResult dbEngineRedo() {
  Db* db = dbState().db;
  return db ? db->redo() : KdbResult(kdbNoDatabase);
}

int dbEnginePlatform() {
  Db* db = dbState().db;
  return db && db->isOpen() ? db->getPlatformType() : 0;
}

int dbEngineFilePlatform(const char* path) {
  Database* probe = nullptr;
  KdbResult r = dbEngineOpenProbe(probe, path);
  if (!probe || !r.isOk()) {
    // An open can fail and still leave a handle behind, which has to be closed here.
    if (probe) (void)KdbSession::close(probe);
    return -1;
  }
  // Read before the close, while the handle is still valid.
  int type = probe->getPlatformType();
  (void)KdbSession::close(probe);
  return type;
}

std::string dbEngineSystemName() {
  const char* n = KdbSysUtils::get_system_name();
  // A std::string must not be built from a null pointer, so null becomes empty text.
  return n ? n : "";
}

std::string dbEngineProductVersion() {
  Db* db = dbState().db;
  const char* v = db && db->isOpen() ? db->getProductVersion() : nullptr;
  return v ? v : "";
}

KdbResult dbEngineFileSize(long long* size) {
  Db* db = dbState().db;
  if (!db) return KdbResult(kdbNoDatabase);
  // Once a session object exists, *size is written even if the query fails, so the result has to
  // be checked. Without an object *size is left untouched.
  std::int64_t bytes = 0;
  KdbResult r = db->getFileSize(bytes);
  *size = bytes;
  return r;
}

KdbResult dbEngineGetFrag(float* ratio, long long* amount) {
  Db* db = dbState().db;
  if (!db) return KdbResult(kdbNoDatabase);
  // Locals of the types the engine expects; the ratio is then narrowed to float for the caller.
  // Both outputs are written even when the query fails.
  double rt = 0.0;
  std::int64_t am = 0;
  KdbResult r = db->getFrag(rt, am);
  *ratio = static_cast<float>(rt);
  *amount = am;
  return r;
}

KdbResult dbEngineCompact(long long* recovered) {
  Db* db = dbState().db;
  if (!db) return KdbResult(kdbNoDatabase);
  std::int64_t bytes = 0;
  KdbResult r = db->compact(bytes);
  *recovered = bytes;
  return r;
}

KdbResult dbEngineCloseCache() { return KdbSession::closeCache(); }

void dbEngineRegisterCallback() { KdbSession::registerMessageCallback(dbMessageCallback); }

KdbResult dbControlGet(const char* attribute, std::string& value) {
  return dbEngineReadText(dbState().db, attribute, value);
}

KdbResult dbControlSet(const char* attribute, const char* value) {
  InstanceHandle h;
  KdbResult r = dbEngineControlRecord(dbState().db, h);
  if (!r.isOk()) return r;
  const Attribute* a = dbEngineControlAttribute(attribute);
  if (!a) return KdbResult(kdbBadArgument);
  r = h.setValue(*a, value);
  // setValue works on the instance handle and update passes the change on to the database, so
  // update is skipped when the value was refused.
  if (r.isOk()) r = h.update();
  return r;
}

int dbEngineProbe(const char* path, DbFileInfo& info) {
  Database* probe = nullptr;
  KdbResult r = dbEngineOpenProbe(probe, path);
  if (!probe || !r.isOk()) {
    if (probe) (void)KdbSession::close(probe);
    return 1;
  }
  // The texts are copied into `info` before the probe is closed, so the engine's pointers are not
  // needed afterwards. Null becomes empty text.
  const char* v = probe->getProductVersion();
  info.productVersion = v ? v : "";
  v = probe->getEngineVersion();
  info.engineVersion = v ? v : "";
  v = probe->getSchemaGeneration();
  info.schemaVersion = v ? v : "";
  info.platform = probe->getPlatformType();
  std::string kv8;
  try {
    // This text is optional. If the record or attribute is missing, or the engine throws, the
    // field keeps its value and the probe still returns 0.
    if (dbEngineReadText(probe, "kv8Version", kv8).isOk()) info.kv8Version = kv8;
  } catch (const KdbException&) {
  }
  (void)KdbSession::close(probe);
  return 0;
}

int dbEngineCheckAnalysisCodes(const char* path, int& count, int& largestId) {
  // Zeroed before the open, so the outputs are defined even when -1 is returned.
  count = 0;
  largestId = 0;
  Database* probe = nullptr;
  KdbResult r = dbEngineOpenProbe(probe, path);
  if (!probe || !r.isOk()) {
    if (probe) (void)KdbSession::close(probe);
    return -1;
  }
  int status = 0;
  // Taken from the probed file and not from Schema::get(), since an old database may describe its
  // entities differently.
  const Schema* schema = probe->getSchema();
  const Entity* e = schema ? schema->getEntity("AnalysisCode") : nullptr;
  const Attribute* idAttr = e ? e->getAttribute("id") : nullptr;
  BaseIter it;
  // Each test needs the result of the one before, so the first missing piece decides the message.
  // These four failures share one status.
  if (!schema) {
    std::fputs("\nCouldn't get schema in old database.", stdout);
    status = DB_STS_OLD_SCHEMA_UNREADABLE;
  } else if (!e) {
    std::fputs("\nCouldn't find AnalysisCode entity in old database.", stdout);
    status = DB_STS_OLD_SCHEMA_UNREADABLE;
  } else if (!idAttr) {
    std::fputs("\nCouldn't find AnalysisCode::id attribute.", stdout);
    status = DB_STS_OLD_SCHEMA_UNREADABLE;
  } else if (!probe->getAll(it, *e).isOk()) {
    std::fputs("\nError when retrieving AnalysisCode from old database.", stdout);
    status = DB_STS_OLD_SCHEMA_UNREADABLE;
  } else {
    InstanceHandle h;
    for (;;) {
      KdbResult n = it.next(h);
      if (!n.isOk()) {
        // Reaching the end of the cursor is the normal way out. Another failure prints a message
        // and also ends the loop, but keeps the counts so far and leaves the status at 0.
        if (n.value() != kdbEndOfCursor) std::fputs("\nProblem in checkAnalysisCode()", stdout);
        break;
      }
      std::int64_t id = 0;
      if (!h.getValue(*idAttr, id).isOk()) {
        std::fputs("\nCouldn't get old id value.", stdout);
        // An instance whose id cannot be read is not counted.
        continue;
      }
      ++count;
      // Ids 3, 17 and 5 give a count of 3 and a largest id of 17. With no instance, or no positive
      // id, the largest stays 0.
      if (id > largestId) largestId = static_cast<int>(id);
    }
  }
  std::fflush(stdout);
  (void)KdbSession::close(probe);
  return status;
}
