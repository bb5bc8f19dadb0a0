// Interpreter utility routines.
#include "sm/misc/smutil.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smexpand.h"
#include "sm/misc/smdynstr.h"
#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"

namespace {

constexpr int SM_UTIL_TEMP_NAME_FAILED = 8103004;

// Shared by all temporary names of the process. The environment is read once, when known is 0; the
// counter moves on with each attempt, so successive attempts differ until SmTempFileReset sets it
// anew.
struct SmUtilTempState {
  int counter = 2222;
  int known = 0;
  std::string directory;
};

SmUtilTempState& smUtilTemp() {
  static SmUtilTempState state;
  return state;
}

bool smUtilBlank(char c) { return c == ' ' || c == '\t'; }

// Position (1-based) of the first non-blank character from i on, or the
// text length when only blanks remain.
int smUtilOffending(const char* text, int i) {
  const int n = static_cast<int>(std::strlen(text));
  for (int k = i; k < n; ++k)
    if (!smUtilBlank(text[k])) return k + 1;
  return n;
}

}  // namespace

// Converts exactly n bytes and does not stop at a terminator, so n must not exceed the buffer.
// Only A to Z change, whatever the locale.
void SmStrToLower(char* buffer, int n) {
  for (int i = 0; buffer && i < n; ++i)
    if (buffer[i] >= 'A' && buffer[i] <= 'Z') buffer[i] = static_cast<char>(buffer[i] - 'A' + 'a');
}

namespace {

// One element of a pattern: a character that must equal the text's, the
// single-character wildcard, or a star (runs of stars count as one).
struct SmPatternToken {
  enum Kind : unsigned char { Literal, Single, Star } kind;
  char ch;
};

// Pattern states as bits: bit j set means the first j tokens matched the
// text read so far. Bits beyond the last state stay clear.
struct SmPatternBits {
  std::vector<std::uint64_t> words;
  explicit SmPatternBits(size_t count) : words(count, 0) {}
  // The upper part of j picks the word and the low six bits the place in it: state 70 is bit 6 of
  // word 1.
  bool test(size_t j) const { return (words[j >> 6] >> (j & 63)) & 1u; }
  void set(size_t j) { words[j >> 6] |= std::uint64_t{1} << (j & 63); }
  bool empty() const {
    for (std::uint64_t w : words)
      if (w) return false;
    return true;
  }
};

// out = (a & b) << 1, over whole words.
void smPatternShiftAnd(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out, size_t count) {
  std::uint64_t carry = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::uint64_t w = a[i] & b[i];
    out[i] = (w << 1) | carry;
    // The top bit moves into the next word, which is how state 63 advances to state 64.
    carry = w >> 63;
  }
}

// Bit masks of the tokens per text character take this many words at most;
// a larger pattern is matched state by state, without them.
constexpr size_t SM_PATTERN_MASK_WORDS = size_t{1} << 20;

// The states reachable through the stars from the states set: a star may
// match nothing.
void smPatternStarClosure(const std::vector<SmPatternToken>& tokens, SmPatternBits& bits) {
  // Going upwards lets a state set in one turn be seen in the next, so neighbouring stars would be
  // followed too.
  for (size_t j = 0; j < tokens.size(); ++j)
    if (tokens[j].kind == SmPatternToken::Star && bits.test(j)) bits.set(j + 1);
}

}  // namespace

// Follows all partial matches side by side instead of backtracking, so the work grows with text
// length times pattern length. With "a*b" and the text "axb" the states go from {0} to {1,2} after
// "a", stay {1,2} after "x", and become {1,2,3} after "b"; state 3, the number of tokens, is set,
// so the text matches. Letters must agree in case.
int SmStrPatternMatch(const char* text, const char* pattern, int mode) {
  if (!text || !pattern) return 0;
  // In mode 2 too, a lone star takes any text, dots included, like a star that ends a longer
  // pattern.
  if (std::strcmp(pattern, "*") == 0) return 1;
  const char single = mode == 2 ? '%' : '?';
  // A star that ends the pattern matches whatever text is left; the
  // twentieth star anywhere else fails the match, as nineteen stars are the
  // most that may be pending.
  const size_t length = std::strlen(pattern);
  const bool trailingStar = length > 0 && pattern[length - 1] == '*';
  const size_t body = trailingStar ? length - 1 : length;
  std::vector<SmPatternToken> tokens;
  tokens.reserve(body);
  int stars = 0;
  for (size_t i = 0; i < length; ++i) {
    if (pattern[i] != '*') continue;
    // Stars are counted as written, before runs are folded into one token, so a run of twenty in
    // front of other characters fails as well.
    if (++stars == 20 && i + 1 < length) return 0;
  }
  for (size_t i = 0; i < body; ++i) {
    const char c = pattern[i];
    if (c == '*') {
      if (tokens.empty() || tokens.back().kind != SmPatternToken::Star) tokens.push_back({SmPatternToken::Star, c});
    } else {
      tokens.push_back({c == single ? SmPatternToken::Single : SmPatternToken::Literal, c});
    }
  }
  // A star before the trailing one adds nothing to it.
  if (trailingStar && !tokens.empty() && tokens.back().kind == SmPatternToken::Star) tokens.pop_back();
  const size_t m = tokens.size();
  // There are m + 1 states, from none matched to all matched: 64 tokens need bit 64 and therefore
  // two words.
  const size_t words = m / 64 + 1;
  // A star inside the pattern matches a run without "." in mode 2.
  const auto starTakes = [mode](char c) { return mode != 2 || c != '.'; };

  SmPatternBits current(words), next(words);
  current.set(0);
  smPatternStarClosure(tokens, current);

  // Masks: for each character of the pattern, the tokens that take it
  // (the character itself and the single wildcard); for other characters
  // the wildcard alone. Stars take a character when starTakes allows.
  int slotOf[256];
  std::fill(std::begin(slotOf), std::end(slotOf), 0);
  // Row 0 serves the characters that are no literal of the pattern; literals get rows from 1 on.
  int slots = 1;
  for (const SmPatternToken& t : tokens)
    if (t.kind == SmPatternToken::Literal && !slotOf[static_cast<unsigned char>(t.ch)])
      slotOf[static_cast<unsigned char>(t.ch)] = slots++;
  // The two extra rows are starAll and starDot. The choice affects only speed and memory: both
  // ways of stepping give the same states.
  const bool masked = static_cast<size_t>(slots + 2) * words <= SM_PATTERN_MASK_WORDS;
  std::vector<std::uint64_t> takes, starAll, starDot;
  if (masked) {
    takes.assign(static_cast<size_t>(slots) * words, 0);
    starAll.assign(words, 0);
    starDot.assign(words, 0);
    for (size_t j = 0; j < m; ++j) {
      const std::uint64_t bit = std::uint64_t{1} << (j & 63);
      const SmPatternToken& t = tokens[j];
      if (t.kind == SmPatternToken::Star) {
        starAll[j >> 6] |= bit;
        // In mode 2 this row stays empty, so a dot in the text ends the runs of inner stars.
        if (starTakes('.')) starDot[j >> 6] |= bit;
      } else if (t.kind == SmPatternToken::Single) {
        // The wildcard goes into row 0 too, or it would miss characters the pattern does not name.
        for (int s = 0; s < slots; ++s) takes[static_cast<size_t>(s) * words + (j >> 6)] |= bit;
      } else {
        takes[static_cast<size_t>(slotOf[static_cast<unsigned char>(t.ch)]) * words + (j >> 6)] |= bit;
      }
    }
  }

  std::vector<std::uint64_t> scratch(masked ? words : 0);
  for (const char* t = text; *t; ++t) {
    // The part before the final star has matched, so the rest of the text needs no reading. A
    // match completed by the last character is caught by the return after the loop.
    if (trailingStar && current.test(m)) return 1;
    const char c = *t;
    if (masked) {
      const std::uint64_t* take = &takes[static_cast<size_t>(slotOf[static_cast<unsigned char>(c)]) * words];
      const std::vector<std::uint64_t>& stay = c == '.' ? starDot : starAll;
      // A state whose next token takes the character moves up by one.
      smPatternShiftAnd(current.words.data(), take, next.words.data(), words);
      // A state that stands before a star stays where it is while the star takes the character.
      for (size_t i = 0; i < words; ++i) next.words[i] |= current.words[i] & stay[i];
      // Stars never follow one another, so one shift reaches every state
      // a star may skip to.
      smPatternShiftAnd(next.words.data(), starAll.data(), scratch.data(), words);
      for (size_t i = 0; i < words; ++i) next.words[i] |= scratch[i];
    } else {
      std::fill(next.words.begin(), next.words.end(), 0);
      for (size_t j = 0; j < m; ++j) {
        if (!current.test(j)) continue;
        const SmPatternToken& k = tokens[j];
        if (k.kind == SmPatternToken::Star) {
          if (starTakes(c)) next.set(j);
        } else if (k.kind == SmPatternToken::Single || k.ch == c) {
          next.set(j + 1);
        }
      }
      smPatternStarClosure(tokens, next);
    }
    std::swap(current, next);
    // With no state left, no further character can bring a match back.
    if (current.empty()) return 0;
  }
  return current.test(m) ? 1 : 0;
}

int SmSpanChars(const char* text, const char* set) {
  if (!text || !set) return 0;
  return static_cast<int>(std::strspn(text, set));
}

// Null, empty and blank texts count as valid. "12x" gives 3, "12 4" gives 4, and "12 " gives 3,
// the text's length. Only the form is checked, not the range, so a number too large for an int
// passes.
int SmCheckIntegerText(const char* text) {
  if (!text) return 0;
  int i = 0;
  while (smUtilBlank(text[i])) ++i;
  if (text[i] == '\0') return 0;
  if (text[i] == '+' || text[i] == '-') {
    // The sign stands at i + 1 counted from 1, so the position reported is the one after it: a
    // lone "+" gives 2.
    if (text[i + 1] == '\0' || smUtilBlank(text[i + 1])) return i + 2;
    ++i;
  }
  while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (text[i] == '\0') return 0;
  return smUtilOffending(text, i);
}

int SmIsIntegerText(const char* text) { return SmCheckIntegerText(text) == 0 ? 1 : 0; }

int SmCheckRealText(const char* text) {
  if (!text) return 0;
  const int n = static_cast<int>(std::strlen(text));
  int i = 0;
  while (smUtilBlank(text[i])) ++i;
  // Unlike the integer check, a text of blanks fails here with its length; an empty text has
  // length 0 and so passes.
  if (text[i] == '\0') return n;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i + 1] == '\0' || smUtilBlank(text[i + 1])) return i + 2;
    ++i;
  }
  bool digits = false, point = false;
  for (;; ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.') {
      // A second point is the offending character: "1.2.3" gives 4.
      if (point) return i + 1;
      point = true;
    } else {
      break;
    }
  }
  // Digits on either side of the point will do: "5." and ".5" pass, while "." gives 1.
  if (text[i] == '\0') return digits ? 0 : n;
  if (!digits) return smUtilOffending(text, i);
  const char c = text[i];
  if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
    if (text[i + 1] == '\0') return n;
    // The integer check skips leading blanks, so a blank right after the exponent letter must be
    // ruled out here first. "1.5E+3" passes, as "+3" is an integer text; "1E" has already given
    // its length, 2.
    if (!smUtilBlank(text[i + 1]) && SmCheckIntegerText(text + i + 1) == 0) return 0;
    return i + 2;
  }
  return smUtilOffending(text, i);
}

int SmIsRealText(const char* text) { return SmCheckRealText(text) == 0 ? 1 : 0; }

void SmRealText(const char* format, double value, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), format ? format : "%g", value);
  if (!std::strpbrk(buffer, ".Ee")) {
    const size_t n = std::strlen(buffer);
    // Room is needed for the point and the terminator; a full buffer keeps its text without a
    // point. With room, 3 under "%g" becomes "3.".
    if (n + 1 < static_cast<size_t>(size)) {
      buffer[n] = '.';
      buffer[n + 1] = '\0';
    }
  }
}

void SmAssignStringExpanded(SmValue* cell, const char* text) {
  char* expanded = text ? SmExpandDynamic(text) : nullptr;
  // A failed expansion falls back to the text itself, and a null text assigns an empty string.
  SmAssignFromText(cell, expanded ? expanded : (text ? text : ""));
  SmDynStrFree(expanded);
}

void SmSymbMakeString(SmValue* cell, int length) {
  if (!cell) return;
  if (length < 0) length = 0;
  char* block = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(length + 1)));
  if (!block) {
    SmMsgCode(203, 7000065);
    // Class and type zero leave no half-made string cell behind when memory runs out.
    cell->storageClass = 0;
    cell->dataType = 0;
    return;
  }
  block[0] = '\0';
  // The temporaries list takes the block, so the caller fills it but does not free it. Its first
  // byte is already the terminator, so the string reads as empty until then.
  SmExeTempAdd(1, 5, block);
  cell->storageClass = SM_CLASS_TEMPORARY;
  cell->dataType = SM_TYPE_STRING;
  cell->maxLen = length;
  cell->bounds = nullptr;
  cell->value.p = block;
}

void SmTempFileReset(int counter) {
  SmUtilTempState& s = smUtilTemp();
  s.counter = counter;
  s.known = 0;
  s.directory.clear();
}

int SmTempFileName(const char* prefix, const char* extension, const char* letters, int size, char* result) {
  SmUtilTempState& s = smUtilTemp();
  if (!s.known) {
    s.known = 1;
    // The first variable with a non-empty value wins, cut to 1024 characters. When none is set the
    // directory stays empty and names are relative to the current directory.
    for (const char* variable : {"KV8_TMP_DIRECTORY", "TMP", "TEMP"}) {
      const char* value = std::getenv(variable);
      if (value && *value) {
        s.directory.assign(value, std::strlen(value) > 1024 ? 1024 : std::strlen(value));
        s.directory += "/";
        break;
      }
    }
  }
  std::string base;
  if (letters && (std::strchr(letters, 'S') || std::strchr(letters, 's'))) base = s.directory;
  // A prefix of 20 or more characters is left out altogether, not shortened.
  if (prefix && std::strlen(prefix) < 20) base += prefix;
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Counter 2222, process number 345 and extension "tmp" give "2222345.tmp".
    char tail[64];
    if (extension && *extension)
      std::snprintf(tail, sizeof tail, "%d%ld.%s", s.counter, static_cast<long>(getpid()), extension);
    else
      std::snprintf(tail, sizeof tail, "%d%ld", s.counter, static_cast<long>(getpid()));
    // Advanced before the test, so a name that is taken or too long is not tried again.
    ++s.counter;
    const std::string name = base + tail;
    // size includes the terminator, so the name must be shorter than size. After twenty failures
    // result is left untouched.
    if (static_cast<int>(name.size()) < size && !SmFileFound(name.c_str())) {
      std::memcpy(result, name.c_str(), name.size() + 1);
      return 0;
    }
  }
  return SM_UTIL_TEMP_NAME_FAILED;
}

int SmTempFileNameTmp(const char* prefix, const char* letters, int size, char* result) {
  return SmTempFileName(prefix, "tmp", letters, size, result);
}

int SmFileFound(const char* name) {
  if (!name || !*name) return 0;
  char path[512];
  FileExpandHome(name, sizeof path, path);
  return FileExists(path);
}

int SmFileDelete(const char* name) {
  char path[500];
  FileExpandHome(name ? name : "", sizeof path, path);
  if (std::remove(path) != 0) {
    UtlSetError(FILE_DELETE_FAILED, errno, path);
    return FILE_DELETE_FAILED;
  }
  return 0;
}

// Counts are 100 nanoseconds long, 10000 to a millisecond; the remainder is cut off, so 25000
// gives 2.
long long SmFileTimeToMs(long long count) { return count / 10000; }

int SmProcessTimes(long long* user, long long* kernel) {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  // 100-nanosecond counts.
  if (user) *user = (static_cast<long long>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec) * 10;
  if (kernel) *kernel = (static_cast<long long>(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec) * 10;
  return 1;
}

int SmProcessCpuMs() {
  long long user = 0, kernel = 0;
  if (!SmProcessTimes(&user, &kernel)) return 0;
  // Each part is cut to whole milliseconds before the sum, so 0.9 ms of each gives 0.
  return static_cast<int>(SmFileTimeToMs(user) + SmFileTimeToMs(kernel));
}

// Compares exactly n characters, so text needs no terminator. With minimum 2, "EXE" matches
// "execute" and "E" does not.
int SmKeywordMatchN(const char* text, int n, const char* keyword, int minimum) {
  if (!text || !keyword || n < minimum || n < 1) return 0;
  for (int i = 0; i < n; ++i) {
    // The word is longer than the keyword, so it cannot be a beginning of it.
    if (keyword[i] == '\0') return 0;
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
      return 0;
  }
  return 1;
}

int SmKeywordMatch(const char* word, const char* keyword, int minimum) {
  if (!word) return 0;
  return SmKeywordMatchN(word, static_cast<int>(std::strlen(word)), keyword, minimum);
}

const char* SmAppEditionText() { return AppGetProductName(); }
