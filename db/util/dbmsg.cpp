// Coded messages of the database session through the message facility.
#include "db/util/dbmsg.h"

#include "utilities/message/message.h"

// Passes texts or reals to the message facility, either as a report whose answer is returned or as
// text formatted into a buffer.
int dbMsgReport(int code, int type, int count, const char* const* strings) {
  return MsgToFormC(code, type, 0, nullptr, nullptr, count, strings);
}

int dbMsgReportReals(int code, int type, int appCode, int count, const float* reals) {
  (void)count;
  return MsgToFormC(code, type, appCode, nullptr, reals, 0, nullptr);
}

void dbMsgFormatReals(int code, int count, const float* reals, int size, char* text) {
  (void)count;
  if (!text || size <= 0) return;
  // Keeps one byte for the terminator.
  const int width = size - 1;
  (void)MsgFmtStringFC(code, nullptr, reals, nullptr, 0, width, text);
  // Trailing blanks are cut; a text of blanks becomes empty.
  int end = width;
  while (end > 0 && text[end - 1] == ' ') --end;
  text[end] = '\0';
}
