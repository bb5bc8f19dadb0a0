// Analysis elements and the element-count summary.
#include "db/fa/ep/analysiselems.h"

#include <cstdint>
#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Keeps the list of element types and four summary counts that belong to a pair of analysis code
// and analysis type, both held in one AnalysisElements row. Every entry point resolves code, type
// and row in that order through aeLookup. The create calls go through aeFindOrInsert, so either of
// them may make the row that the other then reuses, while reads and deletes leave a missing row
// missing. Deleting never removes the row: list slots are set to null and a cleared summary is
// marked by -1 in its first count, so readers must allow for both.
constexpr int kAeNoData = 13000006;

// Looks up code, type and row, each while the one before succeeded; the
// result of the last lookup made. *pairFound: code and type exist.
KdbResult aeLookup(int analysisCodeId, int analysisTypeId, KdbRef<AnalysisCode>& ac, KdbRef<AnalysisType>& at,
                   KdbRef<AnalysisElements>& row, bool* pairFound) {
  *pairFound = false;
  // Each step needs the reference found by the one before, so the first failure is the result
  // returned. Callers tell a missing code or type from a missing row by *pairFound, since the
  // result alone does not say which lookup failed.
  KdbResult r = AnalysisCode::lookup(ac, static_cast<std::int32_t>(analysisCodeId));
  if (r.isOk()) r = AnalysisType::lookup(at, static_cast<std::int32_t>(analysisTypeId));
  if (!r.isOk()) return r;
  *pairFound = true;
  return AnalysisElements::lookup(row, ac, at);
}

// Finds the pair's row or inserts it.
KdbResult aeFindOrInsert(int analysisCodeId, int analysisTypeId, KdbRef<AnalysisElements>& row) {
  KdbRef<AnalysisCode> ac;
  KdbRef<AnalysisType> at;
  bool pair = false;
  KdbResult r = aeLookup(analysisCodeId, analysisTypeId, ac, at, row, &pair);
  // Inserts only when code and type both exist; otherwise the failed lookup result goes back to
  // the caller and no row is made.
  if (pair && !r.isOk()) r = AnalysisElements::insert(row, ac, at);
  return r;
}

// Shared reader behind both list getters. Slots emptied by a delete are skipped and do not use up
// capacity: a list of 5, null, 7 with capacity 2 gives 5 and 7 and a count of 2.
int aeGet(int analysisCodeId, int analysisTypeId, int capacity, int* count, int* elementTypeIds,
          char** elementTypeNames) {
  int n = 0;
  int sql = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    KdbRef<AnalysisElements> row;
    bool pair = false;
    KdbResult r = aeLookup(analysisCodeId, analysisTypeId, ac, at, row, &pair);
    sql = r.SQLCode();
    if (r.isOk()) {
      KdbRefVarArray<ElementType> types = row->elementTypes();
      const int slots = types.getCount();
      for (int i = 0; i < slots && n < capacity; ++i) {
        KdbRef<ElementType> et = types[i];
        if (et.isNull()) continue;
        if (elementTypeIds) elementTypeIds[n] = et->id();
        // The copy has no length limit, so each caller buffer must hold the whole name and its
        // terminator.
        if (elementTypeNames) std::strcpy(elementTypeNames[n], et->name().c_str());
        ++n;
      }
    }
  } catch (const DbFatalError&) {
    // Fatal database errors must pass through; the catch-all below would otherwise turn them into
    // an ordinary status.
    throw;
  } catch (...) {
    // Entries copied before the exception stay valid for the caller: with three copied, count is 3
    // and the call gives 0; with none it gives kAeNoData.
    DbLastSqlCode = DbCatchReturnZero();
    if (count) *count = n;
    return n == 0 ? kAeNoData : 0;
  }
  // A negative code returns before count is written, whereas a missing code, type or row (100)
  // first sets count to 0.
  if (sql < 0) {
    return DB_ACCESS_STATUS(sql, "DbAbort in fetch - analysis_elements", "DbAlert in fetch - analysis_elements",
                            kAeNoData);
  }
  if (count) *count = n;
  if (sql > 0) {
    (void)DB_ACCESS_STATUS(sql, "DbAbort in fetch - analysis_elements", "DbAlert in fetch - analysis_elements",
                           DB_ACCESS_NOT_FOUND_ALERTS);
    if (sql == 100) return kAeNoData;
  }
  return n == 0 ? kAeNoData : 0;
}

}  // namespace

int DbFCreateAnalysisElements(int analysisCodeId, int analysisTypeId, int n, const int* elementTypeIds, char**) {
  int sql = 0;
  try {
    KdbRef<AnalysisElements> row;
    KdbResult r = aeFindOrInsert(analysisCodeId, analysisTypeId, row);
    sql = r.SQLCode();
    // A missing row would have been inserted, so 100 here comes from the code or type and is
    // answered without an alert.
    if (!r.isOk() && sql == 100) return kAeNoData;
    if (r.isOk() && n > 0) {
      KdbRefVarArray<ElementType> types = row->elementTypes();
      const int k = types.getCount();
      // Grows the list once, then fills the new tail: with k = 3 and n = 2 the size becomes 5 and
      // slots 3 and 4 are set. Existing entries are not searched, so a type already listed is
      // added again. If a type is missing, the loop stops with the list already at its new length.
      r = types.setSize(k + n);
      for (int i = 0; r.isOk() && i < n; ++i) {
        KdbRef<ElementType> et;
        r = ElementType::lookup(et, static_cast<std::int32_t>(elementTypeIds[i]));
        if (r.isOk()) r = types.set(k + i, et);
      }
      sql = r.SQLCode();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during insert in DbFCreateAnalysisElements",
                          "DbAlert during insert in DbFCreateAnalysisElements", DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbFDeleteAnalysisElements(int analysisCodeId, int analysisTypeId, int n, const int* elementTypeIds) {
  int sql = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    KdbRef<AnalysisElements> row;
    bool pair = false;
    KdbResult r = aeLookup(analysisCodeId, analysisTypeId, ac, at, row, &pair);
    if (r.isOk()) {
      KdbRefVarArray<ElementType> types = row->elementTypes();
      const int k = types.getCount();
      for (int i = 0; r.isOk() && i < n; ++i) {
        KdbRef<ElementType> et;
        r = ElementType::lookup(et, static_cast<std::int32_t>(elementTypeIds[i]));
        if (!r.isOk()) break;
        // Scans the whole list instead of stopping at the first match, because the create call can
        // list a type twice. Nulling a slot shifts nothing, so k stays right for all n types. A
        // type id that cannot be looked up ends the outer loop, with the earlier types already
        // emptied.
        for (int s = 0; s < k; ++s) {
          KdbRef<ElementType> slot = types[s];
          if (!slot.isNull() && slot.isSame(et)) (void)types.setNull(s);
        }
      }
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during delete in DbFDeleteAnalysisElements",
                          "DbAlert during delete in DbFDeleteAnalysisElements", kAeNoData);
}

int DbGetAnalysisElements(int analysisCodeId, int analysisTypeId, int capacity, int* count, int* elementTypeIds,
                          char** elementTypeNames) {
  return aeGet(analysisCodeId, analysisTypeId, capacity, count, elementTypeIds, elementTypeNames);
}

int DbFGetAnalysisElements(int analysisCodeId, int analysisTypeId, int capacity, int* count, int* elementTypeIds) {
  return aeGet(analysisCodeId, analysisTypeId, capacity, count, elementTypeIds, nullptr);
}

int DbFCreateAnlElmSummary(int analysisCodeId, int analysisTypeId, const int counts[4]) {
  int sql = 0;
  try {
    KdbRef<AnalysisElements> row;
    KdbResult r = aeFindOrInsert(analysisCodeId, analysisTypeId, row);
    sql = r.SQLCode();
    if (!r.isOk() && sql == 100) return kAeNoData;
    if (r.isOk()) {
      KdbFixedArray<std::int32_t> stored = row->elementCounts();
      // A null counts array stores four zeros, which still reads back as a summary. A first count
      // of -1 would read back as none.
      for (int i = 0; i < 4; ++i) (void)stored.set(i, counts ? counts[i] : 0);
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort in DbFCreateAnlElmSummary during insert",
                          "DbAlert in DbFCreateAnlElmSummary during insert", DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbFGetAnlElmSummary(int analysisCodeId, int analysisTypeId, int counts[4]) {
  int sql = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    KdbRef<AnalysisElements> row;
    bool pair = false;
    KdbResult r = aeLookup(analysisCodeId, analysisTypeId, ac, at, row, &pair);
    sql = r.SQLCode();
    if (r.isOk()) {
      KdbFixedArray<std::int32_t> stored = row->elementCounts();
      // Tests the cleared mark before copying, so the caller's array is not half overwritten.
      if (stored.get(0) == -1) return kAeNoData;
      for (int i = 0; i < 4; ++i)
        if (counts) counts[i] = stored.get(i);
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort in DbFCreateAnlElmSummary during select",
                          "DbAlert in DbFCreateAnlElmSummary during select", kAeNoData);
}

int DbFDeleteAnlElmSummary(int analysisCodeId, int analysisTypeId) {
  int sql = 0;
  try {
    KdbRef<AnalysisCode> ac;
    KdbRef<AnalysisType> at;
    KdbRef<AnalysisElements> row;
    bool pair = false;
    KdbResult r = aeLookup(analysisCodeId, analysisTypeId, ac, at, row, &pair);
    sql = r.SQLCode();
    // Marks only the first count; the other three and the element type list in the same row stay
    // as they are.
    if (r.isOk()) (void)row->elementCounts().set(0, -1);
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during delete in DbFDeleteAnlElmSummary",
                          "DbAlert during delete in DbFDeleteAnlElmSummary", kAeNoData);
}
