// Opening the database session: engine open, platform, schema and version
// checks, conversion helpers, modeller start and the version stamp.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/util/dbengine.h"
#include "db/util/dbevents.h"
#include "db/util/dbfatal.h"
#include "db/util/dbmsg.h"
#include "db/util/dbsession.h"
#include "db/util/dbstate.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb_engine.h"
#include "platform/kdb/kdb_pagememory.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"

namespace {

// Running platform: little-endian, 32-bit words.
constexpr int dbOpenByteOrder = 1;
constexpr int dbOpenWordSize = 32;

struct DbPlatform {
  const char* name;  // in messages
  int byteOrder;
  int wordSize;
  const char* reportName;  // in the file report
};

const DbPlatform dbOpenPlatforms[] = {
    {"", -1, 0, "undefined"},      {"SunOS", 0, 32, "Sun Solaris"}, {"AIX", 0, 32, "IBM AIX"},
    {"HP-UX", 0, 32, "HP HP_UX"},  {"IRIX", 0, 32, "SGI IRIX"},     {"OSF1", 1, 64, "DEC Alpha OSF1"},
    {"WINNT", 1, 32, "Windows"},   {"Linux", 1, 32, "LINUX x86"},   {"WIN64", 1, 64, "unknown"},
    {"Linux64", 1, 64, "unknown"},
};

// Types outside the table count as a foreign platform.
DbPlatform dbOpenPlatform(int type) {
  // The bounds are the first and last real rows of dbOpenPlatforms. A new row needs the upper
  // bound raised with it, or its type still comes back as "unknown".
  if (type >= 1 && type <= 9) return dbOpenPlatforms[type];
  return {"", -1, 0, "unknown"};
}

const char* dbOpenRunningVersion() { return AppGetVersion(); }

// When the probe fails, dbReadFileVersion() leaves the buffer alone, so the caller gets the text
// "unknown". dbCompareVersion() cannot scan that text and returns 1, so such a file is treated as
// older than the running program.
std::string dbOpenFileVersion(const char* path) {
  char buffer[257] = "unknown";
  (void)dbReadFileVersion(path, buffer, sizeof buffer);
  return buffer;
}

void dbOpenReportNewer(const char* path, const std::string& fileVersion) {
  const char* args[] = {path, fileVersion.c_str(), AppGetName(), AppGetProductName(), AppGetName(), AppGetName()};
  (void)dbMsgReport(13100028, 3, 6, args);
}

// Answers 2 and 4 decline. Any other answer, 0 included, lets the conversion go on.
bool dbOpenDeclined(int answer) { return answer == 2 || answer == 4; }

// Leading "/X=" (drive letter) loses its slash; "X=" becomes "X:".
void dbOpenNormalisePath(char* path) {
  if (!path) return;
  // "/C=/data/x" becomes "C=/data/x" here and "C:/data/x" below. The ranges overlap, hence
  // memmove, and strlen(path) bytes counted from path + 1 include the terminator.
  if (path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == '=')
    std::memmove(path, path + 1, std::strlen(path));
  // The first character is not tested for being a letter here, so "1=x" becomes "1:x" as well. The
  // path never grows, so the caller's buffer is large enough.
  if (path[0] && path[1] == '=') path[1] = ':';
}

int dbOpenOpenPhaseActive() { return dbState().openPhaseCounter; }

}  // namespace

// ---- session state --------------------------------------------------------

DbSessionState& dbState() {
  // The state is built on the first call and shared by the whole process, so there is one session
  // at a time.
  static DbSessionState s;
  return s;
}

bool dbSessionExists() { return dbState().db != nullptr; }

int DbIsOpen() { return dbSessionExists() ? 1 : 0; }

// This setter and the three after it share one convention: 0 when the engine accepted the value, 1
// when it refused or when no session exists. Nothing is remembered for a later session, so the
// call belongs after the open.
int DbSetPageCacheBudget(long long bytes) {
  if (!dbSessionExists()) return 1;
  return kdbSetPageResidentBudget(dbState().db, bytes) == kdfOk ? 0 : 1;
}

int DbSetPageCacheResidentTarget(long long bytes) {
  if (!dbSessionExists()) return 1;
  return kdbSetPageResidentTarget(dbState().db, bytes) == kdfOk ? 0 : 1;
}

int DbSetPageCachePacking(int on) {
  if (!dbSessionExists()) return 1;
  return kdbSetPagePacking(dbState().db, on != 0) == kdfOk ? 0 : 1;
}

int DbSetSqlCacheSize(int kib) {
  if (!dbSessionExists()) return 1;
  return kdbSetSqliteCacheKib(dbState().db, kib) == kdfOk ? 0 : 1;
}

void DbNameSet(const char* text) {
  DbSessionState& s = dbState();
  // strncpy writes no terminator when the text fills the field, so the last byte is set by hand
  // below. A null text clears the name.
  std::strncpy(s.name, text ? text : "", sizeof s.name - 1);
  s.name[sizeof s.name - 1] = '\0';
}

// The result tells whether a session exists, not whether the name fitted. The name is copied in
// both cases.
int DbNameGet(int len, char* buffer) {
  if (!buffer || len <= 0) return dbSessionExists() ? 0 : 1;
  const char* name = dbState().name;
  int n = static_cast<int>(std::strlen(name));
  // A name of len bytes or more fills the buffer completely and gets no terminator. With len 4,
  // "data" arrives as four characters and no zero, while "dat" arrives terminated.
  if (n >= len) {
    std::memcpy(buffer, name, static_cast<size_t>(len));
  } else {
    std::memcpy(buffer, name, static_cast<size_t>(n) + 1);
  }
  return dbSessionExists() ? 0 : 1;
}

int DbGetProductVersion(char* buffer, int len) {
  if (!buffer || len <= 0) return dbSessionExists() ? 0 : 1;
  // The buffer is emptied first, so a caller that ignores the result 1 still reads a valid empty
  // string.
  buffer[0] = '\0';
  if (!dbSessionExists()) return 1;
  std::snprintf(buffer, static_cast<size_t>(len), "%s", dbEngineProductVersion().c_str());
  return 0;
}

// ---- control record -------------------------------------------------------

namespace {
// Returns the SQL code and leaves it in DbLastSqlCode too. An exception is turned into a result
// carrying the code from DbCatchReturnZero(), so none leaves this function.
int dbOpenGetControlText(const char* attribute, char* buffer, int len) {
  std::string value;
  KdbResult r;
  try {
    r = dbControlGet(attribute, value);
  } catch (...) {
    r = KdbResult(kdbOk, DbCatchReturnZero());
  }
  DbLastSqlCode = r.SQLCode();
  if (r.isOk() && buffer && len > 0) {
    // Copies at most len bytes and terminates only when there is room left. A caller that needs a
    // C string passes one byte less than a zeroed buffer holds, as dbCheckSchemaVersion() does.
    size_t n = value.size() < static_cast<size_t>(len) ? value.size() : static_cast<size_t>(len);
    std::memcpy(buffer, value.data(), n);
    if (n < static_cast<size_t>(len)) buffer[n] = '\0';
  }
  return DbLastSqlCode;
}

int dbOpenSetControlText(const char* attribute, const char* text) {
  KdbResult r;
  try {
    // A value the database holds already is not written again: opening a database changes nothing.
    std::string current;
    if (dbControlGet(attribute, current).isOk() && current == (text ? text : "")) {
      DbLastSqlCode = 0;
      return 0;
    }
    r = dbControlSet(attribute, text ? text : "");
  } catch (...) {
    r = KdbResult(kdbOk, DbCatchReturnZero());
  }
  DbLastSqlCode = r.SQLCode();
  return DbLastSqlCode;
}
constexpr int kDbOpenNoControlRecord = 13000009;

// Unlike dbOpenGetControlText(), this returns a status instead of an SQL code, leaves
// DbLastSqlCode unassigned here, and terminates the text even when it is cut.
int dbOpenProductText(const char* attribute, char* buffer, int len) {
  std::string value;
  try {
    if (!dbControlGet(attribute, value).isOk()) return kDbOpenNoControlRecord;
  } catch (...) {
    (void)DbCatchReturnZero();
    return kDbOpenNoControlRecord;
  }
  if (buffer && len > 0) {
    // One byte is kept back for the terminator: with len 8, a value of 12 characters is cut to 7.
    const size_t n = std::min(value.size(), static_cast<size_t>(len) - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
  }
  return 0;
}
}  // namespace

int DbGetLastProductUsingDb(char* buffer, int len) { return dbOpenProductText("lastProductUsingDb", buffer, len); }
int DbGetCurrProductUsingDb(char* buffer, int len) { return dbOpenProductText("currProductUsingDb", buffer, len); }
// Moves the current product to "last" and stores the new one. With "A" current, setting "B" leaves
// last "A" and current "B".
int DbSetCurrProductUsingDb(const char* text) {
  const std::string name = text ? text : "";
  try {
    std::string current;
    if (!dbControlGet("currProductUsingDb", current).isOk()) return kDbOpenNoControlRecord;
    // Setting the same name again must not touch "last", or the product used before this one would
    // be lost.
    if (current == name) return 0;
    // The old name is saved before it is overwritten. An empty current name is not saved, so an
    // existing "last" value survives.
    if (!current.empty() && !dbControlSet("lastProductUsingDb", current.c_str()).isOk()) return kDbOpenNoControlRecord;
    if (!dbControlSet("currProductUsingDb", name.c_str()).isOk()) return kDbOpenNoControlRecord;
  } catch (...) {
    (void)DbCatchReturnZero();
    return kDbOpenNoControlRecord;
  }
  return 0;
}

int DbGetKv8Version(char* buffer, int len) { return dbOpenGetControlText("kv8Version", buffer, len); }
int DbGetDbVersion(char* buffer, int len) { return dbOpenGetControlText("databaseVersion", buffer, len); }
int DbSetKv8Version(const char* text) { return dbOpenSetControlText("kv8Version", text); }
int DbSetDbVersion(const char* text) { return dbOpenSetControlText("databaseVersion", text); }

// ---- versions -------------------------------------------------------------

namespace {
// Turns a version text into one number for comparing: "8 r2b" gives 8 * 100 + 2 * 10 + 2 = 822,
// and "8" alone gives 800. Upper and lower case letters count the same.
bool dbOpenVersionValue(const char* text, int& value) {
  int major = 0, release = 0;
  char letter = ' ';
  int n = std::sscanf(text ? text : "", "%d r%d%c", &major, &release, &letter);
  // sscanf gives 0 when the text does not start with a number and a negative value when it is
  // empty. Both mean that there is no version, and value stays unset.
  if (n <= 0) return false;
  int letterValue = 0;
  // The letter counts only when it directly follows the release number. In a stamp such as "8 r2
  // x" the third field reads the blank, so the release text appended by DbOpenDatabase() does not
  // change the value.
  if (n == 3 && letter != ' ' && std::isalpha(static_cast<unsigned char>(letter)))
    letterValue = std::tolower(static_cast<unsigned char>(letter)) - 'a' + 1;
  value = major * 100 + release * 10 + letterValue;
  return true;
}
}  // namespace

// Negative when the database is newer than the running program, 0 when equal, positive when it is
// older: "8 r3" against "8 r2b" gives 830 - 822 = 8. A text that cannot be scanned gives 1, the
// same side as an older database.
int dbCompareVersion(const char* running, const char* database) {
  int runningValue = 0, databaseValue = 0;
  if (!dbOpenVersionValue(running, runningValue)) {
    std::printf("Error scanning Korvin version string: %s\n", running ? running : "");
    std::fflush(stdout);
    return 1;
  }
  if (!dbOpenVersionValue(database, databaseValue)) {
    std::printf("Error scanning database version string: %s\n", database ? database : "");
    std::fflush(stdout);
    return 1;
  }
  return runningValue - databaseValue;
}

int dbCheckSchemaVersion() {
  // The array is zeroed and only 31 of its 32 bytes are offered, because the read leaves a long
  // value unterminated. The last byte stays 0 and ends the string.
  char version[32] = {};
  (void)DbGetDbVersion(version, 31);
  if (AppIsOtherEdition() == 1) {
    const char* first = std::strchr(version, '.');
    const char* second = first ? std::strchr(first + 1, '.') : nullptr;
    // A second dot must be followed by a letter: "12.03" and "12.03.b" pass, while "12.03.1" ends
    // in dbFatal(). A dot at the very end is illegal too, since the terminator is not a letter.
    if (second && !std::isalpha(static_cast<unsigned char>(second[1]))) {
      std::printf("*** Illegal production database schema version %s\n", version);
      std::printf("*** Schema version must be XX.YY (see dbversion)  ***\n");
      std::fflush(stdout);
      dbFatal("illegal production database schema version", 1);
    }
  }
  // 1 means the schema is exactly the current one. Any other text gives 0, a newer schema
  // included, so the result does not say which side is ahead.
  return std::strcmp(version, DB_CURRENT_SCHEMA_VERSION) == 0 ? 1 : 0;
}

// Works on the file through a probe and needs no open session. On failure the buffer is left as it
// was, which dbOpenFileVersion() relies on for its default text.
int dbReadFileVersion(const char* path, char* buffer, int len) {
  DbFileInfo info;
  if (dbEngineProbe(path, info) != 0) return DB_STS_CONVERTER_MISSING;
  if (buffer && len > 0) std::snprintf(buffer, static_cast<size_t>(len), "%s", info.kv8Version.c_str());
  return 0;
}

void dbReportFileInfo(const char* path) {
  DbFileInfo info;
  if (dbEngineProbe(path, info) != 0) {
    std::fprintf(stderr, " Can't open file '%s'!\n\n", path ? path : "");
    std::fflush(stderr);
    return;
  }
  const char* args[] = {path, info.productVersion.c_str(), info.engineVersion.c_str(), info.schemaVersion.c_str(),
                        dbOpenPlatform(info.platform).reportName};
  (void)dbMsgReport(13100029, 3, 5, args);
}

int dbCheckOldAnalysisCodes(const char* path) {
  int count = 0, largestId = 0;
  int rc = dbEngineCheckAnalysisCodes(path, count, largestId);
  if (rc != 0) return 0;
  // Returns 1 when fewer than 3 codes are present or the largest id has reached 20000: count 5
  // with id 19999 gives 0, and with id 20000 gives 1. A failed check counts as 0, so it raises no
  // question during the open.
  return count < 3 || largestId >= 20000 ? 1 : 0;
}

// ---- engine messages ------------------------------------------------------

void dbMessageCallback(const char* text, int type) {
  const char* t = text ? text : "";
  DbSessionState& s = dbState();
  switch (type) {
    case 0:
      // These two informational texts are dropped, other information goes to stdout.
      if (std::strstr(t, "KDF COMPACT INFO") || std::strstr(t, "KDF GETFRAG INFO")) return;
      std::printf("KDB INFO : %s\n", t);
      std::fflush(stdout);
      return;
    case 1:
      std::printf("KDB WARNING : %s\n", t);
      std::fflush(stdout);
      return;
    case 2:
      // While probeQuiet is above 0 engine errors are dropped. Information and warnings still
      // appear.
      if (s.probeQuiet > 0) return;
      if (std::strcmp(t, "Access made to null instance") == 0) return;
      // These errors are shown as warnings on stdout. The second is matched by its first 29
      // characters, the length of the whole phrase, so any detail after it does not matter.
      if (std::strcmp(t, "Instance to be deleted has references") == 0 ||
          std::strncmp(t, "Instance still has references", 29) == 0 ||
          std::strcmp(t, "Transaction in progress. Close/Undo/Redo operations not valid.") == 0 ||
          std::strcmp(t, "Cannot set attribute value to instance in another database") == 0) {
        std::printf("KDB WARNING : %s\n", t);
        std::fflush(stdout);
        return;
      }
      // DbOpenInterbase() sets the counter to 1 before the engine open and to 0 after it. The
      // first such message prints the notice and raises the counter to 2, so repeats within the
      // same open stay silent. Outside an open the text goes on to the error output below.
      if (dbOpenOpenPhaseActive() != 0 && std::strstr(t, "probably not a kdf file")) {
        if (s.openPhaseCounter == 1) {
          const char* app = AppGetName();
          const char* ver = dbOpenRunningVersion();
          std::printf("The %s file does not appear to be a %s Version %s database.\n", s.name,
                      app ? app : "<null product!>", ver ? ver : "<null version!>");
          std::printf("An attempt will be made to convert this file.\n");
          std::fflush(stdout);
        }
        ++s.openPhaseCounter;
        return;
      }
      // A version mismatch is expected while opening an old file and is handled through the
      // returned status, so the text is hidden during that phase only.
      if (s.openPhaseFlag &&
          (std::strstr(t, "doesn't match requested version") || std::strstr(t, "CMF_FILE_BAD_SCHEMA_VER")))
        return;
      if (std::strstr(t, "KDF COMPACT ERROR") || std::strstr(t, "KDC COMPACT_FILE ERROR") ||
          std::strstr(t, "CMF_UNKNOWN_ERROR"))
        return;
      std::fprintf(stderr, "KDB ERROR : %s\n", t);
      std::fflush(stderr);
      return;
    default:
      std::fprintf(stderr, "KDB UNKNOWN MESSAGE TYPE : %s\n", t);
      std::fflush(stderr);
      return;
  }
}

// ---- engine-level open ----------------------------------------------------

int DbOpenInterbase(const char* path) {
  DbSessionState& s = dbState();
  // One database at a time: the open one is left as it is.
  if (dbSessionExists() && dbEngineIsOpen()) return DB_STS_CANNOT_OPEN;
  // A name the session cannot hold whole is not opened under a shortened one.
  if (!path || std::strlen(path) >= sizeof s.name) return DB_STS_CANNOT_OPEN;
  // The name is stored before the engine opens the file, because dbMessageCallback() prints it
  // during the open.
  DbNameSet(path);
  dbEngineRegisterCallback();
  s.openPhaseCounter = 1;
  s.openPhaseFlag = 1;
  KdbResult r;
  try {
    r = dbEngineOpen(path);
  } catch (const KdbException& e) {
    r = e.result();
  }
  s.openPhaseCounter = 0;
  s.openPhaseFlag = 0;
  DbLastSqlCode = r.SQLCode();

  // First the engine's result is mapped to a status. kdbForeignPlatform is left at 0 on purpose,
  // even with a negative SQL code, so that the platform section below can decide on it.
  const int value = r.value();
  int status = 0;
  if (value == kdbNotKdbFile || value == kdbNotModelDb || value == kdbSchemaMismatch) {
    status = DB_STS_REFUSED;
  } else if (value == kdbBusy) {
    status = DB_STS_DATABASE_BUSY;
  } else if (value == kdbReadOnlyDb) {
    status = DB_STS_DATABASE_READ_ONLY;
  } else if (r.SQLCode() < 0 && value != kdbForeignPlatform) {
    status = DB_STS_CANNOT_OPEN;
  }

  if (status == 0) {
    const std::string system = dbEngineSystemName();
    int type = 0;
    // For a foreign file the platform is read from the file itself, with the engine's own platform
    // as the fallback. In the other case the engine's platform is the one to test.
    if (value == kdbForeignPlatform) {
      type = dbEngineFilePlatform(path);
      if (type < 0) type = dbEnginePlatform();
    } else {
      type = dbEnginePlatform();
    }
    const DbPlatform p = dbOpenPlatform(type);
    // 2 means wider words than the running program, 1 narrower, 0 equal. A 64-bit platform gives
    // 2, and an unknown one with word size 0 gives 1.
    const int relation = p.wordSize > dbOpenWordSize ? 2 : (p.wordSize < dbOpenWordSize ? 1 : 0);
    const char* args[] = {path, p.name, system.c_str()};
    if (value == kdbForeignPlatform) {
      // A different byte order or wider words make the file foreign. SunOS fails on byte order,
      // and WIN64 fails on word size although it is little-endian.
      if (p.byteOrder != dbOpenByteOrder || relation == 2) {
        (void)dbMsgReport(13100022, 1, 3, args);
        status = DB_STS_FOREIGN_PLATFORM;
      } else if (relation == 1) {
        status = DB_STS_SMALLER_WORD_SIZE;
      }
    } else if (p.byteOrder != dbOpenByteOrder || p.wordSize != dbOpenWordSize) {
      status = DB_STS_FOREIGN_PLATFORM;
    }
    if (status == DB_STS_FOREIGN_PLATFORM) {
      if (value == kdbForeignPlatform) {
        const std::string fileVersion = dbOpenFileVersion(path);
        // A foreign file that is no newer than the program is refused outright. A newer one keeps
        // DB_STS_FOREIGN_PLATFORM, so that dbOpenRetryAfterFailure() can report that the file
        // needs a newer program.
        if (dbCompareVersion(dbOpenRunningVersion(), fileVersion.c_str()) >= 0) {
          (void)dbMsgReport(13100022, 1, 3, args);
          status = DB_STS_FOREIGN_REFUSED;
        }
      } else {
        (void)dbMsgReport(13100019, 1, 3, args);
        (void)dbEngineClose();
      }
    }
    // The engine called the file foreign but its platform matches this one, so no porting case
    // applies. The open still has to fail.
    if (status == 0 && value == kdbForeignPlatform) status = DB_STS_CANNOT_OPEN;
  }

  if (status != 0) dbEngineDropSession();
  // The engine's open began a transaction: the session's unit of work is active with it, even
  // when the last unit of an earlier session ended in a failed commit.
  if (status == 0 && r.isOk()) s.transactionActive = 1;
  // Only these statuses are returned as they are. For DB_STS_CANNOT_OPEN the caller gets the
  // engine's own result value instead, so callers should test for nonzero rather than for that
  // status.
  if (status == DB_STS_FOREIGN_REFUSED || status == DB_STS_REFUSED || status == DB_STS_FOREIGN_PLATFORM ||
      status == DB_STS_SMALLER_WORD_SIZE || status == DB_STS_DATABASE_BUSY || status == DB_STS_DATABASE_READ_ONLY)
    return status;
  return value;
}

// ---- modeller and in-memory layer -----------------------------------------

int dbStartModeller() {
  (void)DbSessionNotify(DB_SESSION_TOOLS_OPEN);
  (void)DbSessionNotify(DB_SESSION_MODELLER_START);
  return 0;
}

int memDbOpen() {
  static int initialised = 0;
  // The results store is reset on the first open in the process only. The name trees are marked as
  // not loaded on each open, since they belong to the previous database.
  if (!initialised) {
    initialised = 1;
    (void)DbSessionNotify(DB_SESSION_RESULTS_STORE_RESET);
  }
  pdmNameTreesNotLoaded();
  std::string version;
  KdbResult r;
  try {
    r = dbControlGet("databaseVersion", version);
  } catch (...) {
    r = KdbResult(kdbOk, DbCatchReturnZero());
  }
  int rc = DB_RESULT_STATUS(r, "select from the control_info table", 0);
  if (rc != 0) return rc;
  char text[512];
  std::snprintf(text, sizeof text, "Database version %s created by %s successfully opened.", version.c_str(),
                AppGetProductName());
  UtlWriteMessage(text);
  return 0;
}

int dbFindEmbeddedModel() {
  // The id belongs to the database being opened: a previous one's is gone.
  dbState().embeddedModelId = 0;
  int id = 0;
  int rc = pdmFindCadModelByName(DB_EMBEDDED_MODEL_NAME, &id);
  if (rc == 0) {
    dbState().embeddedModelId = id;
    return 0;
  }
  // A database without an embedded model is normal: the id stays 0 and the result is success.
  // Other errors are passed on.
  return rc == DB_STS_MEM_NO_RECORD ? 0 : rc;
}

int DbGetEmbeddedModelId() { return dbState().embeddedModelId; }
const char* DbGetEmbeddedModelName() { return DB_EMBEDDED_MODEL_NAME; }
int DbGetNativeModelId() { return 0; }

// The answer is 0 for any face, and the result reports success. A null answer pointer is allowed.
int DbCanDisassembleFace(int /*kind*/, int /*id*/, int /*flag*/, int* answer) {
  if (answer) *answer = 0;
  return 0;
}

// ---- session open ---------------------------------------------------------

namespace {

// Step 2 of the open after a failed engine open: 0 to open again, else the
// result to return.
int dbOpenRetryAfterFailure(const char* path, int rc) {
  const char* running = dbOpenRunningVersion();
  if (rc == DB_STS_FOREIGN_REFUSED || rc == DB_STS_REFUSED) {
    dbReportFileInfo(path);
    return rc;
  }
  // Here a newer file ends the open, and otherwise the file is ported. A port that returns 0 sends
  // the caller back to open the ported file.
  if (rc == DB_STS_FOREIGN_PLATFORM) {
    const std::string fileVersion = dbOpenFileVersion(path);
    if (dbCompareVersion(running, fileVersion.c_str()) < 0) {
      dbReportFileInfo(path);
      dbOpenReportNewer(path, fileVersion);
      return DB_STS_VERSION_REFUSED;
    }
    int port = dbRunPort(path);
    if (port != 0) {
      dbReportFileInfo(path);
      return port;
    }
    return 0;
  }
  // The remaining failures are examined by dbInterbaseDetect(). Its answers 1 and 4 have statuses
  // of their own, other nonzero answers become DB_STS_CANNOT_OPEN, and 0 lets the version check go
  // on.
  int detect = dbInterbaseDetect(path);
  if (detect != 0) {
    dbReportFileInfo(path);
    return detect == 1 ? DB_STS_DETECT_ANSWER_1 : detect == 4 ? DB_STS_DETECT_ANSWER_4 : DB_STS_CANNOT_OPEN;
  }
  const std::string fileVersion = dbOpenFileVersion(path);
  int cmp = dbCompareVersion(running, fileVersion.c_str());
  std::printf(" Compare KV8 version to db version: %d  [ %s : %s ]\n", cmp, running, fileVersion.c_str());
  std::fflush(stdout);
  if (cmp < 0) {
    dbReportFileInfo(path);
    dbOpenReportNewer(path, fileVersion);
    return DB_STS_VERSION_REFUSED;
  }
  // Equal versions need no conversion, so the open is simply tried once more.
  if (cmp == 0) return 0;
  const char* question[] = {path, fileVersion.c_str(), running, ""};
  if (dbOpenDeclined(dbMsgReport(13100023, 517, 4, question))) {
    dbReportFileInfo(path);
    return DB_STS_VERSION_REFUSED;
  }
  // The second question is asked only when the analysis codes call for it, and after the first was
  // accepted. The conversion changes the file, so both answers must be in before it starts.
  if (dbCheckOldAnalysisCodes(path) == 1 && dbOpenDeclined(dbMsgReport(13100024, 517, 0, nullptr))) {
    dbReportFileInfo(path);
    return DB_STS_VERSION_REFUSED;
  }
  int conv = dbConvertDatabase(path);
  if (conv == DB_STS_CONVERT_BASE + 4) {
    dbReportFileInfo(path);
    return DB_STS_CANNOT_OPEN;
  }
  if (conv != 0) {
    dbReportFileInfo(path);
    return conv;
  }
  return 0;
}

// Refuses the open database: closes it at engine level and reports the file.
void dbOpenRefuseOpen(const char* path) {
  (void)dbCloseInterbase();
  dbReportFileInfo(path);
}

// Step 4: schema and product version of the open database.
int dbOpenCheckSchema(const char* path) {
  const char* running = dbOpenRunningVersion();
  if (dbCheckSchemaVersion() == 1) {
    // The version is copied into a string while the database is open, because the report that uses
    // it comes after dbOpenRefuseOpen() has closed the database.
    std::string product = dbEngineProductVersion();
    if (product.empty()) product = "unknown";
    if (dbCompareVersion(running, product.c_str()) < 0) {
      dbOpenRefuseOpen(path);
      dbOpenReportNewer(path, product);
      return DB_STS_VERSION_REFUSED;
    }
    return 0;
  }
  // The schema is not the current one. The steps are ask, close, convert, open again and check
  // again, and the conversion must not run while this session holds the file.
  const std::string fileVersion = dbOpenFileVersion(path);
  const char* question[] = {path, fileVersion.c_str(), AppGetProductName(), ""};
  if (dbOpenDeclined(dbMsgReport(13100023, 517, 4, question))) {
    dbOpenRefuseOpen(path);
    return DB_STS_VERSION_REFUSED;
  }
  (void)dbCloseInterbase();
  int rc = dbConvertDatabase(path);
  if (rc != 0) {
    dbReportFileInfo(path);
    return rc;
  }
  rc = DbOpenInterbase(path);
  if (rc != 0) {
    dbReportFileInfo(path);
    return rc;
  }
  // A conversion can report success and still leave another schema. Without this second check the
  // rest of the open would run on tables it does not expect.
  if (dbCheckSchemaVersion() == 0) {
    dbOpenRefuseOpen(path);
    return DB_STS_SCHEMA_STILL_OLD;
  }
  return 0;
}

}  // namespace

// Returns 0 with the session ready, or the status of the step that failed. The path is normalised
// in place, so the caller's buffer must be writable and shows the changed name afterwards.
int DbOpenDatabase(char* path) {
  if (!path || (dbSessionExists() && dbEngineIsOpen())) return DB_STS_CANNOT_OPEN;
  dbOpenNormalisePath(path);

  int rc = DbOpenInterbase(path);
  if (rc != 0) {
    std::printf(" DbOpenInterbase() = %d\n", rc);
    std::fflush(stdout);
    // An intact database that is locked or cannot be written is not
    // converted or ported.
    if (rc == DB_STS_DATABASE_BUSY || rc == DB_STS_DATABASE_READ_ONLY) return rc;
    rc = dbOpenRetryAfterFailure(path, rc);
    if (rc != 0) return rc;
    // There is one retry only. A second failure is reported and returned, so a file that stays
    // unreadable cannot loop through conversions.
    rc = DbOpenInterbase(path);
    if (rc != 0) {
      dbReportFileInfo(path);
      return rc;
    }
  }

  rc = dbOpenCheckSchema(path);
  if (rc != 0) return rc;

  rc = dbStartModeller();
  if (rc != 0) return rc;

  (void)memDbOpen();
  (void)pdmOpen();
  // Commits what the start-up steps did, so that the dbUndo() after a failed CAD update reaches
  // back no further than this point.
  dbCommit();
  (void)dbFindEmbeddedModel();
  rc = DbSessionNotify(DB_SESSION_CAD_UPDATE);
  if (rc != 0) {
    (void)dbUndo();
    return rc;
  }

  // The stamp is written last, so a database whose open failed on the way keeps its old version
  // text. An unchanged stamp is not written again.
  const std::string stamp = std::string(dbOpenRunningVersion()) + " " + AppGetRelease();
  (void)DbSetKv8Version(stamp.c_str());
  return 0;
}

// ---- kind check -----------------------------------------------------------

int DbCheckDatabaseKind(char* path) {
  if (!path) return DB_STS_CANNOT_OPEN;
  dbOpenNormalisePath(path);
  // Sized like the session's name field so that the whole name fits. It has to be saved because
  // opening the other file overwrites that name.
  char saved[sizeof DbSessionState::name] = {};
  const bool wasOpen = dbSessionExists();
  if (wasOpen) {
    std::memcpy(saved, dbState().name, sizeof saved);
    (void)DbCloseDatabase();
  }
  int result = 0;
  int rc = DbOpenInterbase(path);
  if (rc == 0) {
    result = dbCheckSchemaVersion() == 0 ? DB_STS_NEEDS_CONVERSION : 0;
    (void)dbCloseInterbase();
  } else if (rc == DB_STS_FOREIGN_PLATFORM) {
    // A foreign platform is reported as needing conversion without asking dbInterbaseDetect(),
    // since the open has already identified the file.
    result = DB_STS_NEEDS_CONVERSION;
  } else {
    int detect = dbInterbaseDetect(path);
    result = detect == 1   ? DB_STS_DETECT_ANSWER_1
             : detect == 4 ? DB_STS_DETECT_ANSWER_4
             : detect != 0 ? DB_STS_CANNOT_OPEN
                           : DB_STS_NEEDS_CONVERSION;
  }
  // Restores the caller's session with a full open, not just the engine open. Its result is not
  // passed on, so a caller that depends on the session should check DbIsOpen() afterwards.
  if (wasOpen) (void)DbOpenDatabase(saved);
  return result;
}
