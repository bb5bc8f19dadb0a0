// Values of one job.
#include <cstdint>
#include <string>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// The job's parameter set, and the set of every ParamSet row, is one the database gave out (1 to the
// control row's largest); otherwise the job's row or the set's rows are damaged. A set without
// entries is a job's that has none.
void dbJobCheckParamSet(const KdbRef<Job>& job, int setId) {
  KdbRef<ControlInfo> control;
  int largest = 0;
  if (dbLcControl(control).isOk() && !control.isNull()) largest = control->maxParamSetId();
  std::string what;
  // The rows of every set carry an id the database gave out.
  ParamSetid_name low, high;
  if (ParamSet::lookupMin(low, 0).isOk() && ParamSet::lookupMax(high, 0).isOk()) {
    const std::int64_t first = low.getInt(0), last = high.getInt(0);
    if (first < 1 || last > largest) {
      what = "table ParamSet holds a row of parameter set " + std::to_string(first < 1 ? first : last) +
             ", which the database never gave out (the largest is " + std::to_string(largest) + ")";
      dbDamaged(what.c_str());
    }
  }
  if (setId >= 1 && setId <= largest) return;
  what = "table Job row " + std::to_string(job->id()) + " field paramSetId names parameter set " +
         std::to_string(setId) + ", which the database never gave out (the largest is " + std::to_string(largest) + ")";
  dbDamaged(what.c_str());
}

}  // namespace

int DbGetJobInfo(int analysisCodeId, int jobId, char* name, char* description, int* paramSetId, int* status) {
  try {
    KdbRef<Job> job;
    KdbResult r = Job::lookup(job, jobId);
    if (r.isOk() && dbJobMatchesCodeId(job, analysisCodeId, true)) {
      dbLcCopyCut(name, job->name(), DB_LC_NAME_WIDTH);
      dbLcCopyCut(description, job->description(), DB_LC_TEXT_WIDTH);
      if (paramSetId) {
        *paramSetId = job->paramSetId();
        dbJobCheckParamSet(job, *paramSetId);
      }
      if (status) *status = job->status();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during select - jobname", "DbAlert during select - jobname", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
