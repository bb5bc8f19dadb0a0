// Job creation: the job's id, its parameter-set id and its row.
#include "db/fa/lc/dbjob.h"

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Creates the job; codeId 0 for none, a null status for none.
int dbCreateJobName(int codeId, const char* name, const char* description, const int* status, int* jobIdOut,
                    int* paramSetIdOut) {
  int paramSetId = 0;
  if (paramSetIdOut) *paramSetIdOut = 0;

  // The next parameter-set id; maxParamSetId is raised at once.
  bool guarded = false;
  int sql = 0;
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    if (r.isOk()) {
      paramSetId = control->maxParamSetId();
      // The raised maximum is stored before the job exists, so a failure further down does not
      // give the id back here.
      r = control->set_maxParamSetId(paramSetId + 1);
      if (r.isOk()) r = control.update();
    }
    sql = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    guarded = true;
  }
  // After an exception sql is still 0; guarded keeps that 0 from overwriting the code the handler
  // stored.
  if (!guarded) {
    DbLastSqlCode = sql;
    if (sql < 0) return DB_LC_QUIET_STATUS(sql, "DbAbort during update - control_info", 0);
  }
  // The job takes the value just written back: a stored maximum of 41 gives 42.
  ++paramSetId;
  if (paramSetIdOut) *paramSetIdOut = paramSetId;

  int jobId = 1;
  sql = 0;
  try {
    Jobid key;
    // Job ids follow the highest key: 7 gives 8, and when no highest key is found the id stays 1.
    if (Job::lookupMax(key, 0).isOk()) jobId = static_cast<int>(key.getInt(0)) + 1;
    if (jobIdOut) *jobIdOut = jobId;

    KdbRef<AnalysisCode> code;
    KdbResult r;
    // For code 0 the result keeps its initial success, so the insert below runs without a code.
    if (codeId != 0) r = AnalysisCode::lookup(code, codeId);
    if (r.isOk()) {
      KdbRef<Job> job;
      r = Job::insert(job, jobId);
      if (r.SQLCode() == DB_SQL_DUPLICATE) {
        DbLastSqlCode = r.SQLCode();
        return DB_STS_JOB_NAME_IN_USE;
      }
      if (r.isOk()) {
        // The insert sets up the row by its id alone; the fields set here reach it with the
        // update.
        job->set_name(dbLcText(name));
        if (codeId != 0) job->set_analysisCode(code);
        job->set_description(dbLcText(description));
        job->set_paramSetId(paramSetId);
        if (status) job->set_status(*status);
        r = job.update();
      }
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  return DB_LC_QUIET_STATUS(sql, "DbAbort during insert - jobname", 0);
}

}  // namespace

int DbCreateJobNameForACode(int analysisCodeId, const char* name, const char* description, int status, int* jobId,
                            int* paramSetId) {
  // A hit writes the existing job's id to jobId, so the caller gets it together with
  // DB_STS_DUPLICATE.
  int found = DbGetIdGivenJobNameCode(analysisCodeId, name, jobId);
  if (found == 0) return DB_STS_DUPLICATE;
  // Creation goes on only after a definite "not found"; another status means the name could not be
  // checked.
  if (found != DB_STS_JOB_NOT_FOUND) return found;
  return dbCreateJobName(analysisCodeId, name, description, &status, jobId, paramSetId);
}

int DbCreateJobName(const char* name, int* jobId) {
  // The id of a job that already has the name goes to a local, which leaves the caller's jobId
  // untouched on refusal.
  int existing = 0;
  int found = DbGetIdGivenJobNameCode(0, name, &existing);
  if (found == 0) return DB_STS_JOB_NAME_IN_USE;
  if (found != DB_STS_JOB_NOT_FOUND) return found;
  int paramSetId = 0;
  return dbCreateJobName(0, name, "", nullptr, jobId, &paramSetId);
}

int DbCreateJobName2(int analysisCodeId, const char* name, const char* description, int* jobId, int* paramSetId) {
  int existing = 0;
  int found = DbGetIdGivenJobNameCode(0, name, &existing);
  if (found == 0) return DB_STS_JOB_NAME_IN_USE;
  if (found != DB_STS_JOB_NOT_FOUND) return found;
  return dbCreateJobName(analysisCodeId, name, description, nullptr, jobId, paramSetId);
}
