// The last job name of the control record.
#include <cstring>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Stores a job name as the control record's last one, cut to the 79 characters that fit the local
// buffer.
int DbFAssignLastJobname(const char* name) {
  char buffer[80];
  std::strncpy(buffer, dbLcText(name), sizeof buffer - 1);
  // strncpy writes no terminator when the name fills the 79 characters, so the last byte is set
  // here.
  buffer[sizeof buffer - 1] = '\0';
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    if (r.isOk()) r = control->set_lastJobname(buffer);
    if (r.isOk()) r = control.update();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbError during update - control_info", "DbAlert during update - control_info",
                            DB_ACCESS_NOT_FOUND_ABORTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}
