// Element verification thresholds.
#include "db/fem/elem/elemverify.h"

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr int everifyCodeNotFound = 13000090;

// Treats both engine results as the absence of a row, so one test serves the keyed lookup of the
// analysis code and the cursor step that reads the first threshold row.
bool everifyMissing(const KdbResult& r) { return r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor); }

// The analysis code by name: 0, 13000090, or a failure status; an engine
// exception clears the last SQL code and the caller goes on.
int everifyCode(const char* name, KdbRef<AnalysisCode>& code) {
  try {
    // A null name is looked up as an empty string, so it goes through the same not-found handling
    // as an unknown name.
    const KdbResult r = kdbLookupKey(code, AnalysisCodename(name ? name : ""), Db::m_current);
    // Tested ahead of the negative SQL code so that an unknown name gets its own status and is not
    // handled as a database failure.
    if (everifyMissing(r)) {
      DbLastSqlCode = DB_SQL_NOT_FOUND;
      return everifyCodeNotFound;
    }
    if (r.SQLCode() < 0)
      return DB_ACCESS_STATUS(r.SQLCode(), "SQL stmt No. 1 - DbAbort during select - analysis_code",
                              "SQL stmt No. 1 - DbAbort during select - analysis_code", 0);
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Starts the iterator over the rows whose two key fields, code and test id, match. Each step runs
// only if the one before succeeded, so the result is that of the first failing step and the
// iterator is not started after a bad key.
KdbResult everifyRows(const KdbRef<AnalysisCode>& code, int testId, KdbIter<ElementVerificationParms>& it) {
  ElementVerificationParmsac_ti key;
  KdbResult r = key.setFieldRef(0, code);
  if (r.isOk()) r = key.setField(1, testId);
  if (r.isOk()) r = ElementVerificationParms::initIterator(it, key, 2);
  return r;
}

}  // namespace

// Tries an update of the existing rows first and inserts a row only when the walk found none to
// update.
int DbSetElemVerificationParm(const char* analysisCodeName, int testId, float threshold) {
  KdbRef<AnalysisCode> code;
  if (const int st = everifyCode(analysisCodeName, code)) return st;
  try {
    KdbIter<ElementVerificationParms> it;
    KdbResult r = everifyRows(code, testId, it);
    KdbRef<ElementVerificationParms> row;
    int updated = 0;
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk()) break;
      (void)row->set_threshold(threshold);
      r = row.update();
      ++updated;
    }
    it.empty();
    // Only a negative SQL code is reported as a failed update. Any other way out of the loop is
    // settled by the count of rows.
    if (r.SQLCode() < 0)
      return DB_ACCESS_STATUS(r.SQLCode(), "SQL stmt No. 2 - DbAbort during update - element_verification_parms",
                              "SQL stmt No. 2 - DbAbort during update - element_verification_parms", 0);
    if (updated > 0) {
      // The loop ended on a result that was not ok, so the last SQL code is set back to 0 to show
      // success.
      DbLastSqlCode = 0;
      return 0;
    }
    // The insert supplies only the key fields. The threshold is set on the new row afterwards and
    // needs the second write, row.update(), to be stored.
    r = kdbInsertKey(row, ElementVerificationParmsac_ti(code, testId), Db::m_current);
    if (r.isOk()) {
      (void)row->set_threshold(threshold);
      r = row.update();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "SQL stmt No. 3 - DbAbort during insert - element_verification_parms",
                            "SQL stmt No. 3 - DbAbort during insert - element_verification_parms", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetElemVerificationParm(const char* analysisCodeName, int testId, float* threshold) {
  KdbRef<AnalysisCode> code;
  if (const int st = everifyCode(analysisCodeName, code)) return st;
  try {
    KdbIter<ElementVerificationParms> it;
    KdbResult r = everifyRows(code, testId, it);
    KdbRef<ElementVerificationParms> row;
    if (r.isOk()) r = it.next(row);
    it.empty();
    // Written only after a successful fetch, so on every other path the caller's value stays as it
    // was.
    if (r.isOk()) *threshold = row->threshold();
    // A missing row is turned into its own status before the general status call, which is given 0
    // as its not-found value.
    if (everifyMissing(r)) {
      DbLastSqlCode = DB_SQL_NOT_FOUND;
      return DB_STS_ELEM_VERIFY_NO_THRESHOLD;
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "SQL stmt No. 2 - DbAbort during select - element_verification_parms",
                            "SQL stmt No. 2 - DbAbort during select - element_verification_parms", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
