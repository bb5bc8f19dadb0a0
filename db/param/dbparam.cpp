// Parameters of the model database.
#include "db/param/dbparam.h"

#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Process-wide walk of DbGetParamIds and its record handle; kept for the run.
struct DbParamWalk {
  KdbIter<Param> iter;
  KdbRef<Param> record;
};

// Created on first use and never deleted, so no destructor runs for it at program exit. Every call
// shares this one walk, and starting another reopens it.
DbParamWalk& dbParamWalk() {
  static auto* walk = new DbParamWalk;
  return *walk;
}

// Cuts long text to leave room for the terminator: of 300 characters the first 255 are copied and
// the NUL goes into position 255.
void dbParamCopyText(char (&buffer)[DB_PARAM_TEXT_SIZE], const KdbString& text) {
  std::size_t n = text.length();
  if (n >= sizeof buffer) n = sizeof buffer - 1;
  std::memcpy(buffer, text.c_str(), n);
  buffer[n] = '\0';
}

}  // namespace

int DbGetNumParams(int* count) {
  int n = 0;
  try {
    n = Param::getCount();
  }
  DB_CATCH_RETURN_ZERO
  if (count) *count = n;
  return 0;
}

// Opens the walk over all parameters, then steps it count times. The last argument of 0 to
// DB_ACCESS_STATUS replaces the not-found status used by the single-record functions.
int DbGetParamIds(int count, int* ids) {
  DbParamWalk& walk = dbParamWalk();
  try {
    KdbResult r = Param::getAll(walk.iter);
    int status =
        DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbGetConfigLabels", "DbAlert during DbGetConfigLabels", 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  for (int i = 0; i < count; ++i) {
    try {
      KdbResult r = walk.iter.next(walk.record);
      // An id is stored only after a successful step, so the array needs room for count entries
      // but may be filled only in part.
      if (r.isOk() && ids) ids[i] = walk.record->id();
      int status =
          DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbGetConfigLabels", "DbAlert during DbGetConfigLabels", 0);
      if (status != 0) return status;
    }
    DB_CATCH_RETURN_ZERO
  }
  // The walk outlives the call, so its rows and record handle are let go here instead of being
  // held until the next call.
  walk.iter.empty();
  walk.record.setNull();
  return 0;
}

// Numbers go straight to the caller once the record is found, while texts wait in static buffers
// until the status checks have passed. Those buffers are shared by all calls, so calls must not
// overlap.
int DbGetParam(int id, char* label, char* externLabel, char* description, int* category, float* defaultValue,
               float* regenValue, float* modValue, int* useCount) {
  static char labelText[DB_PARAM_TEXT_SIZE];
  static char externText[DB_PARAM_TEXT_SIZE];
  static char descriptionText[DB_PARAM_TEXT_SIZE];
  // Clears what an earlier call left behind, so old texts cannot be delivered for this id.
  labelText[0] = externText[0] = descriptionText[0] = '\0';
  try {
    KdbRef<Param> param;
    KdbResult r = Param::lookup(param, id);
    if (r.isOk()) {
      dbParamCopyText(labelText, param->label());
      dbParamCopyText(externText, param->externLabel());
      dbParamCopyText(descriptionText, param->description());
      if (category) *category = param->category();
      if (defaultValue) *defaultValue = static_cast<float>(param->defaultValue());
      if (regenValue) *regenValue = static_cast<float>(param->regenValue());
      if (modValue) *modValue = static_cast<float>(param->modValue());
      if (useCount) *useCount = param->useCount();
    }
    int status =
        DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbGetParam", "DbAlert during DbGetParam", DB_STS_PARAM_NOT_FOUND);
    if (status != 0) return status;
    // A nonzero SQL code that was mapped to status 0 ends here, before the caller's text buffers
    // are touched.
    if (r.SQLCode() != 0) return 0;
  }
  DB_CATCH_RETURN_ZERO
  if (label) std::strcpy(label, labelText);
  if (externLabel) std::strcpy(externLabel, externText);
  if (description) std::strcpy(description, descriptionText);
  return 0;
}

// Uses the same lookup and status mapping as DbGetParam: an unknown id gives 13000228 and leaves
// fieldId unchanged.
int DbGetParamField(int id, int* fieldId) {
  try {
    KdbRef<Param> param;
    KdbResult r = Param::lookup(param, id);
    if (r.isOk() && fieldId) *fieldId = param->fieldId();
    int status =
        DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during DbGetParam", "DbAlert during DbGetParam", DB_STS_PARAM_NOT_FOUND);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
