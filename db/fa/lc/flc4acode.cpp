// Load case of a job by its place in the job's list.
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

// Resolves a job name and a position to a load case id. The jobs of that name are walked until one
// matches the analysis code, and only that first match has its load-case list indexed. A position
// outside the list or an empty slot counts as not found.
int DbFGetLcIdGivenJobSeq(int analysisCodeId, const char* jobName, int seq, int* loadCaseId) {
  try {
    KdbIter<Job> it;
    KdbResult r = dbJobNameWalk(it, dbLcText(jobName));
    KdbRef<Job> job;
    while (r.isOk()) {
      r = it.next(job);
      if (r.isOk() && dbJobMatchesCodeId(job, analysisCodeId, false)) break;
    }
    if (r.isOk()) {
      KdbRefVarArray<LoadCase> cases = job->loadCases();
      // Sequence numbers count from 1.
      KdbRef<LoadCase> lc;
      // With 3 cases, seq 3 takes cases[2], while 0 and 4 leave lc null.
      if (seq >= 1 && seq <= cases.getSize()) lc = cases[seq - 1];
      if (lc.isNull())
        r = KdbResult(kdbNotFound);
      else if (loadCaseId)
        *loadCaseId = lc->id();
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during finding id - jobname_list table",
                            "DbAlert during finding id - jobname_list table", DB_STS_LOAD_CASE_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetLcIdGivenJobSeq(const char* jobName, int seq, int* loadCaseId) {
  return DbFGetLcIdGivenJobSeq(-1, jobName, seq, loadCaseId);
}
