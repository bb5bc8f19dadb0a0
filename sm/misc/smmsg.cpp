// Interpreter messages: formatting with the pending extra information,
// counting, the last and first-significant message and the abort logic.
#include "sm/interface/smmsg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "sm/execute/smexe.h"
#include "sm/misc/smout.h"
#include "sm/parser/smlex.h"
#include "sm/misc/smsupport.h"
#include "utilities/strings/str.h"

namespace {

// Holds the settings, counters and remembered messages for the whole program, along with the extra
// information of the report in progress.
struct SmMsgState {
  int warningsEnabled = 1;
  // While set, reports are neither printed nor counted, and warnings are ignored altogether.
  int parseCheck = 0;
  int counts[5] = {0, 0, 0, 0, 0};  // warn 1/201, warn 101, compile, run, other
  int lastSeverity = 0;
  int lastCode = 0;
  char lastText[512] = {};
  // Stays until it is cleared, apart from the two codes that SmMsgReport allows to be replaced.
  int firstCode = 0;
  char firstText[101] = {};
  int compileErrors = 0;
  // The 20th compile error sets compileAbort.
  int compileLimit = 20;
  int compileAbort = 0;
  int runErrors = 0;
  // With a limit of 1 the first run error sets execAbort.
  int runLimit = 1;
  int execAbort = 0;
  // Valid during a report; it tells smMsgMore and SmTraceback which channel to use.
  int isWarning = 0;
  int compiling = 0;
  int codeWord = 0;
  // Pending extra information.
  int token = 0;
  // Borrowed from the caller for the length of one report, then cleared.
  const char* text = nullptr;
  int textIsName = 0;
  int intCount = 0;
  int ints[2] = {0, 0};
};

// Created on first use and kept until the program ends, so addresses of its fields that are handed
// out stay valid.
SmMsgState& smMsg() {
  static SmMsgState state;
  return state;
}

// The numbers in ints need no reset, as intCount decides whether they are read.
void smMsgClearPending() {
  SmMsgState& m = smMsg();
  m.token = 0;
  m.text = nullptr;
  m.textIsName = 0;
  m.intCount = 0;
}

bool smMsgIsWarningSeverity(int severity) { return severity == 1 || severity == 101 || severity == 201; }

// Appends to a text that must already be terminated, and cuts at room - 1 characters. A null text
// adds nothing.
void smMsgAppendUpper(char* out, size_t room, const char* text) {
  size_t n = std::strlen(out);
  for (; text && *text && n + 1 < room; ++text)
    out[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
  out[n] = '\0';
}

void smMsgAppend(char* out, size_t room, const char* text) {
  size_t n = std::strlen(out);
  for (; text && *text && n + 1 < room; ++text) out[n++] = *text;
  out[n] = '\0';
}

// A further line of the current message.
void smMsgMore(const char* line) {
  // Lines of a warning go to the information channel, indented by three blanks; those of an error
  // continue the open error message.
  if (smMsg().isWarning) {
    char buffer[640];
    std::snprintf(buffer, sizeof buffer, "   %s", line);
    SmOutInfo(buffer);
  } else {
    SmOutMessageLine(line);
  }
}

// Builds the text with the colon form; returns whether the extra
// information was placed inline.
bool smMsgBuild(int code, char* text, size_t room) {
  SmMsgState& m = smMsg();
  SmMsgText(code, text, 200);
  size_t n = std::strlen(text);
  // A message text ending in a colon asks for the extra information on the same line. Without the
  // colon the caller prints it on further lines.
  if (n == 0 || text[n - 1] != ':') return false;
  // The text is at most 6 + 144 = 150 characters, so the blank fits into the caller's 200 bytes. n
  // then lies two past the colon, which is why n - 2 removes it below.
  if (n + 1 < room) {
    text[n++] = ' ';
    text[n] = '\0';
  }
  if (m.token) {
    const SmToken* t = SmLexToken();
    if (t->kind == SM_TOK_CHAR) {
      char quoted[4] = {'"', t->ch, '"', '\0'};
      smMsgAppend(text, room, quoted);
    } else if (t->kind == SM_TOK_IDENT || t->kind == SM_TOK_STRING) {
      smMsgAppendUpper(text, room, t->text);
    } else {
      text[n - 2] = '\0';  // drop the colon and the blank
    }
  } else if (m.text) {
    if (m.textIsName)
      smMsgAppendUpper(text, room, m.text);
    else
      smMsgAppend(text, room, m.text);
  } else if (m.intCount == 2) {
    // For the numbers 3 and 7 the message ends in "[ 3 , 7 ]".
    char ints[40];
    std::snprintf(ints, sizeof ints, "[ %d , %d ]", m.ints[0], m.ints[1]);
    smMsgAppend(text, room, ints);
  } else if (m.intCount == 1) {
    char ints[20];
    std::snprintf(ints, sizeof ints, "%d", m.ints[0]);
    smMsgAppend(text, room, ints);
  } else {
    // Nothing is pending, so the colon goes too and the message does not end in the air.
    text[n - 2] = '\0';
  }
  return true;
}

}  // namespace

// Builds the text, remembers it, prints it with its details and then applies the effects of the
// severity. 1 to 99 belong to compiling and 101 to 199 to running; 1, 101 and 201 are warnings.
// The pending information must be set before the call, which the SmMsgCode functions do.
void SmMsgReport(int severity, int code) {
  SmMsgState& m = smMsg();
  const bool warning = smMsgIsWarningSeverity(severity);
  // A suppressed warning leaves no trace: the counts and the first and last message keep their
  // values.
  if (warning && (!m.warningsEnabled || m.parseCheck)) return;

  m.isWarning = warning ? 1 : 0;
  char text[200];
  const bool colon = smMsgBuild(code, text, sizeof text);

  // Done before the parse check is tested, so a silent check can still learn its first error. The
  // two codes named here give way to the next message.
  if (m.firstCode == 0 || m.firstCode == 7000120 || m.firstCode == 7000040) {
    m.firstCode = code;
    StrCopyN(m.firstText, text, static_cast<int>(sizeof m.firstText) - 1);
  }

  if (!m.parseCheck) {
    if (severity == 1 || severity == 201)
      ++m.counts[0];
    else if (severity >= 2 && severity <= 99)
      ++m.counts[2];
    else if (severity == 101)
      ++m.counts[1];
    else if (severity >= 102 && severity <= 199)
      ++m.counts[3];
    else
      ++m.counts[4];

    m.lastSeverity = severity;
    m.lastCode = code;
    StrCopyN(m.lastText, text, static_cast<int>(sizeof m.lastText) - 1);
    if (warning) {
      char line[210];
      std::snprintf(line, sizeof line, "===%s", text);
      SmOutInfo(line);
    } else {
      SmOutError(text);
    }

    // Compile messages, warnings included, show the place in the source if it is known.
    if (severity >= 1 && severity <= 99) {
      if (const char* file = SmInputFileName()) {
        char where[300];
        std::snprintf(where, sizeof where, "File: %s, Line: %d", file, SmInputLineNumber());
        smMsgMore(where);
      }
      const char* source = SmLexCurrentLine();
      if (source && *source) {
        // Holds the 9 characters before the source text, up to 100 of the text, the closing quote
        // and the terminator: 111 bytes.
        char line[112];
        std::snprintf(line, sizeof line, "Line is \"%.100s\"", source);
        smMsgMore(line);
      }
      // Severity 6 stops compiling at once; other errors stop it when the limit is reached, and
      // warnings do not count.
      if (severity == 6) {
        ++m.compileErrors;
        m.compileAbort = 1;
      } else if (!warning) {
        ++m.compileErrors;
        if (m.compileErrors >= m.compileLimit) m.compileAbort = 1;
      }
    }
    char line[640];
    // Details that smMsgBuild did not place inline follow as further lines. Other kinds of token
    // leave the line empty and print nothing.
    if (m.token && !colon) {
      const SmToken* t = SmLexToken();
      line[0] = '\0';
      if (t->kind == SM_TOK_CHAR)
        std::snprintf(line, sizeof line, "Character is \"%c\"", t->ch);
      else if (t->kind == SM_TOK_IDENT)
        std::snprintf(line, sizeof line, "Identifier is \"%s\"", t->text);
      else if (t->kind == SM_TOK_STRING)
        std::snprintf(line, sizeof line, "Token is \"%s\"", t->text);
      if (line[0]) smMsgMore(line);
    }
    if (m.intCount && !colon) {
      if (m.intCount == 2)
        std::snprintf(line, sizeof line, "Extra information: [ %d , %d ]", m.ints[0], m.ints[1]);
      else
        std::snprintf(line, sizeof line, "Extra information: [ %d ]", m.ints[0]);
      smMsgMore(line);
    }
    if (m.text && !colon) {
      std::snprintf(line, sizeof line, "Extra information:  %s", m.text);
      smMsgMore(line);
    }
    // Must come after the last further line of the error. A warning opened no error message, so it
    // needs no end.
    if (!warning) SmOutMessageEnd();
  }

  // Happens after the token and source line have been printed, and under a parse check too.
  if (severity == 2 || severity == 4) SmLexSkipStatement();

  // Run messages add a traceback, which for an error is a message of its own. 104 aborts
  // regardless of the limit, and a warning neither counts nor aborts.
  if (severity >= 101 && severity <= 199) {
    SmTraceback(0);
    if (severity == 104) {
      m.execAbort = 1;
    } else if (!warning) {
      ++m.runErrors;
      if (m.runErrors >= m.runLimit) m.execAbort = 1;
    }
  }
  // Reset so that a later direct call of SmTraceback writes to the error channel.
  m.isWarning = 0;
}

void SmMsgCode(int severity, int code) {
  smMsgClearPending();
  // Zero while the report runs and the code afterwards, so a caller can read from SmMsgCodeWord
  // what was reported last this way.
  smMsg().codeWord = 0;
  SmMsgReport(severity, code);
  smMsg().codeWord = code;
}

// Only a flag is stored. The token is read during the report, so the lexer must still stand on the
// one to be shown.
void SmMsgCodeToken(int severity, int code) {
  smMsgClearPending();
  smMsg().token = 1;
  SmMsgReport(severity, code);
  smMsgClearPending();
}

// The name appears in capitals when placed inline, and as given on a line of its own. A null or
// empty name counts as no extra information.
void SmMsgCodeName(int severity, int code, const char* name) {
  smMsgClearPending();
  smMsg().text = (name && *name) ? name : nullptr;
  smMsg().textIsName = 1;
  SmMsgReport(severity, code);
  smMsgClearPending();
}

void SmMsgCodeText(int severity, int code, const char* text) {
  smMsgClearPending();
  smMsg().text = (text && *text) ? text : nullptr;
  SmMsgReport(severity, code);
  smMsgClearPending();
}

// Joins both parts with a blank: "a.dat" with error 2 gives "a.dat File does not exist". The
// joined string outlives the report, which merely borrows it.
void SmMsgCodeIoError(int severity, int code, int error, const char* text) {
  char errorText[160];
  SmIoErrorText(error, errorText, static_cast<int>(sizeof errorText));
  std::string both = text ? text : "";
  if (errorText[0]) {
    if (!both.empty()) both += ' ';
    both += errorText;
  }
  SmMsgCodeText(severity, code, both.c_str());
}

void SmMsgCodeInt(int severity, int code, int n) {
  smMsgClearPending();
  smMsg().intCount = 1;
  smMsg().ints[0] = n;
  SmMsgReport(severity, code);
  smMsgClearPending();
}

void SmMsgCodeInts(int severity, int code, int first, int second) {
  smMsgClearPending();
  smMsg().intCount = 2;
  smMsg().ints[0] = first;
  smMsg().ints[1] = second;
  SmMsgReport(severity, code);
  smMsgClearPending();
}

int* SmMsgCodeWord() { return &smMsg().codeWord; }

void SmMsgLastClear() {
  smMsg().lastSeverity = 0;
  smMsg().lastCode = 0;
  smMsg().lastText[0] = '\0';
}
int SmMsgLastCode() { return smMsg().lastCode; }
int SmMsgLastSeverity() { return smMsg().lastSeverity; }
const char* SmMsgLastText() { return smMsg().lastText; }

int SmMsgFirstCode() { return smMsg().firstCode; }
const char* SmMsgFirstText() { return smMsg().firstText; }
// With the code back at 0, the next message that is not suppressed becomes the first one.
void SmMsgFirstClear() {
  smMsg().firstCode = 0;
  smMsg().firstText[0] = '\0';
}

// Kinds from 0 up ask for errors and negative ones for warnings: 0 is the sum of compile, run and
// other errors, -1 the sum of both warning counts. An unknown kind gives 0.
int SmGetErrCounts(int kind) {
  const int* c = smMsg().counts;
  switch (kind) {
    case 0:
      return c[2] + c[3] + c[4];
    case 1:
      return c[2];
    case 2:
      return c[3];
    case 3:
      return c[4];
    case -2:
      return c[0];
    case -1:
      return c[0] + c[1];
    case -3:
      return c[1];
    default:
      return 0;
  }
}

void SmMsgSetWarnings(int enabled) { smMsg().warningsEnabled = enabled ? 1 : 0; }

int SmMsgCompileErrors() { return smMsg().compileErrors; }
int SmMsgCompileAbort() { return smMsg().compileAbort; }
void SmMsgSetCompileAbort(int flag) { smMsg().compileAbort = flag; }
int SmMsgExecAbort() { return smMsg().execAbort; }
// Lets a caller poll the flag without a call for each test.
const int* SmMsgExecAbortFlag() { return &smMsg().execAbort; }
void SmMsgSetExecAbort(int flag) { smMsg().execAbort = flag; }
int SmMsgRunErrors() { return smMsg().runErrors; }
void SmMsgSetCompiling(int flag) { smMsg().compiling = flag; }
void SmMsgSetParseCheck(int flag) { smMsg().parseCheck = flag; }
int SmMsgParseCheck() { return smMsg().parseCheck; }

// Lists the calls from the innermost level out to level 0. An odd mode prints to standard output,
// an even one to the message channels. The header waits for the first level with a usable name, so
// without one nothing is written.
void SmTraceback(int mode) {
  bool header = false;
  for (int depth = SmExeCallDepth(); depth >= 0; --depth) {
    const char* name = SmExeCallName(depth);
    if (!name || !*name || std::strcmp(name, "*temp*") == 0) continue;
    if (!header) {
      header = true;
      if (mode & 1)
        std::fputs("KVS Call traceback...\n", stdout);
      else
        SmOutError("Call traceback...");
    }
    char upper[64] = {};
    smMsgAppendUpper(upper, sizeof upper, name);
    // The line number sits above the low 8 bits and the statement within the line in them: 3075 =
    // 12 * 256 + 3 prints as 12.3. Statement 1 is left out, so 3073 prints as 12.
    const int s = SmExeCallStatement(depth);
    char line[128];
    if ((s >> 8) > 0) {
      if ((s & 255) > 1)
        std::snprintf(line, sizeof line, "  Function %s, Line Number %d.%d", upper, s >> 8, s & 255);
      else
        std::snprintf(line, sizeof line, "  Function %s, Line Number %d", upper, s >> 8);
    } else {
      std::snprintf(line, sizeof line, "  Function %s", upper);
    }
    if (mode & 1)
      std::printf("%s\n", line);
    else
      smMsgMore(line);
  }
  if (header && !(mode & 1) && !smMsg().isWarning) SmOutMessageEnd();
}

void SmTracebackMsg() { SmTraceback(0); }

// Announces a pending abort and resets the state for the next run. While compiling, one error is
// enough for the compile message, even below the limit.
void SmAbortEnd() {
  SmMsgState& m = smMsg();
  if (m.execAbort) {
    SmOutError("Execution aborted");
    SmOutMessageEnd();
    m.execAbort = 0;
    m.runErrors = 0;
  }
  if (m.compileAbort || (m.compileErrors > 0 && m.compiling)) {
    SmOutError("Compilation aborted");
    SmOutMessageEnd();
  }
  // Cleared even without an announcement, so old errors do not count towards the next limit.
  m.compileAbort = 0;
  m.compileErrors = 0;
}
