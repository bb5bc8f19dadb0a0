// Settings of geometry evaluations.
#include "sgm/sgmevalsettings.h"

#include "db/pref/dbpref.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmdbread.h"
#include "utilities/message/message.h"

namespace {

// Posts the status as a message and folds it into the plain 1 that callers see.
int postFailure(int status) {
  const char* strings[1] = {" "};
  (void)MsgToFormC(status, 4, 12000000, nullptr, nullptr, 1, strings);
  return 1;
}

}  // namespace

int SGM_GET_EVAL_SETTINGS(int* flag, int* warningLevel, float* tolerance) {
  if (int st = DbFGetLogicalPref(SGM_EVAL_PREF_FLAG, flag)) return postFailure(st);
  int level = 1;
  // This read cannot fail the call: an error, or a value such as 0 or 4, falls back to 1.
  if (EnvPrefGetInt("message_warning", &level) != 0 || level < 1 || level > 3) level = 1;
  *warningLevel = level;
  if (int st = DbFGetRealPref(SGM_GEO_TOL_PREF, tolerance)) return postFailure(st);
  return 0;
}
