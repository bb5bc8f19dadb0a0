// Analysis steps: creation, look-up by name, update and the values of one
// step.
#include "db/fa/lc/dbastep.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbjobutil.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"

// Creates, finds, changes and reads analysis steps, which are told apart by name within an
// analysis code; code id 0 means steps without a code. The name look-up walks the steps of that
// name and compares their codes. Creation calls it first to refuse a duplicate, then draws the
// parameter-set id from the control record's counter. Update and reading find their step through
// dbStepLookup instead.
int DbFGetIdGivenStepName(int codeId, const char* name, int* id) {
  int sql = 0;
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r;
    if (codeId != 0) r = AnalysisCode::lookup(code, codeId);
    BaseIter it;
    if (r.isOk()) {
      AnalysisStepname key(dbLcText(name));
      r = Db::m_current->partialLookup(it, key, 1);
    }
    KdbRef<AnalysisStep> step;
    while (r.isOk()) {
      r = it.next(step);
      if (!r.isOk() || step.isNull()) break;
      KdbRef<AnalysisCode> own = step->analysisCode();
      // With codeId 0 the code handle stays null and matches only steps that have no code;
      // otherwise both must be set and be the same instance.
      const bool matches = own.isNull() ? code.isNull() : !code.isNull() && DbHandleSameInstance(own, code);
      if (matches) {
        *id = step->id();
        break;
      }
    }
    it.empty();
    sql = r.SQLCode();
    // A walk that stops on a null step without an error still counts as not found.
    if (sql == 0 && (step.isNull())) sql = DB_SQL_NOT_FOUND;
  }
  DB_CATCH_RETURN_ZERO
  return DB_LC_QUIET_STATUS(sql, "DbAbort during select - analysis_step", DB_STS_ANALYSIS_STEP_NOT_FOUND);
}

int DbFCreateAnalysisStep(const char* name, const char* description, int codeId, int* stepId, int* paramSetId) {
  int existing = 0;
  // Status 0 means the name is taken for this code; the caller then gets the existing step's id
  // with the duplicate status.
  if (DbFGetIdGivenStepName(codeId, name, &existing) == 0) {
    *stepId = existing;
    return DB_STS_DUPLICATE;
  }
  int sql = 0;
  try {
    // The new id is one above the largest key, so 8 after 7, and 1 when no key is found.
    AnalysisStepid maxKey;
    *stepId = AnalysisStep::lookupMax(maxKey, 0).isOk() ? static_cast<int>(maxKey.getInt(0)) + 1 : 1;
    *paramSetId = 0;
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    // A successful look-up can still leave the handle null; this keeps the code below from using
    // it.
    if (r.isOk() && control.isNull()) r = KdbResult(kdbNotFound);
    if (r.isOk()) {
      *paramSetId = control->maxParamSetId();
      KdbRef<AnalysisCode> code;
      if (codeId != 0) r = AnalysisCode::lookup(code, codeId);
      KdbRef<AnalysisStep> step;
      if (r.isOk()) r = AnalysisStep::insert(step, *stepId);
      if (r.isOk()) r = step->set_name(dbLcText(name));
      if (r.isOk()) r = step->set_description(dbLcText(description));
      if (r.isOk() && codeId != 0) r = step->set_analysisCode(code);
      // The counter holds the largest set id given out. With 12 there, the step gets 13, and only
      // after the step is stored does 13 go to the control record and the caller.
      if (r.isOk()) r = step->set_paramSetId(*paramSetId + 1);
      if (r.isOk()) r = step.update();
      if (r.isOk()) {
        ++*paramSetId;
        r = control->set_maxParamSetId(*paramSetId);
        if (r.isOk()) r = control.update();
      }
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during insert - analysis step", "DbAlert during insert - analysis step",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbFUpdateAnalysisStep(int codeId, int stepId, const char* name, const char* description, int* paramSetId) {
  int sql = 0;
  try {
    KdbRef<AnalysisStep> step;
    KdbResult r = dbStepLookup(codeId, stepId, step);
    if (r.isOk()) {
      AnalysisStepAllKey key(step->id(), dbLcText(name));
      // The name is part of the key, so a rename passes a full key with the unchanged id; the
      // description follows with an ordinary update.
      r = step.update(key);
      if (r.isOk()) r = step->set_description(dbLcText(description));
      if (r.isOk()) r = step.update();
      if (r.isOk() && paramSetId) *paramSetId = step->paramSetId();
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during update - stepname", "DbAlert during update - stepname",
                          DB_STS_JOB_NOT_FOUND);
}

int DbFGetStepInfo(int codeId, int stepId, char* name, char* description, int* paramSetId) {
  int sql = 0;
  try {
    KdbRef<AnalysisStep> step;
    KdbResult r = dbStepLookup(codeId, stepId, step);
    if (r.isOk()) {
      // The texts are cut to fixed widths, and the outputs are written only when the step was
      // found.
      dbLcCopyCut(name, step->name(), DB_LC_NAME_WIDTH);
      dbLcCopyCut(description, step->description(), DB_LC_TEXT_WIDTH);
      if (paramSetId) *paramSetId = step->paramSetId();
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbError during select - analysis_step", "DbAlert during select - analysis_step", 0);
}
