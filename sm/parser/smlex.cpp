// Lexer: string input levels, line classification and tokens.
#include "sm/parser/smlex.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstddef>
#include <cstring>

#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/misc/smsupport.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smdirective.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"

namespace {

// Level 0 is the base and is never popped, so at most nine pushes fit on top of it; both push
// functions refuse once top is 9.
constexpr int SM_LEX_LEVELS = 10;

// One nested input source. It owns its line buffer and its file, which smLexFreeLevel releases. A
// reset level falls back to mode 3, so an emptied base level reads from the terminal.
struct SmInputLevel {
  int mode = 3;  // 0 string, 2 file, 3 terminal
  char* line = nullptr;
  int capacity = 0;
  int handedOut = 0;
  int lineCount = 0;
  // Bit 1 makes the end of this level, or a lone "@" at a line end in it, end the input. Bit 2
  // records that a function was being compiled when the level was pushed; smLexEndLevel compares
  // it with the state at the end.
  int flags = 0;
  int length = 0;  // string level: characters of the whole text
  // It becomes length + 1 once the last line has been handed out. The end test is therefore next >
  // length, which still lets an empty text deliver one empty line.
  int next = 0;    // string level: offset of the next line
  std::FILE* file = nullptr;
  char fileName[256] = {};
};

// The one state all functions here share. SmGetNextLine fills a level's line buffer and sets pos;
// SmLexNext consumes from pos and clears it to ask for another line. Because pos points into the
// buffer of the top level, whatever pushes, pops or moves a buffer must reset or rebase pos and
// lineStart.
struct SmLexState {
  SmInputLevel levels[SM_LEX_LEVELS];
  int top = 0;
  char* pos = nullptr;  // read cursor in the current line; null: none
  const char* lineStart = nullptr;
  int statementCounter = 0;
  int needToken = 1;
  int endOfInput = 0;
  // Set from outside through SmInputStopRequest. SmGetNextLine looks at it only after a level has
  // ended, so the rest of the current level is still read.
  int stopRequest = 0;
  int inComment = 0;
  char* uiText = nullptr;         // text of the current user-interface command line
  char* directiveText = nullptr;  // text after the "!!" of a directive line
  char* markerText = nullptr;     // the current line when it is a marker line
  // A line read for the first token of a statement: a marker line is then
  // handed to the statement compiler, else it is handled as it is read.
  bool statementStart = false;
  SmToken token{SM_TOK_EOS, SM_KW_NONE, 0, 0, 0.0f, '\0', "", 0};
};

SmLexState& smLex() {
  static SmLexState state;
  return state;
}

struct SmKeywordEntry {
  const char* text;
  int code;
};

// Single-word keywords; "else if" and the "end ..." forms are handled apart.
const SmKeywordEntry smLexKeywords[] = {
    {"break", 1},    {"by", 2},           {"case", 3},         {"classwide", 5}, {"class", 4},     {"continue", 6},
    {"default", 7},  {"dump", 8},         {"false", 18},       {"for", 19},      {"function", 20}, {"global", 21},
    {"if", 22},      {"informative", 23}, {"integer", 24},     {"list", 25},     {"local", 26},    {"logical", 27},
    {"on", 28},      {"readonly", 29},    {"real", 30},        {"repeat", 31},   {"return", 32},   {"static", 33},
    {"string", 34},  {"switch", 35},      {"then", 36},        {"to", 37},       {"true", 38},     {"until", 39},
    {"virtual", 40}, {"while", 41},       {"widget_null", 42}, {"widget", 43},
};

const SmKeywordEntry smLexEndWords[] = {
    {"class", 11}, {"for", 12}, {"function", 13}, {"if", 14}, {"list", 15}, {"switch", 16}, {"while", 17},
};

// The cast matters because isalnum is undefined for negative char values. The terminating zero is
// not a name character, so scans built on this stop at the end of the line.
bool smLexNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The word at text matches `word` and is not followed by a name character.
bool smLexWordAt(const char* text, const char* word) {
  const size_t n = std::strlen(word);
  return std::strncmp(text, word, n) == 0 && !smLexNameChar(text[n]);
}

// Changes the line buffer in place and stops at the first character that cannot be in a name. This
// is what makes keywords and identifiers case-insensitive while string constants keep their case.
void smLexLowerWord(char* text) {
  for (; smLexNameChar(*text); ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void smLexFreeLevel(SmInputLevel& level) {
  if (level.line) MEM_FREE(MEM_APPL_SM, level.line);
  if (level.file) std::fclose(level.file);
  level = SmInputLevel();
}

// Reads one line of a file level into its buffer, growing the buffer by
// 402 bytes while the line does not fit; false at the end of the file.
bool smLexReadFileLine(SmInputLevel& level) {
  if (!level.file) return false;
  if (!level.line) {
    level.line = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, 256));
    if (!level.line) {
      SmMsgCode(204, 7000065);
      return false;
    }
    level.capacity = 256;
  }
  int used = 0;
  for (;;) {
    // Each further round starts at the old terminating zero, so the chunks join without a gap.
    if (!std::fgets(level.line + used, level.capacity - used, level.file)) {
      // End of file counts as the end only when nothing was read in this call; otherwise the text
      // collected so far is delivered as a last line.
      if (used == 0) return false;
      break;
    }
    used += static_cast<int>(std::strlen(level.line + used));
    if (used > 0 && level.line[used - 1] == '\n') break;
    if (used < level.capacity - 1) break;  // last line without a newline
    // The sum is rounded up to a multiple of 256, so the real steps are larger than 402: 256 + 402
    // gives 658 and becomes 768, and the next step gives 1280.
    const int capacity = (level.capacity + 402 + 255) / 256 * 256;
    void* grown = MEM_REALLOC(MEM_APPL_SM, level.line, static_cast<unsigned>(capacity));
    if (!grown) {
      SmMsgCode(204, 7000065);
      break;
    }
    level.line = static_cast<char*>(grown);
    level.capacity = capacity;
  }
  while (used > 0 && (level.line[used - 1] == '\n' || level.line[used - 1] == '\r')) level.line[--used] = '\0';
  return true;
}

// Reads one line of the terminal level through the host's line reader
// (standard input when the host has none), growing the buffer by 402 bytes
// while the reader finds it too small; false at the end of input.
bool smLexReadTerminalLine(SmInputLevel& level) {
  if (!level.line) {
    level.line = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, 1024));
    if (!level.line) {
      SmMsgCode(204, 7000065);
      return false;
    }
    level.capacity = 1024;
  }
  for (;;) {
    level.line[0] = '\0';
    const int status = SmInReadLine(level.capacity - 1, level.line);
    if (status == 0) return true;
    // Status -2 asks for a larger buffer and the read is tried again from an empty line; any other
    // nonzero status ends the input.
    if (status != -2) return false;
    const int capacity = (level.capacity + 402 + 255) / 256 * 256;
    void* grown = MEM_REALLOC(MEM_APPL_SM, level.line, static_cast<unsigned>(capacity));
    if (!grown) {
      SmMsgCode(204, 7000065);
      return false;
    }
    level.line = static_cast<char*>(grown);
    level.capacity = capacity;
  }
}

// Ends the current level: checks, buffer freed, level popped.
void smLexEndLevel() {
  SmLexState& s = smLex();
  // A comment cannot run on from one level into the next: it is closed here with a message, or the
  // text of the outer level would be swallowed.
  if (s.inComment) {
    s.inComment = 0;
    SmMsgCode(6, 7000085);
  }
  // A function definition begins and ends in the same input.
  const bool beganInFunction = (s.levels[s.top].flags & 2) != 0;
  if (beganInFunction && !SmCompileInFunction())
    SmMsgCode(6, 7000110);
  else if (!beganInFunction && SmCompileInFunction())
    SmMsgCode(6, 7000087);
  // Called while top still names the ending level, before the buffer is freed and the index drops.
  SmCompileIntoLevelEnded(s.top);
  smLexFreeLevel(s.levels[s.top]);
  // Level 0 stays in place, but smLexFreeLevel has just reset it to terminal mode.
  if (s.top > 0) --s.top;
  s.pos = nullptr;
  s.lineStart = nullptr;
}

// Copies the text into the shared token buffer, so the text of the previous token is overwritten.
// If the buffer is missing or has no room for the terminating zero, the token gets an empty text
// and length 0 instead of a cut one.
void smLexSetText(const char* begin, int length) {
  if (length < 0) length = 0;
  SmTokenAlloc(length < 100 ? 100 : length + 1);
  char* text = SmTokenText();
  if (!text || SmTokenCapacity() <= length) {
    smLex().token.text = "";
    smLex().token.length = 0;
    return;
  }
  std::memcpy(text, begin, static_cast<size_t>(length));
  text[length] = '\0';
  smLex().token.text = text;
  smLex().token.length = length;
}

// Besides ending the statement, the EOS kind tells the next SmLexNext call that it is at the start
// of a new one.
void smLexEndStatement() {
  SmLexState& s = smLex();
  s.token.kind = SM_TOK_EOS;
  s.token.text = "";
}

// Expects p at a digit, or at a dot followed by a digit, and leaves it just past the number. A
// sign is not part of the constant. A value out of range is reported and becomes 0, but the token
// keeps its kind and its source text.
void smLexNumber(char*& p) {
  SmToken& t = smLex().token;
  char* start = p;
  // A hex digit must follow the prefix; "0x" alone is read as the integer 0, and the x starts the
  // next token.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
    p += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
      value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
      // The flag has to stick, since a long enough constant wraps the 64-bit value back into
      // range.
      if (value > 0xffffffffULL) overflow = true;
    }
    t.kind = SM_TOK_INT;
    // Hex constants cover all 32 bits, so 0xffffffff gives -1, while 0x100000000 overflows and
    // gives 0.
    t.ivalue = overflow ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    smLexSetText(start, static_cast<int>(p - start));
    if (overflow) SmMsgCode(3, 7000021);
    return;
  }
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p == '.' || *p == 'e' || *p == 'E') {
    bool bad = false;
    if (*p == '.') {
      ++p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    if (*p == 'e' || *p == 'E') {
      ++p;
      if (*p == '+' || *p == '-') ++p;
      // An exponent without digits, as in "1e+", is still consumed whole as a real token, with
      // value 0 and a message.
      if (!std::isdigit(static_cast<unsigned char>(*p))) bad = true;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    smLexSetText(start, static_cast<int>(p - start));
    t.kind = SM_TOK_REAL;
    t.rvalue = 0.0f;
    if (!bad) {
      errno = 0;
      char* end = nullptr;
      // Converts the token's copy, not the line, so strtod cannot read beyond the characters
      // accepted above. If the copy failed, the text is empty, end equals t.text and the number
      // counts as bad.
      const double value = std::strtod(t.text, &end);
      // The limit is the largest float; casting a larger double to float would be undefined.
      if (end == t.text || !std::isfinite(value) || std::fabs(value) > 3.4028235e38)
        bad = true;
      else
        t.rvalue = static_cast<float>(value);
    }
    if (bad) SmMsgCode(3, 7000021);
    return;
  }
  std::int64_t value = 0;
  bool overflow = false;
  for (const char* q = start; q < p; ++q) {
    value = value * 10 + (*q - '0');
    if (value > 0x7fffffffLL) {
      overflow = true;
      // Restarting from 0 keeps the 64-bit product small however many digits follow; the flag
      // remembers the overflow. 2147483647 is accepted, 2147483648 gives 0 and a message.
      value = 0;
    }
  }
  t.kind = SM_TOK_INT;
  t.ivalue = overflow ? 0 : static_cast<std::int32_t>(value);
  smLexSetText(start, static_cast<int>(p - start));
  if (overflow) SmMsgCode(3, 7000021);
}

// Reads a string constant at p (advanced past it); false when it is longer than a constant may
// be (its text is then kept empty; the caller reports it once past it).
bool smLexString(char*& p) {
  SmToken& t = smLex().token;
  const char quote = *p++;
  // The text is copied into the line itself (it only shrinks), then into
  // the token buffer.
  char* out = p;
  // Since out never gets ahead of p, the copy cannot overwrite unread characters. For 'it''s' the
  // doubled quote becomes one and the length is 4. The other kind of quote needs no doubling.
  char* begin = p;
  bool closed = false;
  while (*p) {
    if (*p == quote) {
      if (p[1] == quote) {
        *out++ = quote;
        p += 2;
        continue;
      }
      ++p;
      closed = true;
      break;
    }
    *out++ = *p++;
  }
  const long long length = out - begin;
  t.kind = SM_TOK_STRING;
  if (length > SM_COMPILE_MOST_LITERAL) {
    // Its copies in the token, the constants and the code would take many times its size.
    smLexSetText(begin, 0);
    return false;
  }
  smLexSetText(begin, static_cast<int>(length));
  // A constant without a closing quote ends with the line; it is reported but remains a usable
  // string token.
  if (!closed) SmMsgCode(5, 7000074);
  return true;
}

}  // namespace

const SmToken* SmLexToken() { return &smLex().token; }
int* SmLexNeedToken() { return &smLex().needToken; }
int* SmLexEndOfInput() { return &smLex().endOfInput; }
int* SmInputStopRequest() { return &smLex().stopRequest; }

// Returns the position after the keyword, or text itself with SM_KW_NONE. The first word must
// already be in lower case; the second word of a two-word form is lowered here.
char* SmLexKeyword(char* text, int* code) {
  *code = SM_KW_NONE;
  // The "elseif" prefix test lets the one-word spelling in. A name such as "elseiffy" also passes
  // it, but matches neither "if" nor "else" as a whole word and is returned as no keyword.
  if (smLexWordAt(text, "else") || std::strncmp(text, "elseif", 6) == 0) {
    char* q = text + 4;
    while (*q == ' ' || *q == '\t') ++q;
    smLexLowerWord(q);
    if (smLexWordAt(q, "if")) {
      *code = 9;
      return q + 2;
    }
    // For "else x = 1" only the four characters of "else" are consumed, and x becomes the next
    // token.
    if (smLexWordAt(text, "else")) {
      *code = 10;
      return text + 4;
    }
    return text;
  }
  // "endif" and "end if" both give 14. A bare "end" or a name like "endpoint" matches no end word
  // and comes back as no keyword.
  if (std::strncmp(text, "end", 3) == 0) {
    char* q = text + 3;
    while (*q == ' ' || *q == '\t') ++q;
    smLexLowerWord(q);
    for (const SmKeywordEntry& e : smLexEndWords) {
      if (e.text[0] == *q && smLexWordAt(q, e.text)) {
        *code = e.code;
        return q + std::strlen(e.text);
      }
    }
    return text;
  }
  for (const SmKeywordEntry& e : smLexKeywords) {
    if (e.text[0] == *text && smLexWordAt(text, e.text)) {
      *code = e.code;
      return text + std::strlen(e.text);
    }
  }
  return text;
}

// A negative length means text is zero-terminated. The text is copied, so the caller keeps its
// own. Returns 0, or -1 with the level stack unchanged.
int SmInputPushString(int length, const char* text) {
  SmLexState& s = smLex();
  if (s.top >= SM_LEX_LEVELS - 1) {
    SmMsgCodeText(6, 7000045, "input");
    return -1;
  }
  if (!text) text = "";
  if (length < 0) length = static_cast<int>(std::strlen(text));
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  // Rounds up with room for the terminating zero: length 255 fits in 256 bytes, 256 takes 512.
  const int capacity = (length + 1 + 255) / 256 * 256;
  char* line = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(capacity)));
  if (!line) {
    SmMsgCode(204, 7000065);
    return -1;
  }
  std::memcpy(line, text, static_cast<size_t>(length));
  line[length] = '\0';
  SmInputLevel& level = s.levels[++s.top];
  level = SmInputLevel();
  level.mode = 0;
  level.line = line;
  level.capacity = capacity;
  level.length = length;
  if (SmCompileInFunction()) level.flags |= 2;
  // Clearing the cursor makes the next token come from the new level; the unread rest of the outer
  // level's current line is not kept.
  s.pos = nullptr;
  s.lineStart = nullptr;
  return 0;
}

// Pops the top level only if it is a string whose last line has been handed out; in all other
// cases it does nothing, so it can be called when SmGetNextLine has already popped the level.
void SmInputPopString() {
  SmLexState& s = smLex();
  const SmInputLevel& level = s.levels[s.top];
  if (s.top > 0 && level.mode == 0 && level.handedOut && level.next > level.length) smLexEndLevel();
}

// Makes sure the level's line buffer holds at least capacity bytes, rounded up to 256, and keeps
// its content. The buffer may move, so pointers into it obtained earlier must not be used after
// the call. On failure the old buffer is freed too and the result is null.
char* SmInputBuffer(int capacity, int level) {
  SmLexState& s = smLex();
  if (level < 0 || level >= SM_LEX_LEVELS) return nullptr;
  SmInputLevel& l = s.levels[level];
  const long long rounded = (static_cast<long long>(capacity < 1 ? 1 : capacity) + 255) / 256 * 256;
  if (l.line && l.capacity >= rounded) return l.line;
  const bool current = level == s.top && s.pos && l.line;
  // Offsets are taken before the reallocation, because the old addresses mean nothing afterwards.
  const std::ptrdiff_t at = current ? s.pos - l.line : 0;
  const std::ptrdiff_t start = current && s.lineStart ? s.lineStart - l.line : -1;
  void* grown = rounded < 0x7fffffff ? (l.line ? MEM_REALLOC(MEM_APPL_SM, l.line, static_cast<unsigned>(rounded))
                                               : MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(rounded)))
                                     : nullptr;
  if (!grown) {
    if (l.line) MEM_FREE(MEM_APPL_SM, l.line);
    l.line = nullptr;
    l.capacity = 0;
    if (level == s.top) {
      s.pos = nullptr;
      s.lineStart = nullptr;
    }
    SmMsgCode(204, 7000065);
    return nullptr;
  }
  if (!l.line) static_cast<char*>(grown)[0] = '\0';
  if (current) {
    // The read cursor moves with the buffer.
    s.pos = static_cast<char*>(grown) + at;
    if (start >= 0) s.lineStart = static_cast<char*>(grown) + start;
  }
  l.line = static_cast<char*>(grown);
  l.capacity = static_cast<int>(rounded);
  return l.line;
}

void SmInputSetFlags(int flags) { smLex().levels[smLex().top].flags |= flags; }

int SmInputCurrentLevel() { return smLex().top; }

// Clears bit 2 and reports whether it was set, so a second call returns 0. After that the level is
// expected to end with no function open.
int SmInputTakeFunctionEnd() {
  SmInputLevel& level = smLex().levels[smLex().top];
  if (!(level.flags & 2)) return 0;
  level.flags &= ~2;
  return 1;
}

// Drops levels without the comment and function checks of smLexEndLevel, so no messages about
// unfinished input appear. The comment state is cleared because the comment belonged to the
// dropped text.
void SmInputPopTo(int level) {
  SmLexState& s = smLex();
  if (s.top <= level) return;
  while (s.top > level && s.top > 0) {
    SmCompileIntoLevelEnded(s.top);
    smLexFreeLevel(s.levels[s.top]);
    --s.top;
  }
  s.pos = nullptr;
  s.lineStart = nullptr;
  s.inComment = 0;
}

int SmInputPushFile(const char* path) {
  SmLexState& s = smLex();
  if (s.top >= SM_LEX_LEVELS - 1) {
    SmMsgCodeText(6, 7000045, "input");
    return -1;
  }
  std::FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) {
    SmMsgCodeText(203, 7000027, path ? path : "");
    return -1;
  }
  SmInputLevel& level = s.levels[++s.top];
  level = SmInputLevel();
  level.mode = 2;
  level.file = file;
  if (SmCompileInFunction()) level.flags |= 2;
  std::snprintf(level.fileName, sizeof level.fileName, "%s", path);
  s.pos = nullptr;
  s.lineStart = nullptr;
  return 0;
}

const char* SmInputFileName() {
  const SmInputLevel& level = smLex().levels[smLex().top];
  return level.mode == 2 || level.fileName[0] ? level.fileName : nullptr;
}

void SmLineMarker(const char* line) {
  if (!line || *line != '#') return;
  const char* p = line + 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return;
  char* end = nullptr;
  const long n = std::strtol(p, &end, 10);
  p = end;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '"' || n < 1 || n > SM_LINE_MOST) return;
  const char* close = std::strchr(p + 1, '"');
  if (!close) return;
  SmInputLevel& level = smLex().levels[smLex().top];
  const int length = static_cast<int>(close - p - 1);
  std::snprintf(level.fileName, sizeof level.fileName, "%.*s", length, p + 1);
  // SmGetNextLine counts a line before handing it out, so the marker # 12 "a.h" stores 11 and the
  // following line is number 12.
  level.lineCount = static_cast<int>(n - 1);
}

// Makes the next line current and returns 0, or -1 when input stops. It loops over ended levels,
// "$" lines and markers inside a statement, so one call may pop several levels.
int SmGetNextLine() {
  SmLexState& s = smLex();
  for (;;) {
    SmInputLevel& level = s.levels[s.top];
    if (level.mode == 3) {
      if (!smLexReadTerminalLine(level)) {
        s.pos = nullptr;
        return -1;
      }
    } else if (level.mode != 0 && level.mode != 2) {
      SmErrorOut("Unsupported input mode in getnextline", nullptr);
      level.mode = 3;
      continue;
    }
    // An aborted compilation stops a file at once; a stop request (an
    // aborted statement) stops the input when the level it came from ends.
    if (level.mode == 2 && SmMsgCompileAbort()) {
      s.pos = nullptr;
      return -1;
    }
    // For a file level this test is also the read: when it is false, the next line is already in
    // the buffer.
    const bool ended = level.mode == 0   ? (level.handedOut && level.next > level.length)
                       : level.mode == 2 ? !smLexReadFileLine(level)
                                         : false;
    if (ended) {
      // Both values must be taken before smLexEndLevel, which resets the level and may finish the
      // library compilation.
      const int stop = level.flags & 1;
      const bool compiling = SmCompileIntoActive() != 0;
      smLexEndLevel();
      if (stop) {
        s.stopRequest = 0;
        return -1;
      }
      // The file compiled into a library has ended: reading goes on at the
      // level the compilation was started from, whatever stopped before.
      if (compiling && !SmCompileIntoActive()) {
        s.stopRequest = 0;
        continue;
      }
      if (s.stopRequest && !SmCompileIntoActive()) return -1;
      continue;
    }
    char* p = level.line;
    if (level.mode == 0) {
      // The next line of the text; a newline ends it.
      p = level.line + level.next;
      char* end = std::strchr(p, '\n');
      if (end) {
        *end = '\0';
        if (end > p && end[-1] == '\r') end[-1] = '\0';
        // A text ending in a newline yields one more, empty line: for "a\n" the length is 2 and
        // next becomes 2, which is not yet past the end.
        level.next = static_cast<int>(end - level.line) + 1;
      } else {
        level.next = level.length + 1;
      }
    }
    level.handedOut = 1;
    if (level.lineCount < INT32_MAX) ++level.lineCount;
    char* const lineBegin = p;
    while (*p == ' ' || *p == '\t') ++p;
    if (!s.inComment && *p == '$') continue;  // comment line
    s.uiText = nullptr;
    s.directiveText = nullptr;
    s.markerText = nullptr;
    if (!s.inComment && *p == '#') {
      if (!s.statementStart) {
        SmLineMarker(p);
        continue;
      }
      s.markerText = p;
    }
    // The cursor moves past the "!" as well, onto a character that is not "!", so the directive
    // test below cannot match the same line.
    if (!s.inComment && p[0] == '!' && p[1] != '!') s.uiText = ++p;
    if (!s.inComment && p[0] == '!' && p[1] == '!') s.directiveText = p + 2;
    s.pos = p;
    s.lineStart = lineBegin;
    s.statementCounter = 0;
    // With DEBUG on, a function's source lines go into its code for the
    // statement trace.
    if (!s.directiveText && !s.markerText && SmDirDebugFlag() && SmSymbInFunction()) {
      const size_t n = std::strlen(lineBegin);
      SmCodeEmitText16(SM_OPR_DEBUG_LINE, static_cast<int>(n < 199 ? n : 199), lineBegin);
    }
    return 0;
  }
}

// Control comes back here with one token per call. The cursor is saved before each return, and the
// loop repeats only where nothing was produced: comments and continued lines.
void SmLexNext() {
  SmLexState& s = smLex();
  SmToken& t = s.token;
  int* interrupts = SmInterruptCounter();
  if (SmInterruptCompileThreshold() > 0 && *interrupts > SmInterruptCompileThreshold()) {
    SmMsgSetCompileAbort(1);
    *interrupts = 0;
  }
  // Must be read before the token is overwritten. It is passed on only around the SmGetNextLine
  // call, which uses it to decide whether a marker line is handed over or handled at once.
  const bool statementStart = t.kind == SM_TOK_EOS;
  t.keyword = SM_KW_NONE;
  t.text = "";
  t.length = 0;
  for (;;) {
    s.statementStart = statementStart;
    const bool ended = !s.pos && SmGetNextLine() < 0;
    s.statementStart = false;
    if (ended) {
      smLexEndStatement();
      s.endOfInput = 1;
      return;
    }
    char* p = s.pos;
    if (s.inComment) {
      char* close = std::strstr(p, "*/");
      if (!close) {
        s.pos = nullptr;
        continue;
      }
      s.inComment = 0;
      p = close + 2;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // The end of a line ends the statement, so a blank line gives an EOS token of its own.
    if (*p == '\0') {
      s.pos = nullptr;
      s.statementCounter = 0;
      smLexEndStatement();
      return;
    }
    // These lines are not split into tokens: the first nonblank character comes back as a plain
    // character, and the caller takes the text through SmLexUiLine, SmLexDirectiveLine or
    // SmLexMarkerLine.
    if (s.uiText || s.directiveText || s.markerText) {
      t.kind = SM_TOK_CHAR;
      t.ch = *p;
      smLexSetText(p, 1);
      s.pos = p + 1;
      return;
    }
    if (*p == ';') {
      s.pos = p + 1;
      smLexEndStatement();
      return;
    }
    if (p[0] == '/' && p[1] == '*') {
      // Only the state is set; the next round looks for the end. Tokens before and after a comment
      // on the same line thus stay in one statement.
      s.inComment = 1;
      s.pos = p + 2;
      continue;
    }
    if (*p == '@') {
      const char* q = p + 1;
      while (*q == ' ' || *q == '\t') ++q;
      // An "@" with only blanks after it continues the statement on the next line, as no EOS is
      // returned. Followed by anything else it is an ordinary character token.
      if (*q == '\0') {
        s.pos = nullptr;
        if (s.levels[s.top].flags & 1) {
          smLexEndStatement();
          s.endOfInput = 1;
          return;
        }
        continue;
      }
    }
    // The index is the operator code in t.op, "==" being 0 and "-=" 9, so the order must not
    // change. Pairs are tried before single characters, or "<=" would split in two.
    static const char* const compound[] = {"==", "!=", "<=", ">=", "//", "||", "&&", "**", "+=", "-="};
    for (int i = 0; i < 10; ++i) {
      if (p[0] == compound[i][0] && p[1] == compound[i][1]) {
        t.kind = SM_TOK_OPERATOR;
        t.op = i;
        smLexSetText(p, 2);
        s.pos = p + 2;
        return;
      }
    }
    if (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_') {
      smLexLowerWord(p);
      int code = SM_KW_NONE;
      char* after = SmLexKeyword(p, &code);
      if (code != SM_KW_NONE) {
        t.kind = SM_TOK_KEYWORD;
        t.keyword = code;
        smLexSetText(p, static_cast<int>(after - p));
        s.pos = after;
        return;
      }
      char* q = p;
      while (smLexNameChar(*q)) ++q;
      t.kind = SM_TOK_IDENT;
      smLexSetText(p, static_cast<int>(q - p));
      s.pos = q;
      return;
    }
    if (*p == '"' || *p == '\'') {
      const bool kept = smLexString(p);
      s.pos = p;
      if (!kept) {
        SmMsgCodeInt(4, 7000145, SM_COMPILE_MOST_LITERAL);
        SmMsgSetCompileAbort(1);
      }
      return;
    }
    if (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))) {
      smLexNumber(p);
      s.pos = p;
      return;
    }
    t.kind = SM_TOK_CHAR;
    t.ch = *p;
    smLexSetText(p, 1);
    s.pos = p + 1;
    return;
  }
}

const char* SmLexUiLine() { return smLex().uiText; }

const char* SmLexDirectiveLine() { return smLex().directiveText; }

const char* SmLexMarkerLine() { return smLex().markerText; }

// Drops the rest of the line, so the next SmLexNext reads a fresh line as the start of a
// statement.
void SmLexEndLine() {
  SmLexState& s = smLex();
  s.pos = nullptr;
  s.uiText = nullptr;
  s.directiveText = nullptr;
  s.markerText = nullptr;
  s.statementCounter = 0;
  smLexEndStatement();
}

// Reads nothing if the statement has already ended. It also stops at the end of input, where
// SmLexNext returns EOS.
void SmLexSkipStatement() {
  while (smLex().token.kind != SM_TOK_EOS) SmLexNext();
}

// Points into the line buffer, so it shows words already lowered and strings already shortened by
// the lexer; null after a level was pushed or popped until the next line is read.
const char* SmLexCurrentLine() { return smLex().lineStart; }

int SmInputLineNumber() { return smLex().levels[smLex().top].lineCount; }

// The counter restarts at 0 with each line, so the first statement on a line is number 1.
int SmInputNextStatement() { return ++smLex().statementCounter; }
