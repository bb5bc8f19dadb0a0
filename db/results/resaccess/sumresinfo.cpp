/*
 * Keeps the table of written (result case, result type) pairs and answers queries on it. A
 * one-entry memory of the last inserted pair spares a database look-up when the same pair is
 * registered or asked for again; the delete functions clear it, when it matches what they delete,
 * before touching the rows. The counting and listing functions share one walk over the rows of a
 * result case and differ only in what their visitor does. The session listeners have to be
 * registered so that the memory does not outlive a rollback or a closed engine.
 */
#include "db/results/resaccess/sumresinfo.h"

#include <vector>

#include "db/pref/dbaccess.h"
#include "db/pref/dbpref.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbevents.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Result case 0 marks the memory as empty, so holds() never matches a pair with result case 0.
struct SriCache {
  int resultType = 0;
  int resultCase = 0;
  int dataType = 0;
  bool holds(int rc, int rt) const { return resultCase != 0 && resultCase == rc && resultType == rt; }
  void clear() { *this = SriCache(); }
};

SriCache& sriCache() {
  static SriCache cache;
  return cache;
}

void sriMarkChanged() {
  if (DbFSetIntPref(DB_PREF_SUM_RES_CHANGED, 1) != 0) DbFAddPref(DB_PREF_SUM_RES_CHANGED, 1, 1, 0, 0.0f, "");
}

// The rows of a result case in key order, passed to visit.
template <class Visit>
void sriEachOf(int resultCaseId, Visit visit) {
  try {
    Db* db = Db::m_current;
    if (!db) return;
    SumResInforc_rt key;
    key.setField(0, resultCaseId);
    BaseIter it;
    KdbResult r = db->partialLookup(it, key, 1);
    DbLastSqlCode = r.SQLCode();
    KdbRef<SumResInfo> row;
    while (r.isOk()) {
      // The walk ends only on a result that is not ok, so after it DbLastSqlCode holds that ending
      // code and not the code of the last row read.
      r = it.next(row);
      DbLastSqlCode = r.SQLCode();
      if (r.isOk() && !row.isNull()) visit(row);
    }
    it.empty();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    // Other exceptions become an SQL code; rows visited before one stay counted by the caller.
    DbLastSqlCode = DbCatchReturnZero();
  }
}

// Tries the memory first, then the table. When it returns 1, *dataType has not been written.
int sriDataTypeOf(int resultCaseId, int resultTypeId, int* dataType) {
  const SriCache& c = sriCache();
  if (c.holds(resultCaseId, resultTypeId)) {
    *dataType = c.dataType;
    return 0;
  }
  try {
    KdbRef<SumResInfo> row;
    KdbResult r = SumResInfo::lookup(row, resultCaseId, resultTypeId);
    DbLastSqlCode = r.SQLCode();
    if (r.isOk() && !row.isNull()) {
      *dataType = row->datatype();
      return 0;
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 1;
}

int sriForget(void*) {
  sriCache().clear();
  return 0;
}

}  // namespace

int SumResInfoInsert(int resultTypeId, int resultCaseId, int dataType) {
  SriCache& c = sriCache();
  if (resultTypeId == 0) {
    c.clear();
    return 0;
  }
  // The data type is not compared: after result type 5, case 3 and data type 10, a call for the
  // same pair with data type 25 returns 0 here and 10 stays stored.
  if (c.holds(resultCaseId, resultTypeId)) return 0;
  int sql = 0;
  try {
    KdbRef<SumResInfo> row;
    if (SumResInfo::lookup(row, resultCaseId, resultTypeId).isOk() && !row.isNull()) return 0;
    KdbRef<ResultType> type;
    if (!ResultType::lookup(type, resultTypeId).isOk() || type.isNull()) return DB_STS_RESULT_TYPE_NOT_FOUND;
    KdbRef<SubCase> sc;
    if (!SubCase::lookup(sc, resultCaseId).isOk() || sc.isNull()) return DB_STS_RESULT_CASE_NOT_FOUND;
    KdbResult r = SumResInfo::insert(row, resultCaseId, resultTypeId);
    if (r.isOk()) {
      // The primary id is reached through the secondary result; a secondary without a primary
      // stores 0.
      KdbRef<SecondaryResult> secondary = type->secondaryResult();
      if (!secondary.isNull()) {
        KdbRef<PrimaryResult> primary = secondary->primaryResult();
        row->set_primaryId(primary.isNull() ? 0 : primary->id());
        row->set_secondaryId(secondary->id());
      }
      row->set_datatype(static_cast<std::int16_t>(dataType));
      r = row.update();
    }
    sql = r.SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    sql = DbLastSqlCode = DbCatchReturnZero();
  }
  // A duplicate key passes as success, since the pair is then present; other negative codes return
  // before the memory and the change mark are set.
  if (sql < 0 && sql != DB_SQL_DUPLICATE) {
    return DB_ACCESS_STATUS(sql, "DbAbort during insert - sum_res_info table",
                            "DbAlert during insert - sum_res_info table", 0);
  }
  // A positive code is only reported: its status is dropped and the registration goes on.
  if (sql > 0)
    DB_ACCESS_STATUS(sql, "DbAbort during insert - sum_res_info table", "DbAlert during insert - sum_res_info table",
                     DB_ACCESS_NOT_FOUND_ALERTS);
  c.resultType = resultTypeId;
  c.resultCase = resultCaseId;
  c.dataType = dataType;
  sriMarkChanged();
  return 0;
}

int SumResInfoGetDataType(int resultCaseId, int resultTypeId, int* dataType) {
  return sriDataTypeOf(resultCaseId, resultTypeId, dataType);
}

int SumResInfoCountForResCase(int resultCaseId) {
  int n = 0;
  sriEachOf(resultCaseId, [&n](const KdbRef<SumResInfo>&) { ++n; });
  return n;
}

// resultTypeIds needs room for the number of ids that SumResInfoCountForResCase returns, as no
// size is passed.
int SumResInfoGetResTypes(int resultCaseId, int* resultTypeIds) {
  int n = 0;
  sriEachOf(resultCaseId, [&](const KdbRef<SumResInfo>& row) { resultTypeIds[n++] = row->resultTypeId(); });
  return n;
}

int SumResInfoCountByPriSec(int resultCaseId, int primaryId, int secondaryId) {
  int n = 0;
  sriEachOf(resultCaseId, [&](const KdbRef<SumResInfo>& row) {
    if (row->primaryId() == primaryId && row->secondaryId() == secondaryId) ++n;
  });
  return n;
}

int SumResInfoGetResTypesByPriSec(int resultCaseId, int primaryId, int secondaryId, int* resultTypeIds) {
  int n = 0;
  sriEachOf(resultCaseId, [&](const KdbRef<SumResInfo>& row) {
    if (row->primaryId() == primaryId && row->secondaryId() == secondaryId) resultTypeIds[n++] = row->resultTypeId();
  });
  return n;
}

int SumResInfoIsElementData(int resultCaseId, int resultTypeId) {
  int t = 0;
  // Data types up to 16 count as element data and 21 to 30 as nodal, so 18 is neither; an
  // unregistered pair answers 0.
  return sriDataTypeOf(resultCaseId, resultTypeId, &t) == 0 && t <= 16 ? 1 : 0;
}

int SumResInfoIsNodalData(int resultCaseId, int resultTypeId) {
  int t = 0;
  return sriDataTypeOf(resultCaseId, resultTypeId, &t) == 0 && t >= 21 && t <= 30 ? 1 : 0;
}

int SumResInfoDataTypeAtLeast28(int resultCaseId, int resultTypeId) {
  int t = 0;
  return sriDataTypeOf(resultCaseId, resultTypeId, &t) == 0 && t >= 28 ? 1 : 0;
}

int SumResInfoDelete(int resultCaseId, int resultTypeId) {
  SriCache& c = sriCache();
  if (c.holds(resultCaseId, resultTypeId)) c.clear();
  int sql = 0;
  try {
    KdbRef<SumResInfo> row;
    KdbResult r = SumResInfo::lookup(row, resultCaseId, resultTypeId);
    // Without a row, the code of the look-up is what the function returns.
    if (r.isOk() && !row.isNull()) r = row.remove();
    sql = r.SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    sql = DbLastSqlCode = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  sriMarkChanged();
  return sql;
}

void SumResInfoDeleteForResCase(int resultCaseId) {
  SriCache& c = sriCache();
  if (c.resultCase != 0 && c.resultCase == resultCaseId) c.clear();
  // Rows are gathered before the first removal, so that none is removed under an open walk.
  std::vector<KdbRef<SumResInfo>> rows;
  sriEachOf(resultCaseId, [&rows](const KdbRef<SumResInfo>& row) { rows.push_back(row); });
  try {
    for (KdbRef<SumResInfo>& row : rows) DbLastSqlCode = row.remove().SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  sriMarkChanged();
}

void SumResInfoDeleteForResType(int resultTypeId) {
  SriCache& c = sriCache();
  if (c.resultCase != 0 && c.resultType == resultTypeId) c.clear();
  try {
    Db* db = Db::m_current;
    if (db) {
      BaseIter it;
      // The key begins with the result case, so finding a result type takes a scan of the whole
      // table.
      KdbResult r = db->getAll(it, SumResInfo::entity);
      std::vector<KdbRef<SumResInfo>> rows;
      KdbRef<SumResInfo> row;
      while (r.isOk()) {
        r = it.next(row);
        if (r.isOk() && !row.isNull() && row->resultTypeId() == resultTypeId) rows.push_back(row);
      }
      it.empty();
      for (KdbRef<SumResInfo>& x : rows) DbLastSqlCode = x.remove().SQLCode();
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  sriMarkChanged();
}

void SumResInfoRegisterSessionListeners() {
  // After a rollback the remembered pair may have lost its row, and SumResInfoInsert would return
  // 0 without storing it again.
  DbSessionListenerAdd(DB_SESSION_MODELLER_ROLLBACK, sriForget);
  DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, sriForget);
}
