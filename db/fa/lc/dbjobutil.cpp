// Shared steps of the job access functions.
#include "db/fa/lc/dbjobutil.h"

#include "db/util/dbhandle.h"

// Decides whether jobs and steps belong to an analysis code, either by comparing ids or by
// comparing stored instances, and starts walks by job name. The lookups by id share one template,
// which turns a row of another code into "not found".
bool dbJobMatchesCodeId(const KdbRef<Job>& job, int codeId, bool zeroOnly) {
  KdbRef<AnalysisCode> code = job->analysisCode();
  if (code.isNull()) return zeroOnly ? codeId == 0 : codeId <= 0;
  return code->id() == codeId;
}

bool dbJobMatchesCode(const KdbRef<Job>& job, const KdbRef<AnalysisCode>& code) {
  KdbRef<AnalysisCode> own = job->analysisCode();
  if (own.isNull()) return code.isNull();
  return !code.isNull() && DbHandleSameInstance(own, code);
}

KdbResult dbJobNameWalk(BaseIter& it, const char* name) {
  Db* db = Db::m_current;
  if (!db) return KdbResult(kdbNoDatabase);
  Jobname key;
  // The last argument is the number of key fields to match: 0 lets every name through, 1 matches
  // the name.
  if (!name) return db->partialLookup(it, key, 0);
  key.setFieldText(0, name);
  return db->partialLookup(it, key, 1);
}

namespace {
template <class T>
KdbResult dbJobUtilByCode(int codeId, int id, KdbRef<T>& row) {
  KdbRef<AnalysisCode> code;
  KdbResult r;
  // Code 0 skips this lookup and leaves `code` null, which then matches only a row without a code.
  // A failed code lookup is returned before the row is read.
  if (codeId != 0) r = AnalysisCode::lookup(code, codeId);
  if (r.isOk()) r = T::lookup(row, id);
  if (r.isOk() && row.isNull()) r = KdbResult(kdbNotFound);
  if (!r.isOk()) return r;
  KdbRef<AnalysisCode> own = row->analysisCode();
  const bool matches = own.isNull() ? code.isNull() : !code.isNull() && DbHandleSameInstance(own, code);
  return matches ? KdbResult() : KdbResult(kdbNotFound);
}
}  // namespace

KdbResult dbStepLookup(int codeId, int stepId, KdbRef<AnalysisStep>& step) {
  return dbJobUtilByCode(codeId, stepId, step);
}

KdbResult dbJobLookup(int codeId, int jobId, KdbRef<Job>& job) { return dbJobUtilByCode(codeId, jobId, job); }
