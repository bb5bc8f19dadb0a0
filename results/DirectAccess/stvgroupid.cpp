/*
 * Turns a group name into an id, creating the group on a miss, and reaches the viewport step only
 * once an id is known.
 */
#include "results/DirectAccess/stvgroupid.h"

#include <cstring>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupid.h"
#include "results/DirectAccess/draerror.h"
#include "utilities/message/message.h"
#include "utilities/sys/stubs.h"

int GetGroupId(const char* name, int* id) {
  *id = 0;
  const char* text = name ? name : "";
  if (std::strcmp(text, " ") == 0) {
    if (const int st = DbGetCurrentGroupId(id)) {
      DraReportError("GetGroupId", 2);
      return st;
    }
  } else if (DbFGetGroupId(text, id) != 0) {
    if (DbCreateGroupByName(text) != 0)
      (void)MsgToFormC(DRA_STV_MSG_GROUP_NOT_CREATED, 2, 4000000, nullptr, nullptr, 1, &text);
    // A failed creation is only reported, so this lookup decides the outcome and supplies the new
    // group's id.
    if (const int st = DbFGetGroupId(text, id)) return st;
  }
  if (GaViewportCurrentGet() != 0) return 0;
  (void)GaViewportGroupPost();
  return 0;
}
