// Reading the last job name of the control record.
#include <cstring>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Copies the control record's last job name to the caller, at most 79 characters and a terminator.
// The text waits in a local buffer until the read has succeeded with status 0, so name is
// untouched on failure.
int DbFGetLastJobname(char* name) {
  char buffer[80] = "";
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    if (r.isOk()) {
      std::strncpy(buffer, control->lastJobname().c_str(), sizeof buffer - 1);
      buffer[sizeof buffer - 1] = '\0';
    }
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select control_info",
                                  "DbAlert during select control_info", DB_ACCESS_NOT_FOUND_ABORTS);
    if (status == 0 && r.isOk() && name) std::strcpy(name, buffer);
    return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
