// Analysis steps: listings and counts by analysis code, and deletion.
#include <vector>

#include "db/fa/lc/dbastep.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbparamset.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"

namespace {

// Calls `take` with each step of the code in storage order while it answers
// true; the SQL code of the walk (its end is 0).
template <class Take>
int astepWalk(int codeId, Take take) {
  // For id 0 the handle stays null, which selects the steps without a code in the test below.
  KdbRef<AnalysisCode> code;
  KdbResult r;
  if (codeId != 0) r = AnalysisCode::lookup(code, codeId);
  BaseIter it;
  if (r.isOk()) r = Db::m_current->getAll(it, AnalysisStep::entity);
  KdbRef<AnalysisStep> step;
  while (r.isOk()) {
    r = it.next(step);
    if (!r.isOk() || step.isNull()) break;
    KdbRef<AnalysisCode> own = step->analysisCode();
    const bool matches = own.isNull() ? code.isNull() : !code.isNull() && DbHandleSameInstance(own, code);
    // Stopping here leaves r successful, so a listing that is full ends without an error.
    if (matches && !take(step)) break;
  }
  it.empty();
  const int sql = r.SQLCode();
  // An exhausted walk reports not found, which is turned into 0. An unknown code id takes the same
  // path, so it reads as a code without steps.
  return sql == DB_SQL_NOT_FOUND ? 0 : sql;
}

}  // namespace

// On entry *count is the capacity of all four arrays, on return the number of steps written: with
// room for 10 and 14 matching steps, the first 10 in storage order are given.
int DbFGetAnalysisSteps(int codeId, int* count, char** names, int* ids, char** descriptions, int* paramSetIds) {
  const int capacity = *count;
  int n = 0;
  int sql = 0;
  try {
    sql = astepWalk(codeId, [&](const KdbRef<AnalysisStep>& step) {
      // The test comes before the first write, so a capacity of 0 touches no array.
      if (n >= capacity) return false;
      dbLcCopyCut(names[n], step->name(), DB_LC_NAME_WIDTH);
      ids[n] = step->id();
      dbLcCopyCut(descriptions[n], step->description(), DB_LC_TEXT_WIDTH);
      paramSetIds[n] = step->paramSetId();
      ++n;
      return true;
    });
  }
  DB_CATCH_RETURN_ZERO
  *count = n;
  return DB_ACCESS_STATUS(sql, "DbError during fetch - stepname", "DbAlert during fetch - stepname", 0);
}

// Works like DbFGetAnalysisSteps, with the same use of *count, but gives ids and parameter-set ids
// without the texts.
int DbFGetAnalysisStepList(int codeId, int* count, int* ids, int* paramSetIds) {
  const int capacity = *count;
  int n = 0;
  int sql = 0;
  try {
    sql = astepWalk(codeId, [&](const KdbRef<AnalysisStep>& step) {
      if (n >= capacity) return false;
      ids[n] = step->id();
      paramSetIds[n] = step->paramSetId();
      ++n;
      return true;
    });
  }
  DB_CATCH_RETURN_ZERO
  *count = n;
  return DB_ACCESS_STATUS(sql, "DbError during fetch - steplist", "DbAlert during fetch - steplist", 0);
}

// Counts by walking with a callback that never stops, so the result can serve as the capacity for
// the two listings.
int DbCountAnalysisSteps(int codeId, int* count) {
  int n = 0;
  int sql = 0;
  try {
    sql = astepWalk(codeId, [&](const KdbRef<AnalysisStep>&) {
      ++n;
      return true;
    });
  }
  DB_CATCH_RETURN_ZERO
  *count = n;
  return DB_ACCESS_STATUS(sql, "DbAbort during select - analysis_step", "DbAlert during select - analysis_step", 0);
}

// Deletes a step with its parameter set, unless a job's list still refers to it. There is no index
// from steps to jobs in use here, so every job's slots are searched until a match turns up.
int DbFDeleteAnalysisStepId(int codeId, int stepId) {
  int sql = 0;
  try {
    KdbRef<AnalysisStep> step;
    KdbResult r = dbStepLookup(codeId, stepId, step);
    if (r.isOk()) {
      BaseIter jobs;
      r = Db::m_current->getAll(jobs, Job::entity);
      KdbRef<Job> job;
      bool listed = false;
      while (!listed && r.isOk() && jobs.next(job).isOk() && !job.isNull()) {
        KdbRefVarArray<AnalysisStep> slots = job->analysisSteps();
        const int n = slots.getSize();
        for (int i = 0; i < n && !listed; ++i) {
          KdbRef<AnalysisStep> s = slots[i];
          // Slots without a step are null and must be passed over before the comparison.
          listed = !s.isNull() && DbHandleSameInstance(s, step);
        }
      }
      jobs.empty();
      // This return comes before anything is deleted, so a listed step keeps its parameter set.
      if (listed) return DB_STS_ANALYSIS_STEP_LISTED;
      if (r.isOk()) {
        // The entries go first, as their set id is read from the step row; if that fails, the step
        // is not removed.
        if (int st = DbFDeleteParamSetEntries(step->paramSetId())) return st;
        r = step.remove();
      }
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during delete - analysis_step", "DbAlert during delete - analysis_step",
                          DB_STS_ANALYSIS_STEP_NOT_FOUND);
}
