// Result cases: look-ups, bulk queries and creation.
#include "db/results/resload/dbsubcase.h"

#include <cstdlib>
#include <cstring>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

constexpr const char* kScAbort = "DbAbort during select - sub_case";
constexpr const char* kScAlert = "DbAlert during select - sub_case";
constexpr const char* kScCheckAbort = "DbAbort during select - sub_case ";
constexpr const char* kScCheckAlert = "DbAlert during select - sub_case ";
constexpr const char* kLcAbort = "DbAbort during select - load_case";
constexpr const char* kLcAlert = "DbAlert during select - load_case";

// Copies title into an 80-byte field.
void scCopy80(char* out, const KdbString& text) {
  // strncpy writes no terminator when the text has 79 or more characters, so the last byte is set
  // by hand; a longer title is cut to 79.
  std::strncpy(out, text.c_str(), 79);
  out[79] = '\0';
}

// The result cases of one load case (no field set: every result case).
KdbResult scOfLoadCase(BaseIter& it, const KdbRef<LoadCase>* lc) {
  Db* db = Db::m_current;
  // A missing database gives an error code here, so the callers need no test of their own.
  if (!db) return KdbResult(kdbNoDatabase);
  SubCaselc_t key;
  if (!lc) return db->partialLookup(it, key, 0);
  key.setFieldRef(0, *lc);
  return db->partialLookup(it, key, 1);
}

// The result case when it belongs to the load case: SQL code 0, 100 when
// either is missing or they do not belong together.
int scOwned(int loadCaseId, int resultCaseId, KdbRef<SubCase>& sc) {
  const int sql = SubCase::lookup(sc, resultCaseId).SQLCode();
  if (sql != 0 || sc.isNull()) return sql == 0 ? DB_SQL_NOT_FOUND : sql;
  KdbRef<LoadCase> lc = sc->loadCase();
  if (lc.isNull() || lc->id() != loadCaseId) return DB_SQL_NOT_FOUND;
  return 0;
}

int scByIdCompare(const void* a, const void* b) {
  const int x = static_cast<const SubCaseInfoItem*>(a)->id;
  const int y = static_cast<const SubCaseInfoItem*>(b)->id;
  // Two comparisons instead of a subtraction, which could overflow: 3 against 7 gives 0 - 1 = -1.
  return (x > y) - (x < y);
}

// Returns 0 for a failed look-up as well as for no rows; *sql carries the code of the look-up.
int scCountOf(const KdbRef<LoadCase>& lc, int* sql) {
  BaseIter it;
  KdbResult r = scOfLoadCase(it, &lc);
  *sql = r.SQLCode();
  const int n = r.isOk() ? it.getCount() : 0;
  it.empty();
  return n;
}

}  // namespace

// name is written only when the load case is found; its size is not passed, so the buffer has to
// suit dbLcCopy.
int DbGetLoadCaseTitle(int loadCaseId, char* name) {
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = LoadCase::lookup(lc, loadCaseId).SQLCode();
    if (sql == 0 && !lc.isNull()) dbLcCopy(name, lc->name());
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLcAbort, kLcAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbGetLoadCaseDescription(int loadCaseId, char* description) {
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = LoadCase::lookup(lc, loadCaseId).SQLCode();
    if (sql == 0 && !lc.isNull()) dbLcCopy(description, lc->description());
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLcAbort, kLcAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

// The title comes back only when the result case belongs to the given load case; otherwise title
// stays unwritten.
int DbGetSubcaseTitle(int loadCaseId, int resultCaseId, char* title) {
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    sql = scOwned(loadCaseId, resultCaseId, sc);
    if (sql == 0) dbLcCopy(title, sc->title());
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kScAbort, kScAlert, DB_STS_RESULT_CASE_NOT_FOUND);
}

// Serves as a check of ownership: a success hands back the id passed in, a failure leaves 0. id
// may be null.
int DbGetResultCaseId(int loadCaseId, int resultCaseId, int* id) {
  if (id) *id = 0;
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    sql = scOwned(loadCaseId, resultCaseId, sc);
    if (sql == 0 && id) *id = resultCaseId;
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kScCheckAbort, kScCheckAlert, DB_STS_RESULT_CASE_CHECK_FAILED);
}

// Looks up by load case and title, the two leading key fields, and takes the first row when
// several share a title. *id is left alone when nothing matches, so the caller has to preset it or
// test the status.
int DbGetSubcaseId(int loadCaseId, const char* title, int* id) {
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = LoadCase::lookup(lc, loadCaseId).SQLCode();
    if (sql == 0 && !lc.isNull()) {
      Db* db = Db::m_current;
      SubCaselc_t key(lc, dbLcText(title));
      BaseIter it;
      sql = db->partialLookup(it, key, 2).SQLCode();
      KdbRef<SubCase> sc;
      if (sql == 0) sql = it.next(sc).SQLCode();
      if (sql == 0 && !sc.isNull() && id) *id = sc->id();
      it.empty();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kScAbort, kScAlert, DB_STS_RESULT_CASE_NOT_FOUND);
}

// Load case 0 asks for the result cases of all load cases. The item array is allocated here and
// goes back through DbFreeSubCaseInfo; the count is taken first to size it, then the rows are
// copied in.
int DbBulkGetSubCaseInfo(int loadCaseId, SubCaseInfo* info) {
  info->count = 0;
  info->items = nullptr;
  try {
    KdbRef<LoadCase> lc;
    if (loadCaseId != 0) {
      const int sql = LoadCase::lookup(lc, loadCaseId).SQLCode();
      const int status = DB_ACCESS_STATUS(sql, kLcAbort, kLcAlert, DB_STS_LOAD_CASE_NOT_FOUND);
      if (status != 0 || lc.isNull()) return status;
    }
    BaseIter it;
    KdbResult r = scOfLoadCase(it, loadCaseId != 0 ? &lc : nullptr);
    const int count = r.isOk() ? it.getCount() : 0;
    if (count == 0) {
      const int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - sub_case table",
                                          "DbAlert during fetch - sub_case table", DB_ACCESS_NOT_FOUND_ALERTS);
      // An empty list is an error to the caller even when the look-up itself raised no status.
      return status != 0 ? status : DB_STS_RESULT_CASE_NOT_FOUND;
    }
    info->count = count;
    info->items = static_cast<SubCaseInfoItem*>(MEM_ALLOC(MEM_APPL_DB, sizeof(SubCaseInfoItem) * count));
    if (!info->items) return 0;
    int i = 0;
    KdbRef<SubCase> sc;
    while (i < count) {
      const int sql = it.next(sc).SQLCode();
      if (sql == DB_SQL_NOT_FOUND) break;
      const int status = DB_ACCESS_STATUS(sql, "DbAbort during fetch - sub_case table",
                                          "DbAlert during fetch - sub_case table", DB_ACCESS_NOT_FOUND_ALERTS);
      if (status != 0) return status;
      if (sql != 0 || sc.isNull()) continue;
      info->items[i].id = sc->id();
      scCopy80(info->items[i].title, sc->title());
      ++i;
    }
    it.empty();
    info->count = i;
    // The key is load case and title, so the order by id has to be made here; the list over all
    // load cases is left as read.
    if (loadCaseId != 0) std::qsort(info->items, static_cast<size_t>(i), sizeof(SubCaseInfoItem), scByIdCompare);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFreeSubCaseInfo(SubCaseInfo* info) {
  if (info->items) MEM_FREE(MEM_APPL_DB, info->items);
  info->items = nullptr;
  return 0;
}

// Walks the load cases and counts the result cases of each with a second iterator while the first
// is open. The items go back through DbFreePriLCInfo.
int DbBulkGetPriLoadCaseInfo(PriLCInfo* info) {
  info->count = 0;
  info->items = nullptr;
  try {
    Db* db = Db::m_current;
    const int count = db ? db->getCount(LoadCase::entity) : 0;
    if (count == 0) return DB_STS_LOAD_CASE_NOT_FOUND;
    info->count = count;
    info->items = static_cast<PriLCInfoItem*>(MEM_ALLOC(MEM_APPL_DB, sizeof(PriLCInfoItem) * count));
    if (!info->items) return 0;
    BaseIter it;
    int sql = db->getAll(it, LoadCase::entity).SQLCode();
    int i = 0;
    KdbRef<LoadCase> lc;
    while (sql == 0 && i < count) {
      sql = it.next(lc).SQLCode();
      if (sql == DB_SQL_NOT_FOUND) break;
      const int status = DB_ACCESS_STATUS(sql, "DbAbort during fetch - load_case table",
                                          "DbAlert during fetch - load_case table", DB_ACCESS_NOT_FOUND_ALERTS);
      if (status != 0) return status;
      if (sql != 0 || lc.isNull()) {
        // The loop runs only while sql is 0, so a skipped row must reset it or the rest would be
        // lost.
        sql = 0;
        continue;
      }
      info->items[i].id = lc->id();
      scCopy80(info->items[i].name, lc->name());
      int countSql = 0;
      // The code is not looked at: a load case whose count fails is listed with 0.
      info->items[i].nSubCases = scCountOf(lc, &countSql);
      ++i;
    }
    it.empty();
    info->count = i;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFreePriLCInfo(PriLCInfo* info) {
  if (info->items) MEM_FREE(MEM_APPL_DB, info->items);
  info->items = nullptr;
  return 0;
}

// Same walk as DbBulkGetPriLoadCaseInfo, for the ids alone. ids->count stays 0 until the walk is
// over, so an early return shows no ids.
int DbBulkGetAllLoadCaseIds(DbIdArray* ids) {
  ids->count = 0;
  ids->ids = nullptr;
  try {
    Db* db = Db::m_current;
    const int count = db ? db->getCount(LoadCase::entity) : 0;
    if (count == 0) return DB_STS_LOAD_CASE_NOT_FOUND;
    ids->ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * count));
    if (!ids->ids) return 0;
    BaseIter it;
    int sql = db->getAll(it, LoadCase::entity).SQLCode();
    int i = 0;
    KdbRef<LoadCase> lc;
    while (sql == 0 && i < count) {
      sql = it.next(lc).SQLCode();
      if (sql == DB_SQL_NOT_FOUND) break;
      const int status =
          DB_ACCESS_STATUS(sql, "DbAbort during fetch - load_case table", "DbAlert during fetch - load_case table", 0);
      if (status != 0) return status;
      if (sql != 0 || lc.isNull()) {
        sql = 0;
        continue;
      }
      ids->ids[i++] = lc->id();
    }
    it.empty();
    ids->count = i;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// counts->ids must already have loadCases->count places; place i answers for load case i. An
// unknown load case keeps its 0 and does not stop the loop, whereas a status from a count ends the
// call.
int DbBulkGetNbrSubCases(const DbIdArray* loadCases, DbIdArray* counts) {
  try {
    for (int i = 0; i < loadCases->count; ++i) {
      counts->ids[i] = 0;
      KdbRef<LoadCase> lc;
      if (!LoadCase::lookup(lc, loadCases->ids[i]).isOk() || lc.isNull()) continue;
      int sql = 0;
      const int n = scCountOf(lc, &sql);
      const int status =
          DB_ACCESS_STATUS(sql, "DbAbort during count - sub_case ", "DbAlert during count - load_case ", 0);
      if (status != 0) return status;
      counts->ids[i] = n;
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// *fileId becomes 0 for a result case that names no file, while an unknown result case is reported
// through the status.
int DbGetResultsFileId(int resultCaseId, int* fileId) {
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    sql = SubCase::lookup(sc, resultCaseId).SQLCode();
    if (sql == 0 && !sc.isNull() && fileId) {
      KdbRef<SourceFile> file = sc->sourceFile();
      *fileId = file.isNull() ? 0 : file->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kScCheckAbort, kScCheckAlert, DB_STS_RESULT_CASE_CHECK_FAILED);
}

// Gives 0 both for an unknown result case and for one without a file; DbGetResultsFileId tells
// them apart.
int DbResultsFileIdForResCase(int resultCaseId) {
  try {
    KdbRef<SubCase> sc;
    if (!SubCase::lookup(sc, resultCaseId).isOk() || sc.isNull()) return 0;
    KdbRef<SourceFile> file = sc->sourceFile();
    return file.isNull() ? 0 : file->id();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

// Reuses a result case with the same load case, title and file unless forceNew is set, and
// otherwise inserts one under the next id. id and id2 get the same number; both are -1 until a
// case is found or an id chosen.
int DbFCreateExternalSubCase(int loadCaseId, const char* title, int sourceFileId, int forceNew, int* id, int* id2) {
  *id = -1;
  *id2 = -1;
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbRef<SourceFile> file;
    sql = LoadCase::lookup(lc, loadCaseId).SQLCode();
    if (sql == 0 && sourceFileId != 0) sql = SourceFile::lookup(file, sourceFileId).SQLCode();
    // Reuse needs a file to compare, so source file 0 leads to a new row.
    if (sql == 0 && !forceNew && sourceFileId != 0) {
      Db* db = Db::m_current;
      SubCaselc_t key(lc, dbLcText(title));
      BaseIter it;
      KdbResult r = db->partialLookup(it, key, 2);
      KdbRef<SubCase> sc;
      // Several cases may share the title; the file decides which one is reused.
      while (r.isOk() && it.next(sc).isOk()) {
        KdbRef<SourceFile> own = sc->sourceFile();
        if (!own.isNull() && DbHandleSameInstance(own, file)) {
          *id = *id2 = sc->id();
          it.empty();
          return 0;
        }
      }
      it.empty();
    }
    if (sql == 0) {
      SubCaseid maxKey;
      KdbResult r = SubCase::lookupMax(maxKey, 0);
      // A highest id of 41 gives 42; a failed look-up, as in an empty table, starts at 1.
      const int next = r.isOk() ? static_cast<int>(maxKey.getInt(0)) + 1 : 1;
      *id = *id2 = next;
      LoadSubcaseNameAdd(loadCaseId, next, dbLcText(title));
      KdbRef<SubCase> sc;
      r = SubCase::insert(sc, next);
      if (r.isOk()) r = sc->set_loadCase(lc);
      if (r.isOk()) r = sc->set_title(dbLcText(title));
      if (r.isOk() && sourceFileId != 0) r = sc->set_sourceFile(file);
      if (r.isOk()) r = sc.update();
      sql = r.SQLCode();
      // The index entered the case before the row: drop it when no row came.
      if (!r.isOk()) LoadSubcaseNameRelease();
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during insert - sub_case table",
                                      "DbAlert during insert - sub_case table", DB_ACCESS_NOT_FOUND_ALERTS);
  // A positive code that raised no status is passed on as it is, so that 100 from a missing load
  // case is not taken for success.
  return (status == 0 && sql > 0) ? sql : status;
}

// With source file 0 and forceNew 1 no reuse is tried, so two successful calls with the same title
// make two result cases.
int DbCreateExternalSubCase(int loadCaseId, const char* title, int* id, int* id2) {
  return DbFCreateExternalSubCase(loadCaseId, title, 0, 1, id, id2);
}
