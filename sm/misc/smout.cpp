// Output bridge: each line goes to its user-interface channel; a line
// written while a hook is running goes to standard error instead.
#include "sm/misc/smout.h"

#include <cstdio>
#include <cstring>

#include "utilities/message/message.h"

namespace {

// Shared by the four functions that write lines, so a hook called by one of them cannot re-enter
// another.
int smOutBusy = 0;

void smOutFallback(const char* prefix, const char* text) { std::fprintf(stderr, "%s%s\n", prefix, text ? text : ""); }

}  // namespace

void SmOutError(const char* text) {
  if (smOutBusy) return smOutFallback("*Error: ", text);
  smOutBusy = 1;
  UiError("", text ? text : "");
  smOutBusy = 0;
}

void SmOutMessageLine(const char* text) {
  if (smOutBusy) return smOutFallback("*       ", text);
  smOutBusy = 1;
  UiErrorMore("", text ? text : "");
  smOutBusy = 0;
}

// Leaves the busy flag alone and calls the hook even while a line is being written.
void SmOutMessageEnd() { UiHookNotify(); }

void SmOutWrite(const char* text) {
  if (smOutBusy) return smOutFallback("", text);
  smOutBusy = 1;
  UtlWriteMessage(text ? text : "");
  smOutBusy = 0;
}

void SmOutInfo(const char* text) {
  // Unlike the other channels, information written while a hook runs is dropped, not sent to
  // standard error.
  if (smOutBusy) return;
  smOutBusy = 1;
  UtlWriteInfo(text ? text : "");
  smOutBusy = 0;
}

void SmMsgText(int code, char* buffer, int size) {
  if (!buffer || size < 1) return;
  char text[145];
  // Blanks make an unfilled rest look like padding, which the loop below trims.
  std::memset(text, ' ', sizeof text);
  int found = MsgGetString(code, 144, text);
  (void)found;
  // The extra byte of the array keeps all 144 message characters and still leaves room for the
  // terminator.
  text[144] = '\0';
  int n = 144;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  text[n] = '\0';
  std::snprintf(buffer, static_cast<size_t>(size), "(KVS) %s", text);
}
