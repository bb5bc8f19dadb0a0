// Directive lines: COMPILE, INPUT, PATH, LIBRARY, IDEBUG, DEBUG, TRACE,
// OPTIONS, SIZE and CLEAR. Every word of the line, quoted or not, is a
// string; directives act at once and emit no code.
#include "sm/parser/smdirective.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smout.h"
#include "sm/misc/smutil.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"

namespace {

// INPUT and COMPILE both test the current input level against this bound before they push a file,
// so the deepest push made from here starts at level 8.
constexpr int SM_DIR_INPUT_LEVELS = 9;

// A quoted string is a word whatever it holds, even nothing. Unquoted text is classed by its first
// character alone, so "(x" is punctuation although a letter follows.
struct SmDirWord {
  std::string text;
  bool word;  // a word (quoted or not), not punctuation
};

// These are the settings in force before a directive has run: warnings on, DEBUG off and each
// IDEBUG option off.
struct SmDirState {
  int options = 1;
  int debug = 0;
  SmIdebugSettings idebug = {0, 0, 0, 0, 0, 0, 0};
};

// The state is built on the first call and lasts until the program ends. Directives write through
// this reference and the accessors below read the same object, so a change is visible at once.
SmDirState& smDir() {
  static SmDirState state;
  return state;
}

// A null text is read as an empty line and gives no words. Inside quotes a doubled quote stands
// for one, so 'it''s' yields it's. Text that touches a closing quote starts a new word: 'a'b
// yields a and b.
std::vector<SmDirWord> smDirSplit(const char* text) {
  std::vector<SmDirWord> words;
  const char* p = text ? text : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    SmDirWord w;
    if (*p == '"' || *p == '\'') {
      const char quote = *p++;
      while (*p && !(*p == quote && p[1] != quote)) {
        if (*p == quote) ++p;
        w.text.push_back(*p++);
      }
      // An unterminated string stops at the end of the line, where there is no closing quote to
      // step over. Advancing there would read past the terminator.
      if (*p) ++p;
      w.word = true;
    } else {
      const unsigned char first = static_cast<unsigned char>(*p);
      // The test for the end of the line above has already excluded the terminator, which strchr
      // would otherwise find in its own set. The word then runs to the next blank, so a,b stays
      // one word.
      w.word = std::isalnum(first) || std::strchr("_./\\~$-:", *p) != nullptr;
      while (*p && *p != ' ' && *p != '\t') w.text.push_back(*p++);
    }
    words.push_back(w);
  }
  return words;
}

bool smDirIs(const SmDirWord& w, const char* keyword, int minimum) {
  return w.word && SmKeywordMatch(w.text.c_str(), keyword, minimum);
}

// Passing the keyword's own length as the minimum demands the full spelling, where smDirIs lets a
// caller accept a shorter one.
bool smDirWhole(const SmDirWord& w, const char* keyword) {
  return w.word && SmKeywordMatch(w.text.c_str(), keyword, static_cast<int>(std::strlen(keyword)));
}

void smDirMalformed(const char* directive) { SmMsgCodeText(4, 7000034, directive); }

// Word 0 is the directive itself, so names start at index 2. CLEAR GLOBAL without a name deletes
// nothing, because the loop does not run and the clear-everything form of SmClearGlobals is not
// reached.
void smDirClear(const std::vector<SmDirWord>& w) {
  if (w.size() == 1) {
    SmOutInfo("Options are:");
    SmOutInfo("   !! CLEAR GLOBAL variable_name");
    SmOutInfo("   !! CLEAR FUNCTION function_name");
    return;
  }
  if (smDirIs(w[1], "GLOBAL", 2)) {
    for (size_t i = 2; i < w.size(); ++i) SmClearGlobals(w[i].text.c_str(), 0);
  } else if (smDirIs(w[1], "FUNCTION", 2)) {
    for (size_t i = 2; i < w.size(); ++i) {
      // The function goes, from the table and from the library of evicted
      // functions, and its STATIC storage with it.
      const char* wanted = w[i].text.c_str();
      const SmFunction* held = SmFuncFind(wanted);
      // The name and the static-storage flag are taken before the clear, because held may no
      // longer be valid after it.
      std::string name = held ? held->name : "";
      bool statics = held && SmFuncHasStaticStorage(held);
      SmClearMemoryFunction(wanted);
      char stored[32];
      int storedStatics = 0;
      if (SmFuncDropTemporary(wanted, stored, sizeof stored, &storedStatics) > 0) {
        // The spelling from the function table wins; the stored one serves when the table had no
        // such function. Joining the two flags gives one message even when both places held static
        // storage.
        if (name.empty()) name = stored;
        statics = statics || storedStatics;
      }
      if (statics) SmOutInfo(("Freeing static storage for " + name).c_str());
    }
  } else if (smDirIs(w[1], "ALL", 3)) {
    SmOutInfo("Sorry, not implemented yet");
  } else {
    smDirMalformed("clear");
  }
}

void smDirSize(const std::vector<SmDirWord>& w) {
  if (w.size() == 1) {
    SmOutInfo("Options are:  !! SIZE CODE <newsize>");
    return;
  }
  if (!smDirIs(w[1], "CODE", 2) || w.size() > 3) {
    smDirMalformed("size");
    return;
  }
  if (w.size() == 3) {
    const char* text = w[2].text.c_str();
    // Text that is not an integer becomes 0, so it fails the range test below and gets the same
    // message as 0 or a negative size.
    const long value = SmIsIntegerText(text) ? std::strtol(text, nullptr, 10) : 0;
    if (value <= 0 || value > 0x7fffffffL) {
      SmMsgCodeText(4, 7000112, text);
      return;
    }
    SmCodeSetSizeSetting(static_cast<int>(value));
    // The buffer of a function being compiled stays until its end.
    if (!SmSymbInFunction()) SmCodeFree();
  }
  char line[64];
  // Both accepted forms arrive here, so SIZE CODE alone reports the setting and SIZE CODE 50000
  // confirms the new one.
  std::snprintf(line, sizeof line, "Maximum codesize is now %d", SmCodeSizeSetting());
  SmOutInfo(line);
}

// Words take effect from left to right, and a bad word stops the line without undoing earlier
// ones. OPTIONS NOWARN JUNK turns warnings off and then reports the error.
void smDirOptions(const std::vector<SmDirWord>& w) {
  SmDirState& s = smDir();
  if (w.size() == 1) {
    SmOutInfo("!! Current options are");
    SmOutInfo((s.options & 1) ? "  WARNINGS" : "  NOWARNINGS");
    return;
  }
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& t = w[i].text;
    if (smDirIs(w[i], "WARNINGS", 4)) {
      // Bit 1 is the WARNINGS flag. The NO form below skips two letters and matches the rest, so
      // NOWARN is compared as WARN.
      s.options |= 1;
    } else if (w[i].word && t.size() > 2 && (t[0] == 'n' || t[0] == 'N') && (t[1] == 'o' || t[1] == 'O') &&
               SmKeywordMatch(t.c_str() + 2, "WARNINGS", 4)) {
      s.options &= ~1;
    } else {
      smDirMalformed("options");
      return;
    }
    // The message module is told after each accepted word, so it already has the right setting if
    // a later word is refused.
    SmMsgSetWarnings(s.options & 1);
  }
}

// Operands go to SmTraceSet one by one. The first refusal ends the directive, and the mask line is
// then not printed.
void smDirTrace(const std::vector<SmDirWord>& w) {
  char status[128] = {};
  for (size_t i = 1; i < w.size(); ++i) {
    if (!SmTraceSet(w[i].text.c_str(), status, sizeof status)) {
      smDirMalformed("trace");
      return;
    }
  }
  // This call fills status for the report even when the line had no operands and the loop did not
  // run.
  SmTraceSet("", status, sizeof status);
  std::string line = "!! TRACE level mask is ";
  line += status;
  SmOutInfo(line.c_str());
}

// Without an operand the flag is only reported. ON and OFF must be spelled out, and after an
// accepted change the new state is printed.
void smDirDebug(const std::vector<SmDirWord>& w) {
  SmDirState& s = smDir();
  if (w.size() > 2) {
    smDirMalformed("debug");
    return;
  }
  if (w.size() == 2) {
    if (smDirWhole(w[1], "ON"))
      s.debug = 1;
    else if (smDirWhole(w[1], "OFF"))
      s.debug = 0;
    else {
      smDirMalformed("debug");
      return;
    }
  }
  SmOutInfo(s.debug ? "!! DEBUG is ON" : "!! DEBUG is OFF");
}

// ON and OFF are switches for the words that follow, starting with on. IDEBUG FDUMP OFF TRACE
// therefore sets fdump and clears trace. With no operand the help is listed and nothing changes.
void smDirIdebug(const std::vector<SmDirWord>& w) {
  SmIdebugSettings& d = smDir().idebug;
  if (w.size() == 1) {
    static const char* const smDirIdebugHelp[] = {
        " ",
        "!! Idebug options are",
        "     ON      --  Enable options",
        "     OFF     --  Disable options",
        "     MEMVERCALL   --  Verify memory on each KVS call",
        "     MEMVERLINE   --  Verify memory on each KVS line",
        "     MEMVEROPCODE --  Verify memory on each KVS opcode",
        "     MEMVERPICKET --  Verifies done as KV8_MEMORY_CHECK",
        "     MEMVERMALLOC --  Verifies done as KV8_MEMORY_DEBUG",
        "     FDUMP   --  Output compiled functions",
        "     TRACE   --  Trace opcodes on execution",
        "     FTABLE  --  Trace operations on function table",
        "     PICKETGEN -- Create pickets for overwrite checks",
        "     PICKETCHECK -- Check pickets on func/blt returns",
        " ",
    };
    for (const char* line : smDirIdebugHelp) SmOutInfo(line);
    return;
  }
  int on = 1;
  for (size_t i = 1; i < w.size(); ++i) {
    const SmDirWord& x = w[i];
    if (smDirWhole(x, "ON")) {
      on = 1;
    } else if (smDirWhole(x, "OFF")) {
      on = 0;
    } else if (smDirIs(x, "MEMORY", 4)) {
      // The minimums are as long as needed to tell the MEM words apart: MEMO and MEMF differ at
      // the fourth letter, the MEMVER family not before the seventh.
      d.memoryTrace = on;
    } else if (smDirIs(x, "MEMVERCALL", 7) || smDirIs(x, "MEMVERLINE", 7) || smDirIs(x, "MEMVEROPCODE", 7)) {
      const int mode = smDirIs(x, "MEMVERCALL", 7) ? 1 : (smDirIs(x, "MEMVERLINE", 7) ? 2 : 3);
      // The low two bits hold one mode, so a new mode replaces the old and the higher bits
      // survive. With 66 set, MEMVERCALL gives 64 + 1 = 65. OFF with any of the three names clears
      // the mode, whichever was set.
      d.memVerify = (d.memVerify & ~3) | (on ? mode : 0);
    } else if (smDirIs(x, "MEMVERPICKET", 7) || smDirIs(x, "MEMVERMALLOC", 7)) {
      const int bit = smDirIs(x, "MEMVERPICKET", 7) ? 64 : 32;
      // These bits are independent of the mode and of each other: 65 with MEMVERMALLOC becomes 97,
      // and OFF MEMVERPICKET then leaves 33.
      d.memVerify = on ? (d.memVerify | bit) : (d.memVerify & ~bit);
    } else if (smDirIs(x, "FDUMP", 3)) {
      d.fdump = on;
    } else if (smDirIs(x, "TRACE", 3)) {
      d.trace = on;
    } else if (smDirIs(x, "FTABLE", 3)) {
      d.ftable = on;
    } else if (smDirIs(x, "PICKETGEN", 7)) {
      d.picketGen = on;
    } else if (smDirIs(x, "PICKETCHECK", 7)) {
      d.picketCheck = on;
    } else if (smDirIs(x, "MEMFILE", 4)) {
      // Accepted for older scripts; it selects nothing here.
    } else {
      smDirMalformed("idebug");
      // Leaving the loop instead of returning lets the executor still hear of the options set
      // before the bad word.
      break;
    }
  }
  SmExeDebugOptionsChanged();
}

// The operands of LIBRARY and PATH joined with single blanks.
void smDirListCommand(const std::vector<SmDirWord>& w, const char* const* subcommands, const int* minimums, int count,
                      int limit, void (*command)(const char*, const char*)) {
  if (w.size() == 1) {
    command("", "");
    return;
  }
  if (!w[1].word) {
    SmMsgCode(4, 7000051);
    return;
  }
  size_t first = 1;
  // A first operand that is no subcommand is itself the start of the list. PATH /a /b becomes ADD
  // with "/a /b", while PATH REMOVE /a passes REMOVE with "/a".
  const char* sub = "ADD";
  for (int k = 0; k < count; ++k) {
    if (smDirIs(w[1], subcommands[k], minimums[k])) {
      // The full spelling from the table is handed on, not the abbreviation typed, and the
      // operands then start one word later.
      sub = subcommands[k];
      first = 2;
      break;
    }
  }
  std::string operands;
  for (size_t i = first; i < w.size(); ++i) {
    if (!operands.empty()) operands += " ";
    operands += w[i].text;
  }
  // The limit counts the joined text with its blanks but without the terminator. A longer list is
  // refused whole, not cut.
  if (static_cast<int>(operands.size()) > limit) {
    SmMsgCode(4, 7000137);
    return;
  }
  command(sub, operands.c_str());
}

// The level is tested before the operands. NOERROR must be written in full and reaches
// SmInputFilePush as 1.
void smDirInput(const std::vector<SmDirWord>& w) {
  if (SmInputCurrentLevel() >= SM_DIR_INPUT_LEVELS) {
    SmMsgCodeText(4, 7000045, "input");
    return;
  }
  if (w.size() < 2 || w.size() > 3 || !w[1].word || (w.size() == 3 && !smDirWhole(w[2], "NOERROR"))) {
    smDirMalformed("input");
    return;
  }
  SmInputFilePush(w[1].text.c_str(), w.size() == 3 ? 1 : 0);
}

// The form is COMPILE source [INTO] [OBJECT] [target]. COMPILE a INTO OBJECT b gives source a,
// object mode 1 and target b; with the source alone, the target has the same name. A compilation
// into a file cannot be started inside another.
void smDirCompile(const std::vector<SmDirWord>& w) {
  if (SmCompileIntoActive()) {
    SmMsgCode(4, 7000031);
    return;
  }
  if (SmInputCurrentLevel() >= SM_DIR_INPUT_LEVELS) {
    SmMsgCodeText(4, 7000045, "input");
    return;
  }
  if (w.size() < 2 || !w[1].word) {
    smDirMalformed("compile");
    return;
  }
  const std::string source = w[1].text;
  std::string target = source;
  int objectMode = 0;
  size_t i = 2;
  if (i < w.size() && smDirIs(w[i], "INTO", 2)) ++i;
  if (i < w.size() && smDirIs(w[i], "OBJECT", 3)) {
    objectMode = 1;
    ++i;
  }
  if (i < w.size() && w[i].word) target = w[i++].text;
  // A word or punctuation left over is an error, found before anything has been opened.
  if (i != w.size()) {
    smDirMalformed("compile");
    return;
  }
  // This is the level the source file will have once pushed. The compilation is tied to it before
  // the push, so both calls below must use the same number.
  const int level = SmInputCurrentLevel() + 1;
  const int status = SmCompileIntoBegin(target.c_str(), objectMode, level);
  if (status) {
    // A nonzero status doubles as the message code.
    SmMsgCodeText(203, status, target.c_str());
    return;
  }
  char path[256];
  if (SmFindScriptFile(source.c_str(), 1, 0, SM_FILE_KVS, sizeof path, path) != 0 || SmInputPushFile(path) != 0) {
    SmMsgCodeText(203, 7000027, source.c_str());
    // No file was pushed, so no end of file will come at this level to close the compilation; it
    // is closed here.
    SmCompileIntoLevelEnded(level);
  }
}

// This and the next function give the two setters the signature that smDirListCommand takes as a
// callback.
void smDirLibraryCommand(const char* sub, const char* operands) { SmSetLibrary(sub, operands); }
void smDirPathCommand(const char* sub, const char* operands) { SmSetPath(sub, operands); }

}  // namespace

int SmDirOptionsWord() { return smDir().options; }
int SmDirDebugFlag() { return smDir().debug; }
// The reference is to the live settings, so a caller that keeps it sees later IDEBUG directives
// too.
const SmIdebugSettings& SmDirIdebug() { return smDir().idebug; }

void SmDirIdebugClearMemVerify() {
  smDir().idebug.memVerify = 0;
  // The executor must be told, as after an IDEBUG line, since it is not otherwise notified of the
  // change.
  SmExeDebugOptionsChanged();
}

void SmClearGlobals(const char* name, int quiet) {
  if (name) {
    SmValue* global = SmSymbFindGlobal(name);
    std::string line = global ? "Cleared global " : "Did not find global ";
    // The message is built before the deletion because it uses the name held by the symbol. If
    // nothing was found it shows the name as asked for.
    line += global && global->name ? global->name : name;
    if (!quiet) SmOutInfo(line.c_str());
    if (global) SmSymbDeleteGlobal(name);
    return;
  }
  // The first name is fetched afresh on each pass, so nothing is kept from a deleted entry. A
  // refused deletion ends the loop, which would otherwise meet the same name for ever.
  while (const char* first = SmSymbFirstGlobalName()) {
    std::string line = "Freeing global variable ";
    line += first;
    if (!quiet) SmOutInfo(line.c_str());
    // The name is copied because first may point into the very entry being deleted.
    if (!SmSymbDeleteGlobal(std::string(first).c_str())) break;
  }
}

void SmClearMemoryFunction(const char* name) {
  SmFunction* f = SmFuncFind(name);
  if (!f) return;
  std::string line = "Cleared memory function ";
  // The stored name goes into the line before SmFuncClear can release the function. An unknown
  // name is passed over silently.
  line += f->name;
  SmOutInfo(line.c_str());
  SmFuncClear(name);
}

// SmDirective ends the line itself, while the marker branch has to do so here, after SmLineMarker
// has used the text.
int SmCompileSpecialLine() {
  if (SmLexDirectiveLine()) {
    SmDirective();
    return 1;
  }
  if (const char* marker = SmLexMarkerLine()) {
    SmLineMarker(marker);
    SmLexEndLine();
    return 1;
  }
  return 0;
}

void SmDirective() {
  const char* line = SmLexDirectiveLine();
  // The words are copies, so they stay usable after SmLexEndLine gives up the line they came from.
  const std::vector<SmDirWord> w = smDirSplit(line ? line : "");
  // The line is consumed first: reports that skip the rest of a statement
  // find nothing left to skip.
  SmLexEndLine();
  if (w.empty() || !w[0].word) {
    SmMsgCodeText(4, 7000121, w.empty() ? "" : w[0].text.c_str());
    return;
  }
  const SmDirWord& first = w[0];
  static const char* const smDirLibSubs[] = {"ADD",   "CREATE", "DELETE", "KEEPOPEN", "LIST",
                                             "MERGE", "NONE",   "REHASH", "REMOVE",   "SORT"};
  // Each minimum belongs to the subcommand at the same position above, and the count passed below
  // must match both tables. A new subcommand needs an entry in both and a higher count.
  static const int smDirLibMins[] = {2, 3, 3, 8, 1, 3, 2, 3, 3, 3};
  static const char* const smDirPathSubs[] = {"ADD", "NONE", "REMOVE"};
  static const int smDirPathMins[] = {3, 2, 3};
  // The chain stops at the first match. Three letters are enough here for every directive but
  // IDEBUG, which has to be written in full.
  if (smDirIs(first, "COMPILE", 3))
    smDirCompile(w);
  else if (smDirIs(first, "INPUT", 3))
    smDirInput(w);
  else if (smDirIs(first, "PATH", 3))
    smDirListCommand(w, smDirPathSubs, smDirPathMins, 3, 798, smDirPathCommand);
  else if (smDirIs(first, "LIBRARY", 3))
    smDirListCommand(w, smDirLibSubs, smDirLibMins, 10, 510, smDirLibraryCommand);
  else if (smDirWhole(first, "IDEBUG"))
    smDirIdebug(w);
  else if (smDirIs(first, "DEBUG", 3))
    smDirDebug(w);
  else if (smDirIs(first, "TRACE", 3))
    smDirTrace(w);
  else if (smDirIs(first, "OPTIONS", 3))
    smDirOptions(w);
  else if (smDirIs(first, "SIZE", 3))
    smDirSize(w);
  else if (smDirIs(first, "CLEAR", 3))
    smDirClear(w);
  else
    SmMsgCodeText(4, 7000121, first.text.c_str());
}
