#include "utilities/message/message.h"

#include <cstdio>
#include <cstring>

#include "utilities/memory/mem.h"

namespace {

UiTextHook msgHookMessage = nullptr;
UiTextHook msgHookOutput = nullptr;
UiTextHook msgHookErrorOutput = nullptr;
UiFormHook msgHookForm = nullptr;

void msgLine(FILE* f, const char* text) {
  std::fputs(text ? text : "", f);
  std::fputc('\n', f);
  std::fflush(f);
}

}  // namespace

UiTextHook UiSetMessageHook(UiTextHook hook) {
  UiTextHook prev = msgHookMessage;
  msgHookMessage = hook;
  return prev;
}
UiTextHook UiSetOutputHook(UiTextHook hook) {
  UiTextHook prev = msgHookOutput;
  msgHookOutput = hook;
  return prev;
}
UiTextHook UiSetErrorOutputHook(UiTextHook hook) {
  UiTextHook prev = msgHookErrorOutput;
  msgHookErrorOutput = hook;
  return prev;
}
UiFormHook UiSetFormHook(UiFormHook hook) {
  UiFormHook prev = msgHookForm;
  msgHookForm = hook;
  return prev;
}

void UiWriteOutput(const char* text) {
  if (msgHookOutput) msgHookOutput(text ? text : "");
  else msgLine(stdout, text);
}

void UiWriteErrorOutput(const char* text) {
  if (msgHookErrorOutput) msgHookErrorOutput(text ? text : "");
  else msgLine(stderr, text);
}

void UtlWriteMessage(const char* text) {
  if (!text) text = "";
  char* copy = nullptr;
  if (std::strstr(text, "\\\\")) {
    size_t n = std::strlen(text);
    copy = static_cast<char*>(MemAlloc(MEM_APPL_SM, static_cast<unsigned>(n + 1), __FILE__, __LINE__));
    if (copy) {
      char* o = copy;
      for (const char* p = text; *p; ++p) {
        *o++ = *p;
        if (p[0] == '\\' && p[1] == '\\') ++p;
      }
      *o = '\0';
      text = copy;
    }
  }
  if (msgHookMessage) msgHookMessage(text);
  else if (msgHookOutput) msgHookOutput(text);
  else msgLine(stdout, text);
  if (copy) MemFree(MEM_APPL_SM, copy, __FILE__, __LINE__);
}

int UiMessageForm(int code, int type, const char* title, const char* text) {
  if (!msgHookForm) return -1;
  int answers[5], labels[5], n = 0, style, def = -1;
  switch (type & 7) {
    case 0:
      return -3;
    case 1:
      style = 1;
      break;
    case 2:
    case 7:
      style = 2;
      break;
    case 3:
    case 4:
      style = 3;
      answers[0] = 1, labels[0] = 1;
      answers[1] = 4, labels[1] = 2;
      n = 2;
      def = 0;
      break;
    default:  // 5, 6
      style = 4;
      answers[n] = 1, labels[n++] = 3;
      answers[n] = 2, labels[n++] = 4;
      if (type & 0x100) answers[n] = 3, labels[n++] = 5;
      if (type & 0x800) answers[n] = 5, labels[n++] = 6;
      answers[n] = 4, labels[n++] = 2;
      if (type & 0x200) def = 0;
      else if (type & 0x400) def = 1;
      break;
  }
  int idx = msgHookForm(code, style, title ? title : "", text ? text : "", n, n ? labels : nullptr, def);
  if (n == 0) return 2;
  return (idx >= 0 && idx < n) ? answers[idx] : -2;
}

int WarnUserShow(int code, int type, const char* title, const char* text) {
  int answer = UiMessageForm(code, type, title, text);
  if (answer != -1) return answer;
  if (type != 1) UtlWriteMessage(title);
  UtlWriteMessage(text);
  return 2;
}

namespace {

void warnFallback(int status, const char* message, const char* origin) {
  std::printf("Error in WarnUser().  Could not display in a form this info :\n");
  std::printf("   Status = %d.  %s.  Occured in %s.\n", status, message ? message : "",
              origin ? origin : "");
  std::fflush(stdout);
}

}  // namespace

void WarnUser(int status, const char* message, const char* origin) {
  char statusPart[64] = "";
  if (status < 0) std::snprintf(statusPart, sizeof statusPart, "Status = %d.", status);
  else if (status > 0) std::snprintf(statusPart, sizeof statusPart, "Status = %d :", status);

  // Message text of a positive status.
  char* statusText = nullptr;
  if (status > 0) {
    int size = 2000;
    statusText = static_cast<char*>(MemAlloc(MEM_APPL_APP, size, __FILE__, __LINE__));
    int len = statusText ? MsgGetString(status, size, statusText) : 0;
    while (statusText && len >= size) {
      int newSize = len + 101;
      MemFree(MEM_APPL_APP, statusText, __FILE__, __LINE__);
      statusText = static_cast<char*>(MemAlloc(MEM_APPL_APP, newSize, __FILE__, __LINE__));
      size = newSize;
      if (statusText) len = MsgGetString(status, size, statusText);
    }
    if (!statusText) {
      std::printf("Couldn't allocate memory for c_status_msg in WarnUser().\n");
      warnFallback(status, message, origin);
      return;
    }
    statusText[len] = '\0';
  }

  char* originPart = nullptr;
  if (origin && *origin) {
    size_t n = std::strlen(origin) + sizeof "Occured in ." ;
    originPart = static_cast<char*>(MemAlloc(MEM_APPL_APP, static_cast<unsigned>(n), __FILE__, __LINE__));
    if (!originPart) {
      MemFree(MEM_APPL_APP, statusText, __FILE__, __LINE__);
      std::printf("Couldn't allocate memory for c_func_name_msg in WarnUser().\n");
      warnFallback(status, message, origin);
      return;
    }
    std::snprintf(originPart, n, "Occured in %s.", origin);
  }

  const char* parts[4] = {statusPart, statusText, message, originPart};
  size_t total = 1;
  for (const char* p : parts)
    if (p) total += std::strlen(p) + 3;
  char* all = static_cast<char*>(MemAlloc(MEM_APPL_APP, static_cast<unsigned>(total), __FILE__, __LINE__));
  if (!all) {
    MemFree(MEM_APPL_APP, statusText, __FILE__, __LINE__);
    MemFree(MEM_APPL_APP, originPart, __FILE__, __LINE__);
    std::printf("Couldn't allocate memory for c_total_msg in WarnUser().\n");
    warnFallback(status, message, origin);
    return;
  }
  all[0] = '\0';
  for (int i = 0; i < 4; ++i) {
    const char* p = parts[i];
    if (!p || !*p) continue;
    if (all[0]) std::strcat(all, "  ");
    std::strcat(all, p);
    if (i == 2 && p[std::strlen(p) - 1] != '.') std::strcat(all, ".");
  }

  if (WarnUserShow(0, 4, "Warning :", all) != 2) warnFallback(status, message, origin);

  MemFree(MEM_APPL_APP, all, __FILE__, __LINE__);
  MemFree(MEM_APPL_APP, originPart, __FILE__, __LINE__);
  MemFree(MEM_APPL_APP, statusText, __FILE__, __LINE__);
}
