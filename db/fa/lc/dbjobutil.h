// Shared steps of the job access functions.
#pragma once

#include "platform/kdb/kdb.h"

// Analysis-code rule by id: a job with a code matches when its id is c; a
// job without one matches c <= 0 (or only c == 0 when zeroOnly).
bool dbJobMatchesCodeId(const KdbRef<Job>& job, int codeId, bool zeroOnly);
// Analysis-code rule by instance: a job with a code matches when it is the
// same stored instance as `code`; a job without one only a null `code`.
bool dbJobMatchesCode(const KdbRef<Job>& job, const KdbRef<AnalysisCode>& code);
// Starts a walk over the jobs named `name` (every job, in name order, for a
// null name).
KdbResult dbJobNameWalk(BaseIter& it, const char* name);
// The analysis step of that id when it matches the code by the instance
// rule (code 0: steps without a code); a step of another code is not found.
KdbResult dbStepLookup(int codeId, int stepId, KdbRef<AnalysisStep>& step);
// The same rule for a job.
KdbResult dbJobLookup(int codeId, int jobId, KdbRef<Job>& job);
