/*
 * Routes text to replaceable hooks and falls back to the standard streams when none is set. The
 * hooks, script services, form function name and timing baseline are process-wide state that the
 * setters change and the writers read at each call. Most text channels without a hook end in
 * UiWriteOutput, the error channels in UiWriteErrorOutput. Warnings are assembled by WarnUser and
 * passed to WarnUserShow, which tries the form hook, then the script function, then plain text.
 * Information lines go through WriteInfoLine, which the wrapping and border writers use for their
 * output.
 */
#include "utilities/message/message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "utilities/memory/mem.h"
#include "utilities/message/msg_internal.h"
#include "utilities/strings/str.h"
#include "utilities/strings/strutil.h"
#include "utilities/strings/utltime.h"

namespace {

// Null means that no hook is installed, and each dispatcher tests for it before calling. These are
// plain globals without a lock.
UiTextHook msgHookMessage = nullptr;
UiTextHook msgHookInfo = nullptr;
UiTextHook msgHookTextA = nullptr;
UiTextHook msgHookTextB = nullptr;
UiTextHook msgHookOutput = nullptr;
UiTextHook msgHookErrorOutput = nullptr;
UiTextHook msgHookEchoA = nullptr;
UiTextHook msgHookEchoB = nullptr;
UiQueryHook msgHookQuery = nullptr;
UiInputHook msgHookInput = nullptr;
UiEventHook msgHookEvent = nullptr;
UiPollHook msgHookNotify = nullptr;
UiTitledTextHook msgHookUiText = nullptr;
UiTitledTextHook msgHookError = nullptr;
UiTitledTextHook msgHookErrorMore = nullptr;
UiPollHook msgHookPoll = nullptr;
UiFormHook msgHookForm = nullptr;

// Only the pointer is kept, so the services object must outlive its use here.
const MsgScriptServices* msgScript = nullptr;
char msgFormFunction[65] = "";

// The real and CPU values are the baseline of the next report. UiTimingOn sets them and each
// UiTimingReport moves them forward.
int msgTimingOn = 0;
time_t msgTimingReal = 0;
int msgTimingCpu = 0;

// Handing back the previous hook lets a caller install its own for a while and then restore the
// old one.
template <typename T>
T msgSwap(T& slot, T hook) {
  T prev = slot;
  slot = hook;
  return prev;
}

// Flushes after each line, so the text is out at once and does not wait in the stream's buffer.
void msgLine(FILE* f, const char* text) {
  std::fputs(text ? text : "", f);
  std::fputc('\n', f);
  std::fflush(f);
}

// A channel's own hook, else the general output.
void msgChannel(UiTextHook hook, const char* text) {
  if (hook)
    hook(text ? text : "");
  else
    UiWriteOutput(text);
}

}  // namespace

UiTextHook UiSetMessageHook(UiTextHook hook) { return msgSwap(msgHookMessage, hook); }
UiTextHook UiSetInfoHook(UiTextHook hook) { return msgSwap(msgHookInfo, hook); }
UiTextHook UiSetTextHookA(UiTextHook hook) { return msgSwap(msgHookTextA, hook); }
UiTextHook UiSetTextHookB(UiTextHook hook) { return msgSwap(msgHookTextB, hook); }
UiTextHook UiSetOutputHook(UiTextHook hook) { return msgSwap(msgHookOutput, hook); }
UiTextHook UiSetErrorOutputHook(UiTextHook hook) { return msgSwap(msgHookErrorOutput, hook); }
UiTextHook UiSetEchoHookA(UiTextHook hook) { return msgSwap(msgHookEchoA, hook); }
UiTextHook UiSetEchoHookB(UiTextHook hook) { return msgSwap(msgHookEchoB, hook); }
UiQueryHook UiSetQueryHook(UiQueryHook hook) { return msgSwap(msgHookQuery, hook); }
UiInputHook UiSetInputHook(UiInputHook hook) { return msgSwap(msgHookInput, hook); }
UiEventHook UiSetEventHook(UiEventHook hook) { return msgSwap(msgHookEvent, hook); }
UiPollHook UiSetNotifyHook(UiPollHook hook) { return msgSwap(msgHookNotify, hook); }
UiTitledTextHook UiSetUiTextHook(UiTitledTextHook hook) { return msgSwap(msgHookUiText, hook); }
UiFormHook UiSetFormHook(UiFormHook hook) { return msgSwap(msgHookForm, hook); }
// Replaces all three at once without returning the old ones, so a null argument removes that hook
// and callers cannot restore the previous set from here.
void UiSetErrorHooks(UiTitledTextHook error, UiTitledTextHook errorMore, UiPollHook poll) {
  msgHookError = error;
  msgHookErrorMore = errorMore;
  msgHookPoll = poll;
}

void UiWriteOutput(const char* text) {
  if (msgHookOutput)
    msgHookOutput(text ? text : "");
  else
    msgLine(stdout, text);
}

void UiWriteErrorOutput(const char* text) {
  if (msgHookErrorOutput)
    msgHookErrorOutput(text ? text : "");
  else
    msgLine(stderr, text);
}

void UtlWriteMessage(const char* text) {
  if (!text) text = "";
  char* copy = nullptr;
  // A copy is made only when there is a pair to shorten. The result is not longer than the text,
  // so n + 1 bytes are enough. If the allocation fails, the text is written with its pairs
  // unchanged.
  if (std::strstr(text, "\\\\")) {
    size_t n = std::strlen(text);
    copy = static_cast<char*>(MemAlloc(MEM_APPL_SM, static_cast<unsigned>(n + 1), __FILE__, __LINE__));
    if (copy) {
      char* o = copy;
      for (const char* p = text; *p; ++p) {
        *o++ = *p;
        // Skips the second backslash of a pair, so pairs are taken from the left: four backslashes
        // become two, and three also become two, one for the pair and one for the single left
        // over.
        if (p[0] == '\\' && p[1] == '\\') ++p;
      }
      *o = '\0';
      text = copy;
    }
  }
  msgChannel(msgHookMessage, text);
  // The copy is gone after this, so a message hook may use its pointer only during the call.
  if (copy) MemFree(MEM_APPL_SM, copy, __FILE__, __LINE__);
}

void UtlWriteInfo(const char* text) {
  // The report goes to the message channel, not the info channel, and restarts the interval, so
  // each report covers the time since the one before.
  if (msgTimingOn) UiTimingReport();
  msgChannel(msgHookInfo, text);
}

void UiWriteTextA(const char* text) { msgChannel(msgHookTextA, text); }
void UiWriteTextB(const char* text) { msgChannel(msgHookTextB, text); }
void UiWriteEchoA(const char* text) { msgChannel(msgHookEchoA, text); }
void UiWriteEchoB(const char* text) { msgChannel(msgHookEchoB, text); }

int UiQuery(int kind, const char* text) { return msgHookQuery ? msgHookQuery(kind, text ? text : "") : -1; }

int UiGetLine(int size, char* buffer) {
  // The hook gets size and buffer before any check, so it has to cope with a null buffer or a size
  // below 1 itself.
  if (msgHookInput) return msgHookInput(size, buffer);
  if (!buffer || size < 1) return -1;
  buffer[0] = '\0';
  // A line longer than size - 1 characters is not dropped: its remainder stays in the stream for
  // the next call.
  if (!std::fgets(buffer, size, stdin)) return -1;
  size_t n = std::strlen(buffer);
  // The newline has to go first, because the carriage return is last only after that: "abc\r\n"
  // becomes "abc\r", then "abc".
  if (n > 0 && buffer[n - 1] == '\n') buffer[--n] = '\0';
  if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  return 0;
}

int UiHookNotify() { return msgHookNotify ? msgHookNotify() : 0; }

void UiHookForward(int code, void* first, void* second) {
  if (msgHookEvent) msgHookEvent(code, first, second);
}

// Without a hook the title is lost, since only the text goes to the general output.
void UiWriteUiText(const char* title, const char* text) {
  if (msgHookUiText)
    msgHookUiText(title ? title : "", text ? text : "");
  else
    UiWriteOutput(text);
}

void UiError(const char* title, const char* text) {
  if (msgHookError)
    msgHookError(title ? title : "", text ? text : "");
  else
    UiWriteErrorOutput(text);
}

void UiErrorMore(const char* title, const char* text) {
  if (msgHookErrorMore)
    msgHookErrorMore(title ? title : "", text ? text : "");
  else
    UiWriteErrorOutput(text);
}

int UiPoll() { return msgHookPoll ? msgHookPoll() : 0; }

void MsgSetScriptServices(const MsgScriptServices* services) { msgScript = services; }
const MsgScriptServices* MsgScriptHooks() { return msgScript; }

void MsgSetFormFunction(const char* name) {
  // Names longer than 64 characters are cut to fit, and the result is terminated.
  std::snprintf(msgFormFunction, sizeof msgFormFunction, "%s", name ? name : "");
}

void MsgGetFormFunction(char* buffer, int size) {
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", msgFormFunction);
}

void UiTimingOn() {
  msgTimingOn = 1;
  msgTimingReal = std::time(nullptr);
  msgTimingCpu = UtlProcessCpuMs();
}

void UiTimingOff() { msgTimingOn = 0; }

void UiTimingReport() {
  int cpu = UtlProcessCpuMs();
  time_t now = std::time(nullptr);
  // Unsigned subtraction keeps the difference right when the millisecond counter wraps past the
  // largest int. From 1200 to 3700 it gives 2500, printed as 2.500 seconds.
  unsigned diff = static_cast<unsigned>(cpu) - static_cast<unsigned>(msgTimingCpu);
  char text[128];
  std::snprintf(text, sizeof text, " ===> %10.3f seconds used; %d seconds of real time elapsed.", diff / 1000.0,
                static_cast<int>(now - msgTimingReal));
  UtlWriteMessage(text);
  // Both values were read before the text was written, so the time spent writing counts towards
  // the next interval.
  msgTimingReal = now;
  msgTimingCpu = cpu;
}

// The low three bits of type choose the form, and higher bits add buttons or set the default. The
// hook returns a button index, which answers[] turns into the answer code. Without a hook the
// result is -1 even for a type that would give -3, and WarnUserShow relies on -1 to try its other
// ways.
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
    // Buttons are appended in display order, so optional ones shift the last. Type 5 has the
    // answers 1, 2, 4; type 0x105 has 1, 2, 3, 4, so index 2 then means 3. With 0x100 and 0x800
    // both set, all five entries are used, so another button needs larger arrays.
    default:  // 5, 6
      style = 4;
      answers[n] = 1, labels[n++] = 3;
      answers[n] = 2, labels[n++] = 4;
      if (type & 0x100) answers[n] = 3, labels[n++] = 5;
      if (type & 0x800) answers[n] = 5, labels[n++] = 6;
      answers[n] = 4, labels[n++] = 2;
      // 0x200 wins when both bits are set; with neither, def stays -1.
      if (type & 0x200)
        def = 0;
      else if (type & 0x400)
        def = 1;
      break;
  }
  int idx = msgHookForm(code, style, title ? title : "", text ? text : "", n, n ? labels : nullptr, def);
  // A form without buttons has no choice to report, so the hook's index is ignored.
  if (n == 0) return 2;
  return (idx >= 0 && idx < n) ? answers[idx] : -2;
}

int WarnUserShow(int code, int type, const char* title, const char* text) {
  int answer = UiMessageForm(code, type, title, text);
  // Only -1 leads on to the script function and plain text. -2 and -3 go back to the caller with
  // nothing written here.
  if (answer != -1) return answer;
  // The pointers are tested before isInitialised is called, because the services or their members
  // may be null.
  if (msgFormFunction[0] && msgScript && msgScript->isInitialised && msgScript->callForm &&
      msgScript->isInitialised()) {
    int result = 0;
    if (msgScript->callForm(msgFormFunction, type, title ? title : "", text ? text : "", &result) == 0) return result;
  }
  if (type != 1) UtlWriteMessage(title);
  UtlWriteMessage(text);
  return 2;
}

namespace {

// Uses printf directly, without hooks or allocation, so it still works when memory has run out.
void warnFallback(int status, const char* message, const char* origin) {
  std::printf("Error in WarnUser().  Could not display in a form this info :\n");
  std::printf("   Status = %d.  %s.  Occured in %s.\n", status, message ? message : "", origin ? origin : "");
  std::fflush(stdout);
}

}  // namespace

// Builds up to four parts, joins them into one allocated string and shows it. Each early return
// first frees what was allocated so far. For status -5, message "No file" and origin "Foo" the
// text is "Status = -5.  No file.  Occured in Foo."; a status of 0 gives no status part.
void WarnUser(int status, const char* message, const char* origin) {
  char statusPart[64] = "";
  if (status < 0)
    std::snprintf(statusPart, sizeof statusPart, "Status = %d.", status);
  else if (status > 0)
    std::snprintf(statusPart, sizeof statusPart, "Status = %d :", status);

  // Message text of a positive status.
  char* statusText = nullptr;
  if (status > 0) {
    int size = 2000;
    statusText = static_cast<char*>(MemAlloc(MEM_APPL_APP, size, __FILE__, __LINE__));
    int len = statusText ? MsgGetString(status, size, statusText) : 0;
    // MsgGetString returns the full length even when the text did not fit, so the buffer is
    // enlarged and the text fetched again. Equality counts as too small because the terminator
    // needs a byte: length 2000 in 2000 bytes leads to a buffer of 2101.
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
    // MsgGetString does not terminate its text. The loop above guarantees len < size, and a length
    // of 0 leaves an empty part that is skipped below.
    statusText[len] = '\0';
  }

  char* originPart = nullptr;
  if (origin && *origin) {
    // sizeof counts the literal's 12 characters and its terminator, so n is exact for the
    // formatted text.
    size_t n = std::strlen(origin) + sizeof "Occured in .";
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
  // Starts at 1 for the terminator. The 3 added for each part cover the two separating blanks and
  // the point that may follow the message.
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
    // Index 2 is the message, the one part that may lack its final point. Empty parts were skipped
    // above, so the last character exists.
    if (i == 2 && p[std::strlen(p) - 1] != '.') std::strcat(all, ".");
  }

  if (WarnUserShow(0, 4, "Warning :", all) != 2) warnFallback(status, message, origin);

  MemFree(MEM_APPL_APP, all, __FILE__, __LINE__);
  MemFree(MEM_APPL_APP, originPart, __FILE__, __LINE__);
  MemFree(MEM_APPL_APP, statusText, __FILE__, __LINE__);
}

void WarnUserKVS(int status, const char* message, const char* origin) {
  char copy[998];
  std::snprintf(copy, sizeof copy, "%s", origin ? origin : "");
  int rc = StrRemLeadChar(copy, ' ');
  if (rc != 0) {
    WarnUser(rc, "(status!=0) for StrRemLeadChar().", "WarnUserKVS");
    return;
  }
  char full[sizeof copy + 8];
  // An empty origin stays empty, so that WarnUser leaves out its "Occured in" part. The 8 extra
  // bytes of full hold the suffix.
  std::snprintf(full, sizeof full, copy[0] ? "%s (KVS)" : "%s", copy);
  WarnUser(status, message, full);
}

namespace {

const int kInfoLineLimit = 1001;  // a line holds at most 997 characters

}  // namespace

void WriteInfoLine(const char* text) {
  if (!text) return;
  int len = static_cast<int>(std::strlen(text));
  // Warns from 998 characters on, then carries on and writes the line in full.
  if (len >= kInfoLineLimit - 3) {
    char msg[128];
    std::snprintf(msg, sizeof msg, "( WRITE_LINE_LENGTH-4 < line_length ).  (%d < %d).", kInfoLineLimit - 4, len);
    WarnUser(0, msg, "WriteInfoLine");
  }
  // Empty text writes nothing, not even a blank line.
  if (len == 0) return;
  int index = -1;
  int rc = StrSubStrIndex(text, "$#", 1, &index);
  if (rc != 0) {
    WarnUser(rc, "status != 0 for StrSubStrIndex", "WriteInfoLine");
    return;
  }
  std::string line = index >= 0 ? std::string("$# ") + text : std::string(text);
  // With neither echo hook set, both calls reach the general output, which then gets the line
  // twice.
  UiWriteEchoB(line.c_str());
  UiWriteEchoA(line.c_str());
}

void WriteInfoLineWrap(int lineCharMax, int nextLineOffset, const char* text) {
  const char* origin = "WriteInfoLineWrap";
  if (!text) text = "";
  if (lineCharMax < 3) lineCharMax = 73;
  bool failed = false;
  if (nextLineOffset > 1000 || nextLineOffset < 0) {
    WarnUser(0, "Invalid input value for next_line_char_offset.", origin);
    failed = true;
  } else if (nextLineOffset >= lineCharMax) {
    WarnUser(0, "Conflict between input values :  line_char_max, next_line_char_offset.", origin);
    failed = true;
  }
  if (!failed) {
    std::string rest = text;
    size_t max = static_cast<size_t>(lineCharMax);
    size_t offset = static_cast<size_t>(nextLineOffset);
    while (rest.size() > max) {
      size_t blank = rest.rfind(' ', max - 1);
      // Breaks after the last blank that fits, unless it lies before offset + 19, which would
      // leave a very short line. With a maximum of 40 and an offset of 4, a blank at 30 cuts after
      // 31 characters, while one at 10 is passed over and the cut falls at 40, even inside a word.
      size_t cut = (blank == std::string::npos || blank < offset + 19) ? max : blank + 1;
      WriteInfoLine(rest.substr(0, cut).c_str());
      // cut is larger than offset in both cases, so rest shrinks in every round.
      rest = std::string(offset, ' ') + rest.substr(cut);
    }
    WriteInfoLine(rest.c_str());
    return;
  }
  std::string err = std::string("Error occured in function ") + origin + "(), when string '" + text + "' was passed.";
  WriteInfoLine(err.c_str());
}

int WriteInfoLineArrayWithBorder(int lineCount, const char* const* lines) {
  const char* origin = "WriteInfoLineArrayWithBorder";
  if (lineCount < 0) {
    WarnUser(0, "( line_qtt < 0 )", origin);
    return -1;
  }
  // Width of the longest line; null lines count as empty.
  size_t w = 0;
  for (int i = 0; i < lineCount; ++i)
    if (lines && lines[i]) w = std::max(w, std::strlen(lines[i]));
  // Also catches a null array, no lines and only empty lines, so lines can be indexed without a
  // test further down.
  if (w < 1) {
    WarnUser(0, "( line_length_max < 1 )", origin);
    return -1;
  }
  if (w + 5 > static_cast<size_t>(kInfoLineLimit)) {
    char msg[128];
    std::snprintf(msg, sizeof msg, "( WRITE_LINE_LENGTH < line_length_max+5 ).  (%d < %d).", kInfoLineLimit,
                  static_cast<int>(w + 5));
    WarnUser(0, msg, origin);
    return -1;
  }
  // The frame adds two characters on each side, hence w + 2 dashes between the corners. For "ab"
  // and "a", w is 2 and the output is ",----,", "| ab |", "| a  |" and "'----'".
  WriteInfoLine(("," + std::string(w + 2, '-') + ",").c_str());
  for (int i = 0; i < lineCount; ++i) {
    std::string l = lines[i] ? lines[i] : "";
    WriteInfoLine(("| " + l + std::string(w - l.size(), ' ') + " |").c_str());
  }
  WriteInfoLine(("'" + std::string(w + 2, '-') + "'").c_str());
  return 0;
}
