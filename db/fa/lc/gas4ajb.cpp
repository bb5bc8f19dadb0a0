// The analysis steps listed by a job.
#include <cstring>

#include "db/fa/lc/dbastep.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"

namespace {

// Calls `take` (slot, step) for each slot of the job's step list below
// `limit` that holds a step; the SQL code of the job's look-up.
template <class Take>
int jobStepsWalk(int codeId, int jobId, int limit, bool byLoadCases, Take take) {
  KdbRef<Job> job;
  KdbResult r = dbJobLookup(codeId, jobId, job);
  if (!r.isOk()) return r.SQLCode();
  KdbRefVarArray<AnalysisStep> slots = job->analysisSteps();
  const int size = slots.getSize();
  // By load cases, the number of load cases sets how many slots are visited. With 4 load cases and
  // 3 step slots, j reaches 3 and the size check below skips it.
  const int n = byLoadCases ? job->loadCases().getSize() : size;
  for (int j = 0; j < n && j < limit; ++j) {
    if (j >= size) continue;
    KdbRef<AnalysisStep> step = slots[j];
    // Empty slots are passed over but keep their index, so take receives the slot number and not a
    // running count.
    if (!step.isNull()) take(j, step);
  }
  return 0;
}

// Copies text into a cell of `size` characters, cut to fit with its zero.
void jobStepsCell(char* cell, int size, const KdbString& text) {
  // strncpy also fills the rest of the cell with zeros, so no earlier content remains behind a
  // short text.
  std::strncpy(cell, text.c_str(), static_cast<std::size_t>(size) - 1);
  cell[size - 1] = '\0';
}

// Stands for no limit, leaving the list size to end the walk.
constexpr int kJobStepsUnlimited = 1 << 30;

}  // namespace

// Packs the steps: k counts only those found, so empty slots leave no gaps in the arrays. Steps
// beyond max are dropped silently, and the number stored is not returned; DbCountStepsForAJob
// tells how many there are.
int DbGetStepsForAJob(int codeId, int jobId, int max, char** names, int* ids, char** descriptions, int* paramSetIds) {
  int sql = 0;
  try {
    int k = 0;
    sql = jobStepsWalk(codeId, jobId, kJobStepsUnlimited, false, [&](int, const KdbRef<AnalysisStep>& step) {
      if (k >= max) return;
      dbLcCopyCut(names[k], step->name(), DB_LC_NAME_WIDTH);
      ids[k] = step->id();
      dbLcCopyCut(descriptions[k], step->description(), DB_LC_TEXT_WIDTH);
      paramSetIds[k] = step->paramSetId();
      ++k;
    });
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during fetch - stepname", "DbAlert during fetch - stepname",
                          DB_STS_JOB_NOT_FOUND);
}

// Keeps slot positions, unlike DbGetStepsForAJob: the step of slot j goes to index j, and elements
// of empty slots are not written, so the caller should preset them. Slot 2 has its name at offset
// 160 and its description at offset 512.
int DbFGetStepsForAJob(int codeId, int jobId, int max, char* names, int* ids, char* descriptions, int* paramSetIds) {
  int sql = 0;
  try {
    sql = jobStepsWalk(codeId, jobId, max, true, [&](int j, const KdbRef<AnalysisStep>& step) {
      ids[j] = step->id();
      jobStepsCell(names + static_cast<std::size_t>(j) * 80, 80, step->name());
      jobStepsCell(descriptions + static_cast<std::size_t>(j) * 256, 256, step->description());
      paramSetIds[j] = step->paramSetId();
    });
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during fetch - stepname", "DbAlert during fetch - stepname", 0);
}

// Places values by slot as DbFGetStepsForAJob does, without the texts.
int DbFGetJobSteps(int codeId, int jobId, int max, int* ids, int* paramSetIds) {
  int sql = 0;
  try {
    sql = jobStepsWalk(codeId, jobId, max, true, [&](int j, const KdbRef<AnalysisStep>& step) {
      ids[j] = step->id();
      paramSetIds[j] = step->paramSetId();
    });
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during fetch - stepname", "DbAlert during fetch - stepname", 0);
}

// Counts the slots that hold a step, not the size of the list. The count stays 0 when the look-up
// fails.
int DbCountStepsForAJob(int codeId, int jobId, int* count) {
  *count = 0;
  int sql = 0;
  try {
    int n = 0;
    sql = jobStepsWalk(codeId, jobId, kJobStepsUnlimited, false, [&](int, const KdbRef<AnalysisStep>&) { ++n; });
    if (sql == 0) *count = n;
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during select - analysis_step", "DbAlert during select - analysis_step",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}
