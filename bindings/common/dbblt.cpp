// Script built-in wrappers and by-reference texts of the database bindings.
#include "bindings/common/dbblt.h"

#include <algorithm>
#include <cstring>

#include "sm/interface/smarg.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// Room of an output text whose variable is declared shorter: the database
// functions write names and descriptions of at most this many characters.
constexpr int kDbBltTextRoom = 1024;
// The first two values are severities. An error ends the fetch, while the warning is reported and
// the fetch goes on.
constexpr int kDbBltError = 103;
constexpr int kDbBltWarning = 101;
constexpr int kDbBltNoMemory = 7000065;

// One parsed argument word: letter, array mark, [n] and (n).
struct DbBltLetter {
  char letter = 0;
  bool array = false;
  // Stays 0 for a bare [], which lifts the minimum but still marks the argument as an array.
  int minCount = 0;
  int minLen = 0;
};

// Parses the word at *p and advances past it; false at the end.
bool dbBltNextLetter(const char*& p, DbBltLetter& out) {
  while (*p == ' ') ++p;
  if (!*p) return false;
  out = DbBltLetter{};
  out.letter = *p++;
  while (*p && *p != ' ') {
    // A bracket other than [ is read as a round one. S[](32) thus gives letter S, array set,
    // minCount 0 and minLen 32.
    const char open = *p++;
    const char close = open == '[' ? ']' : ')';
    int n = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
      n = n * 10 + (*p++ - '0');
      digits = true;
    }
    if (*p == close) ++p;
    if (open == '[') {
      out.array = true;
      if (digits) out.minCount = n;
    } else {
      out.minLen = n;
    }
  }
  return true;
}

// Counts with the same parser that fetch uses, so the expected count and the fetch loop agree on
// the words. An empty string gives 0.
int dbBltLetterCount(const char* letters) {
  int n = 0;
  DbBltLetter l;
  for (const char* p = letters; dbBltNextLetter(p, l);) ++n;
  return n;
}

// Upper and lower case share a type, since case only tells output from input. Letter v has no type
// here because fetch handles it before any type check.
int dbBltTypeOfLetter(char letter) {
  switch (letter) {
    case 'i':
    case 'I':
      return SM_TYPE_INTEGER;
    case 'r':
    case 'R':
      return SM_TYPE_REAL;
    case 'l':
    case 'L':
      return SM_TYPE_LOGICAL;
    case 's':
    case 'S':
      return SM_TYPE_STRING;
    case 'w':
    case 'W':
      return SM_TYPE_WIDGET;
    case 'h':
    case 'H':
      return SM_TYPE_HANDLE7;
    default:
      return SM_TYPE_NONE;
  }
}

}  // namespace

// Frees the address arrays built for string arrays, not the strings they point to, which belong to
// the script.
DbBltArgs::~DbBltArgs() {
  for (void* block : pointerArrays_) MemFree(MEM_APPL_SM, block, __FILE__, __LINE__);
}

void DbBltNoRoom() { SmMsgCodeInt(kDbBltError, kDbBltNoMemory, 0); }

// Returned addresses stay valid when later calls enlarge scratch_, because growth moves the inner
// vectors without moving their contents. The zero fill also supplies the terminators that S and sa
// rely on.
char* DbBltArgs::scratch(std::size_t bytes) {
  if (static_cast<long long>(bytes) > DB_BLT_ROOM_LIMIT) throw std::bad_alloc();
  scratch_.emplace_back(bytes, '\0');
  return scratch_.back().data();
}

// Walks letters and cells in step and stores one Arg per word, which the accessors then read by
// index. Pointers mostly refer straight to script storage, so the cells must outlive this object.
bool DbBltArgs::fetch(const char* letters, int argc, SmValue* argv) {
  const int expected = dbBltLetterCount(letters);
  if (argc != expected) {
    SmMsgCodeInts(kDbBltError, DB_BLT_MSG_COUNT, expected, argc);
    return false;
  }
  args_.assign(static_cast<std::size_t>(expected), Arg{});
  // Remembers whether the script was already stopping, so that only a stop raised during this
  // fetch makes the final test fail.
  const int abortBefore = SmMsgExecAbort();
  DbBltLetter l;
  int k = 0;
  for (const char* p = letters; dbBltNextLetter(p, l); ++k) {
    SmValue* cell = &argv[k];
    SmValue* value = SmSymbResolve(cell);
    const int number = k + 1;
    const int type = value ? (value->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
    const bool scalar = !value || value->bounds == nullptr;
    Arg& a = args_[static_cast<std::size_t>(k)];
    a.output = l.letter >= 'A' && l.letter <= 'Z';
    // The resolved cell is passed on with no check of type or shape, and it may be null.
    if (l.letter == 'v') {
      a.p = value;
      continue;
    }
    if (l.array) {
      const int count = SmBltArrayCount(cell);
      // With a minimum count, the array checks come before the type check, so a negative count is
      // reported as not an array even if the type is wrong too. With a bare [] the wrong type is
      // reported first.
      if (l.minCount > 0) {
        if (count < 0) {
          SmMsgCodeInt(kDbBltError, DB_BLT_MSG_NOT_ARRAY, number);
          return false;
        }
        if (count < l.minCount) {
          SmMsgCodeInts(kDbBltError, DB_BLT_MSG_TOO_FEW, l.minCount, number);
          return false;
        }
      }
      if (type != dbBltTypeOfLetter(l.letter)) {
        SmMsgCodeInt(kDbBltError, DB_BLT_MSG_KIND, number);
        return false;
      }
      if (type == SM_TYPE_STRING) {
        a.maxLen = value->maxLen;
        if (l.minLen > 0 && a.maxLen < l.minLen) {
          SmMsgCodeInts(kDbBltError, DB_BLT_MSG_SHORT_STRING, l.minLen, number);
          return false;
        }
      }
      if (count < 0) {
        SmMsgCodeInt(kDbBltError, DB_BLT_MSG_NOT_ARRAY, number);
        return false;
      }
      a.count = count;
      // An empty array is accepted with a warning. Its pointer stays null and its count 0, which
      // array() and sa() both allow for.
      if (count == 0) {
        SmMsgCodeInt(kDbBltWarning, DB_BLT_MSG_EMPTY_ARRAY, number);
        continue;
      }
      switch (l.letter) {
        case 'i':
          a.p = SmArgGetIntArray(cell);
          break;
        case 'I':
          a.p = SmArgGetIntArrayOut(cell);
          break;
        case 'r':
          a.p = SmArgGetRealArray(cell);
          break;
        case 'R':
          a.p = SmArgGetRealArrayOut(cell);
          break;
        default: {
          char* base = static_cast<char*>(a.output ? SmArgGetPtr(cell) : SmSymbDataPtr(value));
          char** pointers = static_cast<char**>(
              MemAlloc(MEM_APPL_SM, static_cast<unsigned>(count) * sizeof(char*), __FILE__, __LINE__));
          if (!pointers) {
            SmMsgCodeInt(kDbBltError, kDbBltNoMemory, number);
            return false;
          }
          // Recorded at once so the destructor frees it even if a later argument is refused.
          pointerArrays_.push_back(pointers);
          // Elements lie end to end, each with a terminator. A declared length of 32 gives a step
          // of 33, so element 2 starts at byte 66.
          const std::size_t step = static_cast<std::size_t>(a.maxLen) + 1;
          for (int e = 0; e < count; ++e) pointers[e] = base + static_cast<std::size_t>(e) * step;
          a.p = pointers;
          break;
        }
      }
      continue;
    }
    // Scalar number inputs accept either numeric type and fill both fields. A real given for i is
    // cut toward zero, so 2.7 becomes 2. Outputs and arrays get no such conversion and must match
    // exactly.
    if (l.letter == 'i' || l.letter == 'r') {
      if (scalar && type == SM_TYPE_INTEGER) {
        const int v = SmArgGetInt(cell);
        a.i = v;
        a.r = static_cast<float>(v);
      } else if (scalar && type == SM_TYPE_REAL) {
        const float v = SmArgGetReal(cell);
        a.r = v;
        a.i = static_cast<int>(v);
      } else {
        SmMsgCodeInt(kDbBltError, DB_BLT_MSG_KIND, number);
        return false;
      }
      continue;
    }
    if (type != dbBltTypeOfLetter(l.letter) || !scalar) {
      SmMsgCodeInt(kDbBltError, DB_BLT_MSG_KIND, number);
      return false;
    }
    if (type == SM_TYPE_STRING) {
      a.maxLen = value->maxLen;
      if (l.minLen > 0 && a.maxLen < l.minLen) {
        SmMsgCodeInts(kDbBltError, DB_BLT_MSG_SHORT_STRING, l.minLen, number);
        return false;
      }
    }
    switch (l.letter) {
      case 'l':
        a.i = SmArgGetInt(cell) ? 1 : 0;
        break;
      case 's':
        a.p = const_cast<char*>(SmArgGetString(cell));
        break;
      case 'w':
        a.i = SmArgGetWidget(cell);
        break;
      case 'h':
        a.i = SmArgGetType7(cell);
        break;
      case 'I':
      case 'L':
        a.p = SmArgGetIntOut(cell);
        break;
      case 'R':
        a.p = SmArgGetRealOut(cell);
        break;
      case 'S':
        a.p = SmArgGetStringOut(cell);
        break;
      case 'W':
        a.p = SmArgGetWidgetOut(cell);
        break;
      case 'H':
        a.p = SmArgGetType7Out(cell);
        break;
      default:
        break;
    }
  }
  // An accessor that refused an output (severity 104, the script stops)
  // hands back fallback storage; the database function is not called then.
  return abortBefore || !SmMsgExecAbort();
}

// The buffer starts with the script's present text, so a database function that writes nothing
// leaves the variable as it was. A variable of length 32 with no room asked gets 1025 bytes, of
// which finish() returns at most 32 characters.
char* DbBltArgs::S(int k, int room) {
  Arg& a = args_[static_cast<std::size_t>(k)];
  char* text = static_cast<char*>(a.p);
  const int size = std::max({a.maxLen, room, kDbBltTextRoom});
  char* buffer = scratch(static_cast<std::size_t>(size) + 1);
  if (text) std::strncpy(buffer, text, static_cast<std::size_t>(a.maxLen));
  copyBack_.push_back(CopyBack{text, buffer, 0, a.maxLen});
  return buffer;
}

// A long enough script array is used in place and needs no copy back. For 3 integers and a need of
// 5, the scratch has 20 bytes; 12 are copied in and, for an output, the same 12 go back, so the
// last two elements are dropped.
void* DbBltArgs::array(int k, long need, std::size_t size) {
  Arg& a = args_[static_cast<std::size_t>(k)];
  if (need <= a.count) return a.p;
  char* buffer = scratch(static_cast<std::size_t>(need) * size);
  const std::size_t have = static_cast<std::size_t>(a.count) * size;
  if (have) std::memcpy(buffer, a.p, have);
  if (a.output && have) copyBack_.push_back(CopyBack{a.p, buffer, have, -1});
  return buffer;
}

// The script's own elements are addressed directly, so nothing is queued for finish() and text
// written to the extra elements is lost. An empty script array gives null whatever the need.
char** DbBltArgs::sa(int k, long need) {
  Arg& a = args_[static_cast<std::size_t>(k)];
  char** own = static_cast<char**>(a.p);
  if (!own || need <= a.count) return own;
  const std::size_t step = static_cast<std::size_t>(a.maxLen) + 1;
  char** all = reinterpret_cast<char**>(scratch(static_cast<std::size_t>(need) * sizeof(char*)));
  char* extra = scratch(static_cast<std::size_t>(need - a.count) * step);
  for (long e = 0; e < need; ++e) all[e] = e < a.count ? own[e] : extra + static_cast<std::size_t>(e - a.count) * step;
  return all;
}

void DbBltArgs::finish() {
  // A text entry is cut and terminated, while an array entry is copied by bytes. Clearing the list
  // afterwards makes a second call harmless to the variables.
  for (const CopyBack& c : copyBack_) {
    if (!c.to) continue;
    if (c.textLen >= 0) {
      char* to = static_cast<char*>(c.to);
      std::strncpy(to, c.from, static_cast<std::size_t>(c.textLen));
      to[c.textLen] = '\0';
    } else {
      std::memcpy(c.to, c.from, c.bytes);
    }
  }
  copyBack_.clear();
}

void DbBltStoreStatus(SmValue* result, int status) {
  result->dataType = SM_TYPE_INTEGER;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->value.i = status;
}

// Stores the value as it comes, without reducing it to 1 or 0 as the l inputs are.
void DbBltStoreLogical(SmValue* result, int value) {
  result->dataType = SM_TYPE_LOGICAL;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->value.i = value;
}

void DbBltRegisterRows(const DbBltRow* rows, int count) {
  for (int k = 0; k < count; ++k) SmBltRegister(rows[k].name, rows[k].function);
}

void DbRefTextToFort(int length, const char* source, char* text) {
  if (length >= 1) StrCToFort(length, source, text);
}

// A negative length counts as 0. If the allocation fails, c_str() returns null.
DbRefText::DbRefText(const char* text, int length) {
  const int n = std::max(length, 0);
  buffer_ = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(n) + 1, __FILE__, __LINE__));
  if (buffer_) StrFortToC(n, n, text, buffer_);
}

DbRefText::~DbRefText() { MemFree(MEM_APPL_BLT, buffer_, __FILE__, __LINE__); }

// The buffer starts empty unless filled, so an entry that writes nothing hands back blanks. With a
// length of 80 it still holds 1024 characters and a terminator.
DbRefTextOut::DbRefTextOut(char* text, int length, bool fill) : text_(text), length_(length) {
  const int n = std::max({length, kDbBltTextRoom, 0});
  buffer_ = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(n) + 1, __FILE__, __LINE__));
  if (!buffer_) return;
  buffer_[0] = '\0';
  if (fill && length > 0) StrFortToC(length, length, text, buffer_);
}

// Copying must come before the free. If the allocation failed, the caller's text is left
// untouched.
DbRefTextOut::~DbRefTextOut() {
  if (!buffer_) return;
  DbRefTextToFort(length_, buffer_, text_);
  MemFree(MEM_APPL_BLT, buffer_, __FILE__, __LINE__);
}
