/*
 * Reports a routine's failure as one message; a null name goes out as empty text.
 */
#include "results/DirectAccess/draerror.h"

#include "utilities/message/message.h"

void DraReportError(const char* routine, int severity) {
  const int level = (severity == 1 || severity == 2 || severity == 4) ? severity : 1;
  const char* name = routine ? routine : "";
  (void)MsgToFormC(DRA_MSG_ROUTINE_FAILED, level, 4000000, nullptr, nullptr, 1, &name);
}
