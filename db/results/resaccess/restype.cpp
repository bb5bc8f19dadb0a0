/*
 * Finds, creates and describes result types, which hang in a chain: a result type refers to a
 * secondary result, and that to a primary result. Secondary ids and labels are looked up under
 * their primary, so the functions work from the primary downwards, while a result type is resolved
 * by following its references upwards. Creation fills in the missing levels in the same downward
 * order. Questions about what a result case holds are answered from the sum-res info functions,
 * the results info rows or the bulk data rows.
 */
#include "db/results/resaccess/restype.h"

#include <cstring>
#include <set>
#include <string>

#include "db/pref/dbaccess.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// These texts are shared: DbGetSecResId also reports with the primary ones and DbFAssocResTypes
// with the insert ones, so a message alone does not identify the function.
constexpr const char* kPriAbort = "DbAbort during select - primary_result";
constexpr const char* kPriAlert = "DbAlert during select - primary_result";
constexpr const char* kTypeAbort = "DbAbort during get - result type table";
constexpr const char* kTypeAlert = "DbAlert during get - result type table";
constexpr const char* kInsAbort = "DbAbort during insert - result_type table";
constexpr const char* kInsAlert = "DbAlert during insert - result_type table";

// At most 79 characters without trailing blanks.
std::string rtLabel(const char* text, size_t room = 79) {
  std::string s(text ? text : "");
  // The cut comes before the trimming, so a blank left at the end by the cut goes too: if
  // character 79 of a longer text is a blank, the label ends before it.
  if (s.size() > room) s.resize(room);
  const size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// The target needs room for 80 characters; a null target is skipped. strncpy does not terminate a
// text of 79 or more characters, hence the explicit NUL.
void rtCopy80(char* out, const KdbString& text) {
  if (!out) return;
  std::strncpy(out, text.c_str(), 79);
  out[79] = '\0';
}

// fields is the index of the key field that holds the maximum: 0 for a plain id, 1 for an id
// counted under a parent. The lookupMax call in the argument list has finished before this body
// runs, so key is already filled.
int rtMaxPlusOne(KeyStructure& key, int fields, const KdbResult& r) {
  return r.isOk() ? static_cast<int>(key.getInt(fields)) + 1 : 1;
}

// The first result type of the pair, whatever its numerical form.
bool rtOfPair(int primaryId, int secondaryId, KdbRef<ResultType>& type) {
  // The primary has to be loaded first, because the secondary is looked up under it. A missing
  // level means the pair has no type.
  KdbRef<PrimaryResult> primary;
  if (!PrimaryResult::lookup(primary, primaryId).isOk() || primary.isNull()) return false;
  KdbRef<SecondaryResult> secondary;
  if (!SecondaryResult::lookup(secondary, primary, secondaryId).isOk() || secondary.isNull()) return false;
  ResultTypesr_nf key;
  // Only the secondary is set and only one key field is compared, which leaves the numerical form
  // open; the first row delivered is taken.
  key.setFieldRef(0, secondary);
  BaseIter it;
  KdbResult r = Db::m_current->partialLookup(it, key, 1);
  const bool found = r.isOk() && it.next(type).isOk() && !type.isNull();
  it.empty();
  return found;
}

// Counts first, allocates that many elements and then lets the fill function write them. Both
// steps have to use the same selection, since the count is the only bound on the array.
int rtBulk(int resultCaseId, DbIdArray* ids, bool byPair, int primaryId, int secondaryId) {
  ids->count = 0;
  ids->ids = nullptr;
  const int n =
      byPair ? SumResInfoCountByPriSec(resultCaseId, primaryId, secondaryId) : SumResInfoCountForResCase(resultCaseId);
  if (n == 0) return DB_STS_RESULT_CASE_CHECK_FAILED;
  ids->ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_DB, sizeof(int) * n));
  if (!ids->ids) return DB_STS_RESULTS_NO_MEMORY;
  // The count handed out is the one the fill function returns, not the n used for the allocation.
  ids->count = byPair ? SumResInfoGetResTypesByPriSec(resultCaseId, primaryId, secondaryId, ids->ids)
                      : SumResInfoGetResTypes(resultCaseId, ids->ids);
  return 0;
}

}  // namespace

// The label is shortened and trimmed just as DbFCreateResTypes does before storing, so trailing
// blanks do not prevent a match. The id stays -1 unless a row is found.
int DbGetPriResId(const char* label, int* id) {
  *id = -1;
  int sql = 0;
  try {
    KdbRef<PrimaryResult> p;
    sql = Db::m_current ? Db::m_current->lookup(p, PrimaryResultlabel(rtLabel(label).c_str())).SQLCode()
                        : KdbResult(kdbNoDatabase).SQLCode();
    if (sql == 0 && !p.isNull()) *id = p->id();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kPriAbort, kPriAlert, DB_STS_RESULT_CASE_CHECK_FAILED);
}

// Searches only below the given primary, as the same label may occur under several. If the primary
// is missing, its code is the one reported and the id stays -1.
int DbGetSecResId(int primaryId, const char* label, int* id) {
  *id = -1;
  int sql = 0;
  try {
    KdbRef<PrimaryResult> p;
    sql = PrimaryResult::lookup(p, primaryId).SQLCode();
    if (sql == 0 && !p.isNull()) {
      KdbRef<SecondaryResult> s;
      sql = Db::m_current->lookup(s, SecondaryResultpr_l(p, rtLabel(label).c_str())).SQLCode();
      if (sql == 0 && !s.isNull()) *id = s->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kPriAbort, kPriAlert, DB_STS_RESULT_CASE_CHECK_FAILED);
}

// The label is left untouched when the primary is not found, so a caller should check the status
// before reading it.
int DbGetPriResLabel(int primaryId, char* label) {
  int sql = 0;
  try {
    KdbRef<PrimaryResult> p;
    sql = PrimaryResult::lookup(p, primaryId).SQLCode();
    if (sql == 0 && !p.isNull()) rtCopy80(label, p->label());
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kPriAbort, kPriAlert, DB_STS_RESULT_CASE_CHECK_FAILED);
}

int DbGetSecResLabel(int primaryId, int secondaryId, char* label) {
  int sql = 0;
  try {
    KdbRef<PrimaryResult> p;
    sql = PrimaryResult::lookup(p, primaryId).SQLCode();
    if (sql == 0 && !p.isNull()) {
      KdbRef<SecondaryResult> s;
      // A secondary id means something only together with its primary, because DbFCreateResTypes
      // numbers secondaries separately under each one.
      sql = SecondaryResult::lookup(s, p, secondaryId).SQLCode();
      if (sql == 0 && !s.isNull()) rtCopy80(label, s->label());
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during select - secondary_result", "DbAlert during select - secondary_result",
                          DB_STS_RESULT_CASE_NOT_FOUND);
}

// Follows the references from the type up to its secondary and primary. A missing link gives id 0
// and an empty label, so the record is complete whenever the type itself is found.
int DbGetResultType(ResultTypeRec* rec) {
  int sql = 0;
  try {
    KdbRef<ResultType> t;
    sql = ResultType::lookup(t, rec->id).SQLCode();
    if (sql == 0 && !t.isNull()) {
      KdbRef<SecondaryResult> s = t->secondaryResult();
      KdbRef<PrimaryResult> p;
      if (!s.isNull()) p = s->primaryResult();
      rec->primaryId = p.isNull() ? 0 : p->id();
      rec->secondaryId = s.isNull() ? 0 : s->id();
      rec->numericalForm = t->numericalForm();
      // The unit type is stored as a float by DbFCreateResTypes and turned back into an integer
      // here.
      rec->unitType = static_cast<int>(t->unitType());
      rtCopy80(rec->createdByCode, t->createdByCode());
      if (p.isNull())
        rec->primaryLabel[0] = '\0';
      else
        rtCopy80(rec->primaryLabel, p->label());
      if (s.isNull())
        rec->secondaryLabel[0] = '\0';
      else
        rtCopy80(rec->secondaryLabel, s->label());
      KdbRef<ResultType> a = t->associatedResultType();
      rec->associatedId = a.isNull() ? 0 : a->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, DB_STS_RESULT_TYPE_NOT_FOUND);
}

// The data type belongs to the secondary result, so all numerical forms of a pair share it. A type
// without a secondary gives 0.
int DbGetResDataType(int resultTypeId, int* dataType) {
  *dataType = 0;
  int sql = 0;
  try {
    KdbRef<ResultType> t;
    sql = ResultType::lookup(t, resultTypeId).SQLCode();
    if (sql == 0 && !t.isNull()) {
      KdbRef<SecondaryResult> s = t->secondaryResult();
      if (!s.isNull()) *dataType = s->dataType();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, DB_STS_RESULT_TYPE_NOT_FOUND);
}

int DbBulkGetAllResTypesForResCase(int resultCaseId, DbIdArray* ids) { return rtBulk(resultCaseId, ids, false, 0, 0); }

int DbBulkGetResTypesForPriSec(int resultCaseId, int primaryId, int secondaryId, DbIdArray* ids) {
  return rtBulk(resultCaseId, ids, true, primaryId, secondaryId);
}

int DbCheckResTypeInResCase(int resultCaseId, int resultTypeId, int* flag) {
  int dataType = 0;
  // Data types up to 16 set the flag; 17 and above are answered like a type the case does not
  // hold, with flag 0 and an error status.
  if (SumResInfoGetDataType(resultCaseId, resultTypeId, &dataType) == 0 && dataType <= 16) {
    *flag = 1;
    return 0;
  }
  *flag = 0;
  return DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND;
}

// count has two meanings: results info rows when the case has a results file, distinct element
// positions otherwise. A pair without a result type still returns 0, with count 0 and with
// numericalForm and dataType left as the caller had them.
int DbBulkGetPriSecInfo(int resultCaseId, int primaryId, int secondaryId, PriSecInfo* info) {
  try {
    KdbRef<ResultType> type;
    const bool found = rtOfPair(primaryId, secondaryId, type);
    int typeId = 0;
    if (found) {
      typeId = type->id();
      info->numericalForm = type->numericalForm();
      KdbRef<SecondaryResult> s = type->secondaryResult();
      info->dataType = s.isNull() ? 0 : s->dataType();
    }
    int dataClass = 0;
    // A failed query falls back to class 0, which leads to elementFlag 1 at the end.
    if (found && SumResInfoGetDataType(resultCaseId, typeId, &dataClass) != 0) dataClass = 0;
    info->count = 0;
    KdbRef<SubCase> sc;
    const bool caseFound = SubCase::lookup(sc, resultCaseId).isOk() && !sc.isNull();
    if (DbResultsFileIdForResCase(resultCaseId) != 0) {
      if (caseFound && found) {
        ResultsInforc_rt key(sc, type);
        BaseIter it;
        KdbResult r = Db::m_current->partialLookup(it, key, 2);
        const int sql = r.SQLCode();
        if (r.isOk()) info->count = it.getCount();
        it.empty();
        const int status = DB_ACCESS_STATUS(sql, "DbAbort in DbBulkGetPriSecInfo: select results_info",
                                            "DbAlert in DbBulkGetPriSecInfo: select result_info", 0);
        if (status != 0) return status;
      }
    } else {
      // Written only for cases without a results file; for the others the field keeps the caller's
      // value.
      info->cidFlag = 0;
      if (caseFound && found) {
        ResultsDataBulkrc_rt key(sc, type);
        BaseIter it;
        KdbResult r = Db::m_current->partialLookup(it, key, 2);
        // Several rows can cover the same position, and the set counts it once: rows with 1, 2, 3
        // and 2, 3, 4 give 4.
        std::set<int> positions;
        KdbRef<ResultsDataBulk> row;
        while (r.isOk() && it.next(row).isOk()) {
          if (row.isNull()) continue;
          KdbVarArray<std::int8_t> cidTypes = row->cidTypes();
          const int nc = cidTypes.getSize();
          // One nonzero value settles the flag, and the test in the loop condition also skips the
          // search in the remaining rows.
          for (int i = 0; i < nc && info->cidFlag == 0; ++i)
            if (cidTypes.get(i) != 0) info->cidFlag = 1;
          KdbVarArray<std::int16_t> pos = row->elementPositionIds();
          const int np = pos.getSize();
          for (int i = 0; i < np; ++i) positions.insert(pos.get(i));
        }
        it.empty();
        info->count = static_cast<int>(positions.size());
      }
    }
    // Classes 21, 23 and 26 clear the flag; any other value sets it, including the 0 used when
    // nothing was found.
    info->elementFlag = (dataClass == 21 || dataClass == 23 || dataClass == 26) ? 0 : 1;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Goes through the whole bulk table and searches the id list of each row, so the cost grows with
// all stored results and not with those of the entity.
int DbFCountResultTypesForElement(int entityId, int* count) {
  *count = 0;
  std::set<int> types;
  int sql = 0;
  try {
    Db* db = Db::m_current;
    if (!db) return 0;
    BaseIter it;
    KdbResult r = db->getAll(it, ResultsDataBulk::entity);
    KdbRef<ResultsDataBulk> row;
    while (r.isOk()) {
      r = it.next(row);
      sql = r.SQLCode();
      if (!r.isOk() || row.isNull()) break;
      KdbVarArray<std::int32_t> ids = row->ids();
      const int n = ids.getSize();
      for (int i = 0; i < n; ++i)
        if (ids.get(i) == entityId) {
          KdbRef<ResultType> t = row->resultType();
          if (!t.isNull()) types.insert(t->id());
          // A row has one result type, so the first hit in its id list is enough.
          break;
        }
    }
    it.empty();
  }
  DB_CATCH_RETURN_ZERO
  *count = static_cast<int>(types.size());
  // The scan normally ends with the not-found code, which is turned into 0 so that it does not
  // count as an error.
  return DB_ACCESS_STATUS(sql == DB_SQL_NOT_FOUND ? 0 : sql, "DbAbort in DbFCountResultTypesForElement: RDBCursor",
                          "DbAlert in DbFCountResultTypesForElement: RDBCursor", 0);
}

// resultTypeId is written only when the result is true. False can mean a missing pair or a caught
// error; in the second case DbLastSqlCode is set.
bool DbResultTypeOfPair(int primaryId, int secondaryId, int* resultTypeId) {
  try {
    KdbRef<ResultType> type;
    if (!rtOfPair(primaryId, secondaryId, type)) return false;
    *resultTypeId = type->id();
    return true;
  } catch (const DbFatalError&) {
    // This handler has to stand before the catch-all, which would otherwise turn a fatal error
    // into a plain false.
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return false;
}

// Works down the three levels for each entry and inserts only what is missing. The first nonzero
// code ends the loop; ids of later entries are not written.
int DbFCreateResTypes(int n, const char* primaryLabels, const char* secondaryLabels, const int* dataTypes,
                      const int* numericalForms, const char* createdBy, const int* unitTypes, int* ids) {
  int sql = 0;
  try {
    Db* db = Db::m_current;
    if (!db) return DB_ACCESS_STATUS(KdbResult(kdbNoDatabase).SQLCode(), kInsAbort, kInsAlert, 0);
    ResultTypeid typeKey;
    int nextType = rtMaxPlusOne(typeKey, 0, ResultType::lookupMax(typeKey, 0));
    PrimaryResultid priKey;
    int nextPrimary = rtMaxPlusOne(priKey, 0, PrimaryResult::lookupMax(priKey, 0));
    // Moves on only when a secondary is created, not with i. If entries 0 and 2 of three create
    // one, they take dataTypes[0] and dataTypes[1].
    int dataTypeAt = 0;
    for (int i = 0; i < n && sql == 0; ++i) {
      // The inner string bounds the read to 80 characters, as the fields need no terminator.
      // rtLabel then keeps at most 79 of them.
      const std::string pl = rtLabel(std::string(primaryLabels + 80 * i, 80).c_str());
      const std::string sl = rtLabel(std::string(secondaryLabels + 80 * i, 80).c_str());
      KdbRef<PrimaryResult> primary;
      bool newPrimary = false;
      KdbResult r = db->lookup(primary, PrimaryResultlabel(pl.c_str()));
      if (!r.isOk() || primary.isNull()) {
        r = PrimaryResult::insert(primary, nextPrimary);
        if (r.isOk()) {
          // Counted up right after the insert, because the id is taken even if setting the label
          // fails.
          ++nextPrimary;
          r = primary->set_label(pl.c_str());
        }
        newPrimary = true;
      }
      sql = r.SQLCode();
      if (sql != 0) break;

      KdbRef<SecondaryResult> secondary;
      bool newSecondary = false;
      // A primary inserted just now cannot have secondaries yet, so the lookup is skipped; the new
      // secondary below skips the type lookup for the same reason.
      if (newPrimary || !db->lookup(secondary, SecondaryResultpr_l(primary, sl.c_str())).isOk() || secondary.isNull()) {
        SecondaryResultpr_i secKey;
        secKey.setFieldRef(0, primary);
        // Asked anew for each secondary, because the numbers run separately under each primary:
        // with highest id 4 under this primary the new one gets 5, and the first gets 1.
        const int nextSecondary = rtMaxPlusOne(secKey, 1, SecondaryResult::lookupMax(secKey, 1));
        r = SecondaryResult::insert(secondary, primary, nextSecondary);
        if (r.isOk()) r = secondary->set_label(sl.c_str());
        if (r.isOk()) r = secondary->set_dataType(static_cast<std::int16_t>(dataTypes[dataTypeAt++]));
        newSecondary = true;
      }
      sql = r.SQLCode();
      if (sql != 0) break;

      KdbRef<ResultType> type;
      if (newSecondary || !db->lookup(type, ResultTypesr_nf(secondary, numericalForms[i])).isOk() || type.isNull()) {
        r = ResultType::insert(type, nextType);
        if (r.isOk()) {
          ++nextType;
          r = type->set_secondaryResult(secondary);
          if (r.isOk()) r = type->set_numericalForm(numericalForms[i]);
          if (r.isOk()) r = type->set_createdByCode(createdBy ? createdBy : "");
          if (r.isOk()) r = type->set_unitType(static_cast<float>(unitTypes[i]));
          if (r.isOk()) r = type.update();
        }
      }
      // When the type already existed, r still holds the successful result of the level above, so
      // sql is 0 and the id is written.
      sql = r.SQLCode();
      if (sql == 0) ids[i] = type->id();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kInsAbort, kInsAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbFAssocResTypes(int n, const int* first, const int* second) {
  int sql = 0;
  try {
    for (int i = 0; i < n; ++i) {
      KdbRef<ResultType> a, b;
      sql = ResultType::lookup(a, first[i]).SQLCode();
      if (sql == 0) sql = ResultType::lookup(b, second[i]).SQLCode();
      // A pair with a missing side is skipped without touching the other side, and the loop goes
      // on with the next pair.
      if (sql != 0 || a.isNull() || b.isNull()) continue;
      // Both references are set before either row is updated, so that each type names the other.
      a->set_associatedResultType(b);
      b->set_associatedResultType(a);
      a.update();
      b.update();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kInsAbort, kInsAlert, DB_STS_RESULT_TYPE_NOT_FOUND);
}

// Adds a results info row on each call, without looking for an equal one. For cases with a results
// file, GetLayerIds reads its layer from these rows and DbBulkGetPriSecInfo counts them. The
// unnamed argument is ignored.
int DbCreateResInfo(int resultCaseId, int resultTypeId, int layerPositionId, int, int resultsClass, short cidType) {
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    KdbRef<ResultType> type;
    KdbRef<LayerPosition> layer;
    KdbResult r = SubCase::lookup(sc, resultCaseId);
    if (r.isOk()) r = ResultType::lookup(type, resultTypeId);
    if (r.isOk()) r = LayerPosition::lookup(layer, layerPositionId);
    // Case, type and layer must all exist; the first failed lookup skips the insert, and its code
    // is the one reported.
    if (r.isOk()) {
      KdbRef<ResultsInfo> info;
      r = Db::m_current->insert(info, ResultsInfo::entity);
      if (r.isOk()) r = info->set_resultCase(sc);
      if (r.isOk()) r = info->set_resultType(type);
      if (r.isOk()) r = info->set_layerPosition(layer);
      if (r.isOk()) r = info->set_resultsClass(resultsClass);
      if (r.isOk()) r = info->set_cidType(cidType);
      if (r.isOk()) r = info.update();
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during insert into results_info table",
                          "DbAlert during insert into results_info table", DB_ACCESS_NOT_FOUND_ALERTS);
}
