// Declarations: scopes, string lengths, array bounds, storage and initial
// values of declared variables.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smout.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smdirective.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// Compiles the declaration statements of the command language: a type word, then a comma-separated
// list of names with optional string length, array bounds and initial values.
// SmCompileDeclarationList drives the work through smDeclCompileList, which reads tokens one at a
// time from the lexer and hands each new name to SmDeclare. SmDeclare creates the symbol, attaches
// its bounds record and then sets up storage according to its storage class. Initial values come
// last, because they need the finished symbol: those of a static variable are written straight
// into its storage, the others become assignments in the byte code. Errors are reported where they
// are found, and the list is abandoned at that point.
constexpr int SM_MAX_DIMS = 20;

const SmToken* declTok() { return SmLexToken(); }
bool smDeclIsChar(char c) { return declTok()->kind == SM_TOK_CHAR && declTok()->ch == c; }
bool smDeclIsKeyword(int code) { return declTok()->kind == SM_TOK_KEYWORD && declTok()->keyword == code; }

// Rounds up to a multiple of 4, so 81 becomes 84 and 84 stays 84. Offsets in local storage stay
// aligned for 32-bit values because each size added to them passes through here.
long long smDeclRound4(long long n) { return (n + 3) / 4 * 4; }

// Zero-filled block; null after 7000065 with the given severity.
void* smDeclZeroed(long long size, int severity) {
  // A request of zero or less still gets a block of 4 bytes, so a null result always means
  // failure. The size is checked as 64 bits before the cast, which keeps a huge array from
  // wrapping round to a small allocation.
  if (size < 1) size = 1;
  void* block = size < 0x7fffffff ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(smDeclRound4(size))) : nullptr;
  if (!block) {
    SmMsgCode(severity, 7000065);
    return nullptr;
  }
  std::memset(block, 0, static_cast<size_t>(smDeclRound4(size)));
  return block;
}

// Gives a global or static cell its storage: zeroed data, or for a virtual
// string an empty text of length 1; a virtual array has none yet.
bool smDeclStorage(SmValue* cell, int severity) {
  if (cell->bounds && cell->bounds[0] >= SM_VIRTUAL_DIMS) {
    cell->value.p = nullptr;
    return true;
  }
  bool needs = false;
  long long bytes = 0;
  SmStorageSize(cell, &needs, &bytes);
  // A single number, logical or widget keeps its value in the cell itself, so there is nothing to
  // allocate.
  if (!needs) return true;
  // A global variable's data lies between pickets while picket generation
  // is on; a virtual string's is sized at run time and has none.
  if (cell->storageClass == SM_CLASS_GLOBAL && SmDirIdebug().picketGen && !(cell->flags & SM_FLAG_VIRTUAL_STRING)) {
    // The data is rounded up before the pickets are placed, so the rear picket starts at a
    // multiple of 4 from the data. An 81-byte text gets 84 bytes between the two pickets, and the
    // block is 84 + 2 * SM_GUARD_BYTES long.
    const long long rounded = smDeclRound4(bytes < 1 ? 1 : bytes);
    char* block = static_cast<char*>(smDeclZeroed(rounded + 2 * SM_GUARD_BYTES, severity));
    if (!block) return false;
    std::memset(block, SM_PICKET_BEFORE, SM_GUARD_BYTES);
    std::memset(block + SM_GUARD_BYTES + rounded, SM_PICKET_AFTER, SM_GUARD_BYTES);
    // The cell points at the data, not at the start of the allocation. SM_FLAG_GUARDED records
    // this: the address to free lies SM_GUARD_BYTES before value.p.
    cell->value.p = block + SM_GUARD_BYTES;
    cell->flags = static_cast<std::uint16_t>(cell->flags | SM_FLAG_GUARDED);
    return true;
  }
  cell->value.p = smDeclZeroed(bytes, severity);
  return cell->value.p != nullptr;
}

// Tells whether a new declaration matches an existing variable, so that the variable can be kept.
// Storage class, type, string length and all bounds must agree.
bool smDeclSameShape(const SmValue* a, int storageClass, int type, int maxLen, int flags, const std::int32_t* bounds) {
  if (a->storageClass != storageClass || (a->dataType & SM_TYPE_MASK) != type) return false;
  const bool virtualA = (a->flags & SM_FLAG_VIRTUAL_STRING) != 0, virtualB = (flags & SM_FLAG_VIRTUAL_STRING) != 0;
  // Two virtual strings match whatever their maxLen, since their length varies at run time.
  // Otherwise both must be of fixed length and equally long: STRING[80] matches neither STRING[40]
  // nor STRING[VIRTUAL].
  if (type == SM_TYPE_STRING && !(virtualA && virtualB) && (virtualA != virtualB || a->maxLen != maxLen)) return false;
  if (!a->bounds || !bounds) return !a->bounds && !bounds;
  if (a->bounds[0] != bounds[0]) return false;
  if (bounds[0] >= SM_VIRTUAL_DIMS) return true;
  // The record holds the dimension count, then a lower and an upper bound for each dimension, so
  // two dimensions mean comparing words 1 to 4. Virtual arrays have returned already, as their
  // count is a marker and not a length to loop over.
  for (int i = 1; i <= 2 * bounds[0]; ++i)
    if (a->bounds[i] != bounds[i]) return false;
  return true;
}

// Maps the scope keyword to a storage class, which depends on whether a function is being
// compiled. Inside a function, GLOBAL gives only a reference and a missing scope means local. A
// scope that is not allowed here is reported and treated as global, so the caller always gets a
// usable class.
int smDeclScopeClass(int scope) {
  const bool inFunction = SmSymbInFunction() != 0;
  switch (scope) {
    case SM_KW_GLOBAL:
      return inFunction ? SM_CLASS_GLOBAL_REF : SM_CLASS_GLOBAL;
    case SM_KW_STATIC:
      if (!inFunction) {
        SmMsgCode(5, 7000013);
        return SM_CLASS_GLOBAL;
      }
      return SM_CLASS_STATIC_REF;
    case SM_KW_CLASSWIDE:
      if (!SmClassCompiling()[0]) {
        SmMsgCode(4, 7000111);
        return SM_CLASS_GLOBAL;
      }
      return SM_CLASS_CLASSWIDE_REF;
    case SM_KW_LOCAL:
      if (!inFunction) {
        SmMsgCode(5, 7000013);
        return SM_CLASS_GLOBAL;
      }
      return SM_CLASS_LOCAL;
    default:
      return inFunction ? SM_CLASS_LOCAL : SM_CLASS_GLOBAL;
  }
}

// Emits a push of the constant that the initialiser's tokens spell; false
// after 7000079 when it does not match the type.
bool smDeclInitialValue(SmValue* symbol, int element, std::string* text, std::int32_t* word) {
  // The value comes back through text for a string and through word for every other type. The
  // tokens are consumed here, but storing the value or emitting code for it is left to
  // smDeclInitialisers.
  const int type = symbol->dataType & SM_TYPE_MASK;
  bool minus = false;
  // The lexer delivers the sign as a token of its own, so -5 arrives as '-' and then 5. The sign
  // is accepted for numbers only; before any other type it stays the current token and fails the
  // match below.
  if (smDeclIsChar('-') && (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL)) {
    minus = true;
    SmLexNext();
  }
  const SmToken* t = declTok();
  bool ok = false;
  switch (type) {
    case SM_TYPE_INTEGER:
      if (t->kind == SM_TOK_INT) {
        *word = minus ? -t->ivalue : t->ivalue;
        ok = true;
      }
      break;
    case SM_TYPE_REAL:
      if (t->kind == SM_TOK_INT || t->kind == SM_TOK_REAL) {
        // A REAL also accepts an integer constant, so 3 is stored as 3.0. The reverse does not
        // hold: an INTEGER given 3.0 reports 7000079.
        float r = t->kind == SM_TOK_INT ? static_cast<float>(t->ivalue) : t->rvalue;
        if (minus) r = -r;
        // The bit pattern of the float travels in the 32-bit word, which is what both the static
        // storage and the operand of SM_OPR_PUSH_REAL take.
        std::memcpy(word, &r, sizeof r);
        ok = true;
      }
      break;
    case SM_TYPE_LOGICAL:
      if (smDeclIsKeyword(SM_KW_TRUE) || smDeclIsKeyword(SM_KW_FALSE)) {
        *word = smDeclIsKeyword(SM_KW_TRUE) ? 1 : 0;
        ok = true;
      }
      break;
    case SM_TYPE_STRING:
      if (t->kind == SM_TOK_STRING) {
        text->assign(t->text, static_cast<size_t>(t->length));
        ok = true;
      }
      break;
    case SM_TYPE_WIDGET:
      if (smDeclIsKeyword(SM_KW_WIDGET_NULL)) {
        *word = 0;
        ok = true;
      }
      break;
    default:
      break;
  }
  (void)element;
  if (!ok) {
    SmMsgCodeName(5, 7000079, symbol->name);
    return false;
  }
  SmLexNext();
  return true;
}

// Uses the shorter instruction when the symbol index fits one byte: index 200 takes two bytes of
// code, index 300 takes three.
void smDeclEmitPush(int id) {
  if (id >= 0 && id <= 255)
    SmCodeEmitByte(SM_OPR_PUSH_ID_BYTE, id);
  else
    SmCodeEmitShort(SM_OPR_PUSH_ID, id);
}

// Stores one initial value into a static variable's storage.
void smDeclStoreStatic(SmValue* symbol, int element, const std::string& text, std::int32_t word) {
  // SmDeclare has linked the symbol to its storage cell. The value is written there during
  // compilation, so it is set once and not again at each call.
  SmValue* storage = symbol->value.ref;
  if (!storage) return;
  const int type = symbol->dataType & SM_TYPE_MASK;
  if (type == SM_TYPE_STRING) {
    char* data = static_cast<char*>(storage->value.p);
    if (!data) return;
    // A text longer than the declared length is cut to it. Each element takes maxLen + 1 bytes, so
    // in a STRING[3] array element 2 starts at byte 8, and "abcd" is stored there as "abc" with
    // its NUL.
    const size_t n = text.size() < static_cast<size_t>(storage->maxLen) ? text.size() : storage->maxLen;
    char* slot = data + static_cast<long long>(element) * (storage->maxLen + 1);
    std::memcpy(slot, text.data(), n);
    slot[n] = '\0';
  } else if (storage->bounds) {
    std::memcpy(static_cast<char*>(storage->value.p) + 4LL * element, &word, 4);
  } else {
    storage->value.i = word;
  }
}

// Initial values "= v1, v2, ..." of a declared symbol.
void smDeclInitialisers(SmValue* symbol) {
  // A negative count marks a variable that is no array; it takes exactly one value.
  int elements = SmBltArrayCount(symbol);
  const bool array = elements >= 0;
  if (elements < 0) elements = 1;
  const int storageClass = symbol->storageClass;
  // The loop takes values until the array is full or no comma follows. In "INTEGER A(2) = 1, 2, B"
  // it stops after 2 and leaves the comma, so the caller goes on to declare B. With A(3) the same
  // comma would announce a third value, and B would report 7000079. Elements without a value are
  // left as they are.
  for (int k = 0; k < elements; ++k) {
    if (k > 0) {
      if (!smDeclIsChar(',')) break;
      SmLexNext();
    }
    while (smDeclIsChar('[')) SmLexNext();
    std::string text;
    std::int32_t word = 0;
    const int at = SmCodeOffset();
    if (!smDeclInitialValue(symbol, k, &text, &word)) return;
    while (smDeclIsChar(']')) SmLexNext();
    // A static variable needs no code, because its value is already in place when the function
    // first runs. For the other classes the code emitted below assigns the value each time it is
    // executed.
    if (storageClass == SM_CLASS_STATIC_REF) {
      smDeclStoreStatic(symbol, k, text, word);
      continue;
    }
    (void)at;
    // The order of the pushes matters, because SM_OPR_ASSIGN expects the variable, or the array
    // element, below the value on the stack.
    smDeclEmitPush(symbol->index);
    if (array) {
      // k is the flat position of the element, counted from 0 whatever the declared lower bounds
      // are. From 32768 on it no longer fits a signed 16-bit operand and takes the long form.
      if (k < 32768)
        SmCodeEmitShort(SM_OPR_ARY_OFF, k);
      else
        SmCodeEmitInt(SM_OPR_ARY_LONG_OFF, k);
    }
    const int type = symbol->dataType & SM_TYPE_MASK;
    if (type == SM_TYPE_STRING) {
      std::string bytes = text;
      // The terminating NUL is part of the constant and counts in its length, so "abc" is emitted
      // with length 4, and a text of 32767 characters already takes the long form.
      bytes.push_back('\0');
      if (bytes.size() < 32768)
        SmCodeEmitText16(SM_OPR_PUSH_STRING, static_cast<int>(bytes.size()), bytes.data());
      else
        SmCodeEmitText32(SM_OPR_PUSH_LONG_STRING, static_cast<int>(bytes.size()), bytes.data());
    } else if (type == SM_TYPE_LOGICAL) {
      SmCodeEmit(word ? SM_OPR_PUSH_TRUE : SM_OPR_PUSH_FALSE);
    } else if (type == SM_TYPE_INTEGER && word >= 0 && word <= 255) {
      // Values from 0 to 255 fit the one-byte operand. A negative number such as -1, or 256 and
      // above, takes the 32-bit push.
      SmCodeEmitByte(SM_OPR_PUSH_INT_BYTE, word);
    } else {
      const int opcode =
          type == SM_TYPE_INTEGER ? SM_OPR_PUSH_INT : (type == SM_TYPE_REAL ? SM_OPR_PUSH_REAL : SM_OPR_PUSH_WID);
      SmCodeEmitInt(opcode, word);
    }
    SmCodeEmit(SM_OPR_ASSIGN);
  }
}

}  // namespace

// Steps past the word only when it is a type. On 0 the current token is untouched, so the caller
// can still try to read the statement as something else.
int SmTypeWord() {
  const SmToken* t = declTok();
  if (t->kind != SM_TOK_KEYWORD) return 0;
  int type = 0;
  switch (t->keyword) {
    case SM_KW_INTEGER:
      type = SM_TYPE_INTEGER;
      break;
    case SM_KW_REAL:
      type = SM_TYPE_REAL;
      break;
    case SM_KW_LOGICAL:
      type = SM_TYPE_LOGICAL;
      break;
    case SM_KW_STRING:
      type = SM_TYPE_STRING;
      break;
    case SM_KW_WIDGET:
      type = SM_TYPE_WIDGET;
      break;
    default:
      return 0;
  }
  SmLexNext();
  return type;
}

// Text takes one byte more than its declared length, for the NUL. A cell without a type yet, such
// as an undeclared argument, has size 0.
int SmElementSize(const SmValue* cell) {
  switch (cell->dataType & SM_TYPE_MASK) {
    case SM_TYPE_INTEGER:
    case SM_TYPE_REAL:
    case SM_TYPE_LOGICAL:
    case SM_TYPE_WIDGET:
      return 4;
    case SM_TYPE_STRING:
      return cell->maxLen + 1;
    default:
      return 0;
  }
}

// Must agree with the size SmArrayDims allocates, since SmDeclare copies a static variable's
// bounds by this count. Two dimensions take 2 * 8 + 4 = 20 bytes; a virtual array takes 36.
int SmBoundsSize(const SmValue* cell) {
  if (!cell->bounds) return 0;
  return cell->bounds[0] >= SM_VIRTUAL_DIMS ? 36 : cell->bounds[0] * 8 + 4;
}

// Computes the data size in 64 bits so that large bounds do not overflow. INTEGER A(0:9, 3) has 10
// * 3 elements of 4 bytes, 120 in all; STRING[80] B(3) takes 3 * 81 = 243. A virtual array counts
// as one element here and still asks for storage, so callers must test for it themselves.
void SmStorageSize(SmValue* cell, bool* needsStorage, long long* bytes) {
  cell = SmSymbResolve(cell);
  long long count = 1;
  if (cell->bounds) {
    const int n = cell->bounds[0] >= SM_VIRTUAL_DIMS ? 0 : cell->bounds[0];
    for (int d = 0; d < n; ++d) count *= static_cast<long long>(cell->bounds[2 * d + 2]) - cell->bounds[2 * d + 1] + 1;
  }
  *bytes = count * SmElementSize(cell);
  *needsStorage =
      cell->bounds || (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING || cell->storageClass == SM_CLASS_ELEMENT;
}

int SmArrayDims(SmValue* symbol, int dims, const int* lower, const int* upper) {
  // A variable that is no array gets no bounds record, and the rest of the code tells the two
  // apart by that null pointer.
  if (dims == 0) return 0;
  const bool isVirtual = dims >= SM_VIRTUAL_DIMS;
  const int bytes = isVirtual ? 36 : (dims < 0 ? 4 : dims * 8 + 4);
  std::int32_t* bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)));
  if (!bounds) {
    SmMsgCode(6, 7000065);
    return -1;
  }
  std::memset(bounds, 0, static_cast<size_t>(bytes));
  // A negative dims gives a record with count 0 and no bounds, which is why 4 bytes are enough for
  // it.
  bounds[0] = isVirtual ? SM_VIRTUAL_DIMS : (dims < 0 ? 0 : dims);
  for (int d = 0; !isVirtual && d < dims; ++d) {
    bounds[2 * d + 1] = lower ? lower[d] : 1;
    bounds[2 * d + 2] = upper[d];
  }
  symbol->bounds = bounds;
  SmFunction* record = SmSymbCurrentRecord();
  // The record counts towards the data size of the function being compiled, but not when the
  // current record is the global one.
  if (!(record->stateFlags & SM_FUNC_GLOBAL)) record->dataSize += bytes;
  return 0;
}

// Returns 0 and leaves *value alone when no integer follows. A sign in front has been consumed by
// then, so callers treat 0 as an error and do not try another reading.
int SmParseSignedInt(int* value) {
  int sign = 1;
  if (smDeclIsChar('+') || smDeclIsChar('-')) {
    sign = smDeclIsChar('-') ? -1 : 1;
    SmLexNext();
  }
  if (declTok()->kind != SM_TOK_INT) return 0;
  *value = sign * declTok()->ivalue;
  SmLexNext();
  return 1;
}

int SmDeclare(const char* name, int storageClass, int type, int maxLen, int flags, int dims, const int* lower,
              const int* upper) {
  // Names hold at most 31 characters. The buffer of smDeclCompileList is larger than that, so an
  // overlong name arrives here still too long and is refused, not silently shortened.
  if (std::strlen(name) >= 32) {
    SmMsgCodeName(5, 7000064, name);
    return -1;
  }
  if (!SmSymbInFunction() && storageClass == SM_CLASS_GLOBAL_REF) storageClass = SM_CLASS_GLOBAL;
  SmValue* symbol = SmSymbCreate(name, type, storageClass);
  if (!symbol) return -1;
  symbol->flags = static_cast<std::uint16_t>(symbol->flags | flags);
  if (SmArrayDims(symbol, dims, lower, upper) < 0) {
    SmSymbFree(symbol);
    return -1;
  }
  // Must come before SmStorageSize, which derives the element size of a string from maxLen.
  symbol->maxLen = type == SM_TYPE_STRING ? maxLen : 0;
  SmFunction* record = SmSymbCurrentRecord();
  bool needs = false;
  long long bytes = 0;
  SmStorageSize(symbol, &needs, &bytes);
  const bool isVirtual =
      (symbol->bounds && symbol->bounds[0] >= SM_VIRTUAL_DIMS) || (symbol->flags & SM_FLAG_VIRTUAL_STRING);
  switch (storageClass) {
    case SM_CLASS_LOCAL:
      if (needs && !isVirtual) {
        // Local storage of 2 GB or more is held at the largest size, which
        // no call can allocate: each call reports that memory is short.
        symbol->value.i = record->localSize;
        // For a local variable value.i holds its offset in the local storage, not a value. With 8
        // bytes already in use, a STRING[80] gets offset 8 and its 81 bytes are rounded to 84, so
        // the next variable starts at 92. The sum is formed in 64 bits so that it can be compared
        // with the limit before it is narrowed.
        const long long total = static_cast<long long>(record->localSize) + smDeclRound4(bytes);
        record->localSize = total < INT32_MAX ? static_cast<std::int32_t>(total) : INT32_MAX;
      }
      break;
    case SM_CLASS_GLOBAL:
      if (!smDeclStorage(symbol, 203)) {
        SmSymbFree(symbol);
        return -1;
      }
      break;
    case SM_CLASS_STATIC_REF: {
      // The storage outlives the calls; the installed function takes it over.
      SmValue* storage = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
      if (!storage) {
        SmMsgCode(6, 7000065);
        SmSymbFree(symbol);
        return -1;
      }
      SmSymbInit(storage);
      storage->storageClass = SM_CLASS_STATIC_CELL;
      storage->dataType = symbol->dataType;
      storage->maxLen = symbol->maxLen;
      storage->flags = symbol->flags & static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
      // The name is only borrowed while the storage is set up, and is cleared again below so that
      // the two cells do not share one pointer. The failure path therefore frees the bounds and
      // the cell but not the name.
      storage->name = symbol->name;
      if (symbol->bounds) {
        const int n = SmBoundsSize(symbol);
        storage->bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n)));
        if (storage->bounds) std::memcpy(storage->bounds, symbol->bounds, static_cast<size_t>(n));
      }
      if ((symbol->bounds && !storage->bounds) || !smDeclStorage(storage, 6)) {
        if (storage->bounds) MEM_FREE(MEM_APPL_SM, storage->bounds);
        MEM_FREE(MEM_APPL_SM, storage);
        SmSymbFree(symbol);
        return -1;
      }
      storage->name = nullptr;
      symbol->value.ref = storage;
      record->staticSize += SmBoundsSize(symbol) + 24;
      break;
    }
    case SM_CLASS_CLASSWIDE_REF: {
      // One variable per class and name, shared by the class's functions.
      const char* className = SmClassCompiling();
      SmValue* variable = SmClassGetVar(className, name);
      // An existing class variable is reused only when this declaration has the same shape;
      // otherwise functions of one class would disagree about the layout of the data they share.
      if (variable &&
          !smDeclSameShape(variable, SM_CLASS_CLASS_CELL, type, symbol->maxLen, symbol->flags, symbol->bounds)) {
        SmMsgCodeName(5, 7000035, name);
        SmSymbFree(symbol);
        return -1;
      }
      if (!variable) variable = SmClassAddVar(className, symbol);
      if (!variable) {
        SmSymbFree(symbol);
        return -1;
      }
      symbol->value.ref = variable;
      record->classSize += SmBoundsSize(symbol) + 24;
      break;
    }
    default:
      break;
  }
  return symbol->index;
}

namespace {

// Returns 0 only when the statement does not begin with a type word. After an error the result is
// still 1, and names declared before the faulty one stay declared.
int smDeclCompileList(int scope) {
  const int type = SmTypeWord();
  if (!type) return 0;
  const bool readonly = scope == SM_KW_READONLY;
  // READONLY selects no storage class of its own. Its one effect comes further down, where it
  // turns an argument into a read-only one.
  const int storageClass = smDeclScopeClass(readonly ? 0 : scope);
  const char* functionName = SmSymbCurrentRecord()->name;
  for (;;) {
    if (declTok()->kind != SM_TOK_IDENT) {
      SmMsgCodeToken(4, 7000082);
      return 1;
    }
    char name[64];
    StrCopyN(name, declTok()->text, 63);
    // A variable may not bear the name of the function being compiled, in upper or lower case.
    if (SmSymbInFunction() && functionName[0] && StrCmpNoCase(name, functionName) == 0) {
      SmMsgCodeName(4, 7000133, name);
      return 1;
    }
    SmLexNext();
    int maxLen = 0, flags = 0;
    if (type == SM_TYPE_STRING) {
      if (!smDeclIsChar('[')) {
        SmMsgCodeName(4, 7000102, name);
        return 1;
      }
      SmLexNext();
      if (smDeclIsKeyword(SM_KW_VIRTUAL)) {
        flags |= SM_FLAG_VIRTUAL_STRING;
        // A virtual string starts with room for one character, which also satisfies the check for
        // a length of at least 1 below.
        maxLen = 1;
        SmLexNext();
      } else if (declTok()->kind == SM_TOK_INT) {
        maxLen = declTok()->ivalue;
        SmLexNext();
      } else {
        SmMsgCodeName(4, 7000014, name);
        return 1;
      }
      if (!smDeclIsChar(']')) {
        SmMsgCode(4, 7000100);
        return 1;
      }
      SmLexNext();
    }
    int dims = 0;
    int lower[SM_MAX_DIMS], upper[SM_MAX_DIMS];
    if (smDeclIsChar('(')) {
      SmLexNext();
      if (smDeclIsKeyword(SM_KW_VIRTUAL)) {
        dims = SM_VIRTUAL_DIMS;
        SmLexNext();
      } else {
        for (;;) {
          int lo = 1, hi = 0;
          if (!SmParseSignedInt(&hi)) {
            SmMsgCodeName(4, 7000008, name);
            return 1;
          }
          if (smDeclIsChar(':')) {
            SmLexNext();
            // The number before the colon turns out to be the lower bound. A(10) runs from 1 to
            // 10, while A(-5:5) runs from -5 to 5 and has 11 elements.
            lo = hi;
            if (!SmParseSignedInt(&hi)) {
              SmMsgCodeName(4, 7000008, name);
              return 1;
            }
          }
          // The count is tested before the bounds are stored, as lower and upper have room for
          // SM_MAX_DIMS entries. A(3:3) is a valid array of one element; A(0) is refused, because
          // its upper bound lies below the default lower bound of 1.
          if (dims >= SM_MAX_DIMS || hi < lo) {
            SmMsgCodeName(4, 7000008, name);
            return 1;
          }
          lower[dims] = lo;
          upper[dims] = hi;
          ++dims;
          if (!smDeclIsChar(',')) break;
          SmLexNext();
        }
      }
      if (!smDeclIsChar(')')) {
        SmMsgCode(4, 7000101);
        return 1;
      }
      SmLexNext();
    }
    if (type == SM_TYPE_STRING && maxLen < 1) {
      SmMsgCodeName(4, 7000014, name);
      return 1;
    }
    SmValue* existing = SmSymbFind(name);
    SmValue* symbol = nullptr;
    if (existing && SmSymbInFunction()) {
      // An argument already has a symbol but no type until it is declared, so the declaration
      // completes that symbol in place and allocates no storage. A second declaration finds the
      // type set and reports 7000035.
      if ((existing->storageClass == SM_CLASS_ARGUMENT || existing->storageClass == SM_CLASS_READONLY_ARG) &&
          (existing->dataType & SM_TYPE_MASK) == SM_TYPE_NONE) {
        existing->dataType = static_cast<std::uint8_t>(type);
        existing->flags = static_cast<std::uint16_t>(existing->flags | flags);
        existing->maxLen = type == SM_TYPE_STRING ? maxLen : 0;
        if (readonly) existing->storageClass = SM_CLASS_READONLY_ARG;
        if (dims != 0) {
          SmMsgCodeName(1, 7000123, name);
          SmArrayDims(existing, dims, lower, upper);
        } else if (type == SM_TYPE_STRING && !(flags & SM_FLAG_VIRTUAL_STRING)) {
          SmMsgCodeName(1, 7000124, name);
        }
        symbol = existing;
      } else {
        SmMsgCodeName(5, 7000035, name);
        return 1;
      }
    } else if (existing && existing->storageClass == SM_CLASS_GLOBAL) {
      std::int32_t bounds[1 + 2 * SM_MAX_DIMS];
      // Builds a bounds record in the layout of SmArrayDims for the comparison only. For a virtual
      // array the count alone is filled in, since smDeclSameShape reads no further then.
      bounds[0] = dims;
      for (int d = 0; d < dims && dims < SM_VIRTUAL_DIMS; ++d) {
        bounds[2 * d + 1] = lower[d];
        bounds[2 * d + 2] = upper[d];
      }
      if (smDeclSameShape(existing, SM_CLASS_GLOBAL, type, maxLen, flags, dims ? bounds : nullptr)) {
        // Repeating a global declaration unchanged keeps the variable together with its current
        // value. With another type, length or bounds, the old definition is replaced and SmDeclare
        // creates a new one.
        symbol = existing;
      } else {
        std::string line = "Overwriting global definition ";
        for (const char* c = name; *c; ++c)
          line.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
        SmOutInfo(line.c_str());
        SmSymbReplaceGlobal(name);
      }
    } else if (existing && existing->storageClass != SM_CLASS_UNDECLARED) {
      SmMsgCodeName(5, 7000035, name);
      return 1;
    } else if (existing) {
      SmSymbFree(existing);  // a name met before its declaration in this statement
    }
    if (!symbol) {
      const int id = SmDeclare(name, storageClass, type, maxLen, flags, dims, lower, upper);
      if (id < 0) return 1;
      symbol = SmSymbGet(id);
      if (!symbol) return 1;
    }
    if (smDeclIsChar('=')) {
      SmLexNext();
      // Class variables take no initial value in a declaration, and neither does a global that a
      // function merely refers to.
      if (symbol->storageClass == SM_CLASS_CLASSWIDE_REF) {
        SmMsgCodeName(5, 7000095, name);
        return 1;
      }
      if (SmSymbInFunction() && symbol->storageClass == SM_CLASS_GLOBAL_REF) {
        SmMsgCodeName(5, 7000078, name);
        return 1;
      }
      smDeclInitialisers(symbol);
    }
    if (smDeclIsChar(',')) {
      SmLexNext();
      // The type word holds for the whole statement, so a keyword after the comma, as in "INTEGER
      // A, REAL B", is an error.
      if (declTok()->kind == SM_TOK_KEYWORD) {
        SmMsgCodeToken(4, 7000111);
        return 1;
      }
      continue;
    }
    if (declTok()->kind != SM_TOK_EOS) SmMsgCodeToken(4, 7000036);
    return 1;
  }
}

}  // namespace

int SmCompileDeclarationList(int scope) {
  // smDeclCompileList returns 1 for good and failed lists alike, so a rise in the error count is
  // what shows a failure. Skipping the rest of the statement then keeps its leftover tokens from
  // being compiled as something else.
  const int errors = SmMsgCompileErrors();
  const int compiled = smDeclCompileList(scope);
  // A declaration abandoned after an error is not compiled further.
  if (compiled && SmMsgCompileErrors() > errors) SmLexSkipStatement();
  return compiled;
}
