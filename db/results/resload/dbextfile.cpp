// Registered results files.
#include "db/results/resload/dbextfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbparamset.h"
#include "db/pref/dbaccess.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/stubs.h"

namespace {

DbResultsToolValidator extFileToolValidator = nullptr;

// Runs one revalidation; 13000007 with a report when it fails.
int extFileValidate(int (*validate)(), const char* text) {
  // No registered validator counts as valid, so deletions work without the layer that holds the
  // tools.
  if (!validate || validate() == 0) return 0;
  DbReportSqlError(__FILE__, __LINE__, text, DbLastSqlCode);
  DbSetAbortPending();
  return DB_STS_ABORT;
}

}  // namespace

void DbSetResultsToolValidator(DbResultsToolValidator validator) { extFileToolValidator = validator; }

// Works in three steps: it checks the existing rows of the same name and type, draws a new
// parameter-set id from the control row, then inserts a row under the next free id. *paramSetId is
// set after the second step, and *id gets its final value after the third.
int DbSetExternalResultsFile(const char* fileName, int fileType, int refresh, const char* hostName,
                             const char* serviceName, const char* data, int* id, int* paramSetId) {
  struct stat info {};
  if (!fileName || ::stat(fileName, &info) != 0) return DB_STS_RESULTS_FILE_MISSING;
  // Whole seconds, compared as int with the stored stamps; a file with an equal or older time
  // counts as unchanged.
  const int modified = static_cast<int>(info.st_mtime);
  const std::string name = fileName;
  int sql = 0;
  try {
    // Rows of the same file: refreshed, or the registration fails.
    BaseIter it;
    KdbResult r = Db::m_current ? Db::m_current->getAll(it, SourceFile::entity) : KdbResult(kdbNoDatabase);
    sql = r.SQLCode();
    std::vector<KdbRef<SourceFile>> stale;
    KdbRef<SourceFile> row;
    while (sql == 0) {
      sql = it.next(row).SQLCode();
      if (sql != 0 || row.isNull()) break;
      // Past this test *id takes the id of the matching row, so a caller that gets
      // DB_STS_RESULTS_FILE_CHANGED knows which registration is out of date; a successful insert
      // overwrites it.
      if (row->fileType() != fileType || row->fileName().str() != name) continue;
      *id = row->id();
      if (modified > row->timestamp()) {
        if (!refresh) {
          it.empty();
          return DB_STS_RESULTS_FILE_CHANGED;
        }
        stale.push_back(row);
      }
    }
    it.empty();
    if (sql == DB_SQL_NOT_FOUND) sql = 0;
    for (KdbRef<SourceFile>& s : stale) {
      if (sql != 0) break;
      r = s->set_timestamp(modified);
      if (r.isOk()) r = s.update();
      sql = r.SQLCode();
    }
    if (int st = DB_ACCESS_STATUS(sql, "DbAbort during select source_file", "DbAlert during select source_file", 0))
      return st;

    // The parameter-set id.
    KdbRef<ControlInfo> control;
    r = dbLcControl(control);
    int setId = 0;
    if (r.isOk()) {
      // The control row keeps the highest id given out: 7 there makes 8 the new id, which is
      // stored back at once so that the next registration gets 9.
      setId = control->maxParamSetId() + 1;
      r = control->set_maxParamSetId(setId);
      if (r.isOk()) r = control.update();
    }
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during update id - control_info table",
                                  "DbAlert during update id - control_info table", DB_ACCESS_NOT_FOUND_ALERTS))
      return st;
    *paramSetId = setId;

    // The new row.
    SourceFileid maxKey;
    // A failed look-up of the highest id, as in an empty table, starts the ids at 1; a highest id
    // of 12 gives 13.
    const int next = SourceFile::lookupMax(maxKey, 0).isOk() ? static_cast<int>(maxKey.getInt(0)) + 1 : 1;
    KdbRef<SourceFile> file;
    r = SourceFile::insert(file, next);
    if (r.isOk()) r = file->set_fileName(name.c_str());
    if (r.isOk()) r = file->set_fileType(fileType);
    if (r.isOk()) r = file->set_timestamp(modified);
    if (r.isOk()) r = file->set_paramSetId(setId);
    if (r.isOk()) r = file->set_hostname(dbLcText(hostName));
    if (r.isOk()) r = file->set_serviceName(dbLcText(serviceName));
    if (r.isOk()) r = file->set_data(dbLcText(data));
    if (r.isOk()) r = file.update();
    sql = r.SQLCode();
    if (sql == 0) *id = next;
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during insert into source_file table",
                          "DbAlert during insert into source_file table", DB_ACCESS_NOT_FOUND_ALERTS);
}

namespace {

// Cuts the text to fit and ends it with a null: size 5 turns "results" into "resu". A null buffer
// or a size of 0 is skipped.
void extFileCopyText(char* out, int size, const std::string& text) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// Reads the row first and the disk second. The outputs are filled before the disk is looked at, so
// the statuses for a missing, changed or unstamped file still come with the name and ids.
int DbGetExternalResultsFileById(int fileId, int, int* analysisCode, int* paramSetId, char* fileName, int fileNameSize,
                                 char* hostName, int hostNameSize, char* serviceName, int serviceNameSize, char* data,
                                 int dataSize) {
  int sql = 0;
  std::string name;
  int stamp = 0;
  try {
    KdbRef<SourceFile> file;
    sql = Db::m_current ? SourceFile::lookup(file, fileId).SQLCode() : DB_SQL_NOT_FOUND;
    if (sql == 0 && file.isNull()) sql = DB_SQL_NOT_FOUND;
    if (sql == 0) {
      name = file->fileName().str();
      stamp = file->timestamp();
      if (analysisCode) *analysisCode = file->fileType();
      if (paramSetId) *paramSetId = file->paramSetId();
      extFileCopyText(fileName, fileNameSize, name);
      extFileCopyText(hostName, hostNameSize, file->hostname().str());
      extFileCopyText(serviceName, serviceNameSize, file->serviceName().str());
      extFileCopyText(data, dataSize, file->data().str());
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == DB_SQL_NOT_FOUND) return DB_STS_RESULTS_FILE_UNKNOWN;
  if (int st = DB_ACCESS_STATUS(sql, "DbAbort during select - source_file", "DbAlert during select - source_file", 0))
    return st;
  struct stat info {};
  // A missing file is reported ahead of a missing stamp, and the stamp is tested before the times
  // are compared, since any positive time is later than 0 and would read as changed.
  if (::stat(name.c_str(), &info) != 0) return DB_STS_RESULTS_FILE_MISSING;
  // A row never stamped by a registration names its file without knowing
  // its state: the file must be registered again.
  if (stamp == 0) return DB_STS_RESULTS_FILE_REREGISTER;
  return static_cast<int>(info.st_mtime) > stamp ? DB_STS_RESULTS_FILE_CHANGED : 0;
}

int DbSetExtResultsFileParamSet(int fileId, int paramSetId) {
  int sql = 0;
  try {
    KdbRef<SourceFile> file;
    KdbResult r = SourceFile::lookup(file, fileId);
    if (r.isOk() && !file.isNull()) {
      r = file->set_paramSetId(paramSetId);
      if (r.isOk()) r = file.update();
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  DbLastSqlCode = sql;
  // An unknown file id returns 0 too, though DbLastSqlCode still holds the not-found code.
  return (sql == 0 || sql == DB_SQL_NOT_FOUND) ? 0 : sql;
}

// Goes from the dependants to the registration: parameter-set entries, result cases, then the row
// itself. A failure on the way returns or skips the removal, so the registration stays while
// something may still refer to it.
int DbDeleteExternalResultsFile(int fileId, int paramSetId) {
  if (paramSetId > 0) {
    if (int st = DbFDeleteParamSetEntries(paramSetId)) return st;
  }
  int sql = 0;
  try {
    KdbRef<SourceFile> file;
    sql = SourceFile::lookup(file, fileId).SQLCode();
    if (sql == 0 && !file.isNull()) {
      // The result cases read from the file, each deleted with its results.
      std::vector<KdbRef<SubCase>> readFrom;
      BaseIter it;
      KdbResult r = Db::m_current->getAll(it, SubCase::entity);
      KdbRef<SubCase> sc;
      // Collected first, as deleting the cases changes the table being walked.
      while (r.isOk() && it.next(sc).isOk() && !sc.isNull()) {
        KdbRef<SourceFile> own = sc->sourceFile();
        if (!own.isNull() && own->id() == fileId) readFrom.push_back(sc);
      }
      it.empty();
      for (KdbRef<SubCase>& c : readFrom) {
        const int caseId = c->id();
        // The link is cut and stored before the case is deleted, so the case no longer refers to
        // the registration.
        r = c->set_sourceFile_null();
        if (r.isOk()) r = c.update();
        if (!r.isOk()) {
          sql = r.SQLCode();
          // The non-zero code also keeps the registration from being removed below.
          break;
        }
        if (int st = DbDeleteResCases(1, &caseId)) return st;
      }
      if (sql == 0) {
        // Looked up afresh, because deleting the cases has run other database work since the first
        // look-up.
        sql = SourceFile::lookup(file, fileId).SQLCode();
        if (sql == 0 && !file.isNull()) sql = file.remove().SQLCode();
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == DB_SQL_NOT_FOUND) sql = 0;
  DbLastSqlCode = sql;
  if (sql < 0) {
    if (sql == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
    DbReportSqlError(__FILE__, __LINE__, "DbAbort in DbDeleteExternalResultsFile during delete - source_file", sql);
    DbSetAbortPending();
    return DB_STS_ABORT;
  }
  return DbValidateAfterResultsDeleted();
}

int DbValidateAfterResultsDeleted() {
  // The data registers are looked at only when the tools pass.
  if (int st = extFileValidate(extFileToolValidator,
                               "Problem in RDMToolValidate during unposting of tools related to deleted result(s)"))
    return st;
  return extFileValidate(DataRegisterValidate,
                         "Problem in DataRegisterValidate during unposting of tools related to deleted result(s)");
}

int DbCountExtResultsFiles(int* count) {
  *count = 0;
  try {
    *count = SourceFile::getCount();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Allocates the id array, which the caller hands back through DbFreeExtResultsFileIds. The holder
// is written only once rows are counted and the memory is there.
int DbGetExtResultsFileIds(int* count, DbExtFileIds* ids) {
  *count = 0;
  int sql = 0;
  try {
    BaseIter it;
    // Having no database counts as an error, unlike an empty table, which is turned into not found
    // below.
    sql = Db::m_current ? Db::m_current->getAll(it, SourceFile::entity).SQLCode() : -1;
    const int n = sql == 0 ? it.getCount() : 0;
    if (sql == 0 && n == 0) sql = DB_SQL_NOT_FOUND;
    if (sql != 0) {
      it.empty();
      return DB_ACCESS_STATUS(sql, "DbAbort during record count - source file id",
                              "DbAlert during count - source file id", 0);
    }
    int* out = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * n));
    if (!out) {
      it.empty();
      return DB_STS_ABORT;
    }
    ids->ids = out;
    ids->count = 0;
    KdbRef<SourceFile> file;
    // The array has n places, so the loop stops there; both counts move with each id stored and
    // stay right if the walk ends early.
    while (*count < n) {
      sql = it.next(file).SQLCode();
      if (sql != 0 || file.isNull()) break;
      out[(*count)++] = file->id();
      ids->count = *count;
    }
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  if (sql == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = sql;
    DbReportSqlError(__FILE__, __LINE__, "DbAlert in DbGetExtResultsFileIds", sql);
    return 0;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - source_file table", "DbAlert during fetch - source_file table",
                          0);
}

// The holder must start with a null pointer, since DbGetExtResultsFileIds leaves it as it is when
// there are no files. The pointer is cleared here, so a second call frees nothing.
int DbFreeExtResultsFileIds(DbExtFileIds* ids) {
  if (ids->ids) MEM_FREE(MEM_APPL_DB, ids->ids);
  ids->ids = nullptr;
  ids->count = 0;
  return 0;
}
