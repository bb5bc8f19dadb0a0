/*
 * Writes built-in calls as script lines before performing them. SmRecCall is the centre: it
 * declares output variables not yet marked, writes the call line, and then runs the call through
 * the function it is given. One shared state holds the mode, the argument options and the nesting
 * level. The options are set before a call and used up by the next one. Undo and commit decide
 * whether the variables marked since the last commit count as declared.
 */
#include "sm/misc/smbltrec.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sm/execute/smexe.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltarg.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smout.h"
#include "sm/misc/smuneval.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/strings/str.h"
#include "utilities/sys/app.h"

namespace {

constexpr int SM_REC_NOTED = 40;

// The state of the one recording in the process. Noted lists the variables marked since the last
// commit; the pointers are borrowed, so a variable must outlive its entry. The two ids flags play
// the same part for the ids array: declared now, and declared as of the last commit.
struct SmRecState {
  int mode = 0;
  unsigned char options[SM_REC_ARGS] = {};
  int level = SM_REC_NO_LEVEL;
  SmValue* noted[SM_REC_NOTED] = {};
  int notedCount = 0;
  bool idsDeclared = false;
  bool idsCommitted = false;
};

SmRecState& smRec() {
  static SmRecState state;
  return state;
}

void smRecLine(const char* text) {
  if (text) SmOutInfo(text);
}

void smRecNote(SmValue* variable) {
  SmRecState& r = smRec();
  if (r.notedCount < SM_REC_NOTED) r.noted[r.notedCount++] = variable;
}

// Drops what holds for one call only: mode bit 2 and the option bytes. Mode bit 1 stays until it
// is set anew.
void smRecClearOptions() {
  SmRecState& r = smRec();
  r.mode &= ~2;
  std::memset(r.options, 0, sizeof r.options);
}

// The text of one argument in the call line.
void smRecArgument(SmValue* arg, int option, const char* called, SmDynStr* line) {
  SmValue* variable = SmSymbResolve(arg);
  // Bit 1 records the argument by its name, as an output needs, and not by its value.
  if (option & 1) {
    char work[64];
    SmRecWorkName(work, sizeof work, variable, option, called);
    SmDynStrAppend(line, work);
    return;
  }
  // An unevaluated argument is recorded by its source text, in quotes for a string and in brackets
  // for an array; other arguments are written by value.
  const char* text = SmUnevalText(variable);
  if (text) {
    const bool bounded = variable->bounds != nullptr;
    const bool quoted = (variable->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
    if (bounded) SmDynStrAppend(line, "[ ");
    if (quoted) SmDynStrAppend(line, "\"");
    SmDynStrAppend(line, text);
    if (quoted) SmDynStrAppend(line, "\"");
    if (bounded) SmDynStrAppend(line, " ]");
    return;
  }
  SmValueToText(variable, 0, line);
}

// The declaration of an output variable not yet declared in the record.
void smRecDeclare(SmValue* arg, int option, const char* called) {
  SmValue* variable = SmSymbResolve(arg);
  // The mark on the variable means it is already declared. It is set before the text is built, so
  // a variable passed twice in one call is declared once.
  if (!variable || (variable->flags & SM_FLAG_MARK)) return;
  variable->flags |= SM_FLAG_MARK;
  smRecNote(variable);
  char work[64];
  SmRecWorkName(work, sizeof work, variable, option, called);
  SmDynStr text;
  SmDynStrClear(&text);
  SmValueDeclText(variable, work, &text);
  // Control characters in a declaration only cause a printed notice and a traceback; the line is
  // still written below.
  if (text.data && AppIsOtherEdition() == 0 && SmTextHasControl(text.data)) {
    std::printf("Please report the following lines to the system administrator\n");
    std::printf("Bad ascii in declaration, workname is %s\n", work);
    SmTraceback(1);
  }
  if (text.data && !text.failed) smRecLine(text.data);
  SmDynStrRelease(&text);
}

}  // namespace

// Used as a check on generated declarations; a null text counts as having none.
bool SmTextHasControl(const char* text) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '\r') ++text;
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) < ' ' && *text != '\t') return true;
  return false;
}

void SmRecWorkName(char* buffer, int size, const SmValue* variable, int option, const char* called) {
  if (!buffer || size < 1) return;
  if (!variable || !variable->name) {
    StrCopyN(buffer, "?noarg?", size - 1);
    return;
  }
  const std::string name = variable->name;
  std::string work = name;
  // Bit 4 puts the part of the called name before the first point in front: "menu.show" with
  // variable "choice" gives "menu_choice". Without a point there is no prefix.
  if (option & 4) {
    std::string prefix = called ? called : "";
    const size_t dot = prefix.find('.');
    prefix = dot == std::string::npos ? std::string() : prefix.substr(0, dot);
    if (prefix.size() > 31) prefix.resize(31);
    if (!prefix.empty() && name.size() < 30) {
      // Name, underscore and prefix together stay within 31 characters, and the prefix is what
      // gets cut: a name of 25 characters leaves room for 5. The test above keeps room at 1 or
      // more, so the unsigned subtraction cannot wrap.
      const size_t room = 31 - 1 - name.size();
      if (prefix.size() > room) prefix.resize(room);
      work = prefix + "_" + name;
    }
  }
  StrCopyN(buffer, work.c_str(), size - 1);
}

void SmRecCall(const char* name, int argc, SmValue* args, SmValue* result, SmRecPerform perform) {
  SmRecState& r = smRec();
  const int depth = SmExeCallDepth();
  const int saved = r.level;
  // Recorded only if no mode bit suppresses it and the call is not nested inside another performed
  // call.
  if (!(r.mode & 3) && r.level >= depth) {
    // Declarations come before the call line, so that the record names each variable before using
    // it.
    for (int i = 0; i < argc && i < SM_REC_ARGS; ++i)
      if ((r.options[i] & 3) == 3) smRecDeclare(&args[i], r.options[i], name);
    SmDynStr line;
    SmDynStrClear(&line);
    SmDynStrAppend(&line, name);
    SmDynStrAppend(&line, "( ");
    for (int i = 0; i < argc; ++i) {
      if (i > 0) SmDynStrAppend(&line, ", ");
      smRecArgument(&args[i], i < SM_REC_ARGS ? r.options[i] : 0, name, &line);
    }
    SmDynStrAppend(&line, " )");
    if (line.data && !line.failed) smRecLine(line.data);
    SmDynStrRelease(&line);
  }
  // Cleared before the call runs, recorded or not; otherwise calls made inside it would take over
  // these options.
  smRecClearOptions();
  // While the call runs, level is its own depth: at depth 2 a nested call at depth 3 finds 2 < 3
  // and is not recorded.
  if (r.level >= depth) r.level = depth;
  perform(name, argc, args, result);
  // The recorded call has ended: calls at its level record again.
  r.level = saved;
}

int SmRecSetCallOpt(int mode) {
  SmRecState& r = smRec();
  const int previous = r.mode;
  // Mode 2 would replace a lasting bit 1 and then clear itself after one call, switching recording
  // back on; so it is ignored while bit 1 is set.
  if (!(mode == 2 && (r.mode & 1))) r.mode = mode;
  return previous;
}

int SmRecSetArgOpt(int position, int value) {
  if (position < 1 || position > SM_REC_ARGS) return -1;
  unsigned char& byte = smRec().options[position - 1];
  const int previous = byte;
  // Only the low byte is kept: 256 is stored as 0.
  byte = static_cast<unsigned char>(value);
  return previous;
}

int SmRecResetArgOpt(int position) { return SmRecSetArgOpt(position, 7); }

void SmRecWrite(const char* text) {
  if (!(smRec().mode & 3)) smRecLine(text);
  // The one-call options are used up even when the line was suppressed.
  smRecClearOptions();
}

// Unmarks the variables noted since the last commit, so their next use as outputs declares them
// again; the ids array likewise falls back to its committed state.
void SmRecUndo() {
  SmRecState& r = smRec();
  for (int i = 0; i < r.notedCount; ++i) r.noted[i]->flags &= static_cast<std::uint16_t>(~SM_FLAG_MARK);
  r.notedCount = 0;
  r.idsDeclared = r.idsCommitted;
}

// Forgets the list but leaves the marks on the variables, so a later undo cannot take these
// declarations back.
void SmRecCommit() {
  SmRecState& r = smRec();
  r.notedCount = 0;
  r.idsCommitted = r.idsDeclared;
}

// Touches only the state here; marks already on variables stay.
void SmRecReset() {
  SmRecState& r = smRec();
  r.idsDeclared = false;
  r.idsCommitted = false;
  r.notedCount = 0;
}

void SmRecDeclareIds() {
  SmRecState& r = smRec();
  if (r.idsDeclared) return;
  const int mode = r.mode;
  // Mode 1 keeps calls made while the declaration is interpreted out of the record. The line
  // itself goes through smRecLine, which does not look at the mode. The previous mode is put back
  // afterwards.
  r.mode = 1;
  smRecLine("STRING ids[VIRTUAL]");
  SmExecTextNoResult("STRING ids[VIRTUAL]");
  r.mode = mode;
  r.idsDeclared = true;
}

// Returns the previous mode, which lets a script restore it later.
void SmBltSysSfCallopt(int argc, SmValue* argv, SmValue* result) {
  std::int32_t mode;
  if (!SmBltCount(argc, 1) || !SmBltIntArg(argv, 0, &mode)) return;
  SmBltResultInt(result, SmRecSetCallOpt(mode));
}

void SmBltSysSfArgopt(int argc, SmValue* argv, SmValue* result) {
  std::int32_t position, value;
  if (!SmBltCount(argc, 2) || !SmBltIntArg(argv, 0, &position) || !SmBltIntArg(argv, 1, &value)) return;
  SmBltResultInt(result, SmRecSetArgOpt(position, value));
}

void SmBltSysSfWrite(int argc, SmValue* argv, SmValue* result) {
  (void)result;
  const char* text;
  if (!SmBltCount(argc, 1) || !(text = SmBltStringArg(argv, 0))) return;
  const std::string line = text;
  SmRecWrite(line.c_str());
}

void SmBltSysSfVwclear(int argc, SmValue*, SmValue*) {
  if (!SmBltCount(argc, 0)) return;
  SmSymbClearMarks();
}

void SmBltSysSfUndo(int argc, SmValue*, SmValue*) {
  if (SmBltCount(argc, 0)) SmRecUndo();
}

void SmBltSysSfCommit(int argc, SmValue*, SmValue*) {
  if (SmBltCount(argc, 0)) SmRecCommit();
}
