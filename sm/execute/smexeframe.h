// Frames of running script functions: their control records (FOR, LIST,
// SWITCH), call sites, the code decoded for the plain loop and the plans that
// enter a frame; the call paths and the two instruction loops that run a
// frame's code.
#pragma once

#include "sm/execute/smexeops.h"
#include "sm/misc/smbltstr.h"

// Control record of a FOR, LIST or SWITCH construct in a running frame.
struct SmControl {
  int kind;  // 0 free, 1 FOR, 2 LIST, 3 SWITCH
  int start;
  int end;
  int id;
  int counter;
  int matched;
  int type;
  std::int32_t limit, step;  // FOR: integer or real bits as the loop variable
  std::int32_t word;         // SWITCH value
  char* text;                // SWITCH string value
};

// A call site of the running code and the built-in its name found, while
// the registry stays as it was.
struct SmCallSite {
  int at;
  const char* name;
  unsigned generation;
  SmBltEntry* builtin;
  // The script function the name found, while the registry and the
  // function table stay as they were.
  const char* functionName;
  unsigned builtins;
  unsigned functions;
  SmFunction* function;
};
constexpr int SM_FRAME_SITES = 16;
constexpr int SM_FRAME_INLINE_CELLS = 8;
constexpr int SM_FRAME_INLINE_LOCAL = 64;
constexpr int SM_FRAME_INLINE_CONTROLS = 4;

// An instruction of the running code decoded for the plain loop: the
// handler that runs it (the decoder until it is decoded, the exit when the
// general path runs it) and its operand.
struct SmPlainInsn {
  const void* handler;
  union {
    std::int32_t i;  // symbol ids, constants, statement numbers, argument counts, jump targets
    float r;
  } v;
  // A push joined to the arithmetic operator after it: the operator, the
  // constant's type and the bytes of both instructions.
  std::uint8_t op;
  std::uint8_t type;
  std::uint8_t length;
  // 1 when the instruction always runs on the general path.
  std::uint8_t general;
};

struct SmEnterPlan;

// What every call sets comes first, the cells after it and the larger
// records a call seldom reaches last.
struct SmFrame {
  SmFunction* function;
  // The source line a DebugLine instruction gave for the statement trace;
  // null when none is pending.
  const unsigned char* debugText;
  int debugLength;
  SmValue* cells;  // the running copy of the symbols; null for the global record
  char* local;
  long long localHeld;  // bytes of the local area counted in the executor's memory total
  SmControl* controls;
  int controlCount;
  int rangeCount;
  int siteCount;
  SmPlainInsn* plain;              // the code decoded for the plain loop, one entry per offset
  const unsigned char* plainCode;  // the code it was decoded from
  int plainLength;
  int plainShared;  // its entry in the cache of decoded code; -1 when the frame owns it
  // The cell the run's value goes to, and whether a RETURN run by the plain
  // loop has ended the run.
  SmValue* result;
  bool returned;
  // Some local holds a virtual string or a virtual array, freed on leaving.
  bool virtualLocals;
  // The run number the first run of the plain loop takes while the general
  // path has run nothing since the frame was entered (0: a new one).
  std::uint64_t planRun;
  std::uint64_t planSteps;
  // The plan the frame was entered from (a function of the table whose
  // cells, local area and loop records all lie in the frame), or null.
  SmEnterPlan* plan;
  SmDynStr command;  // user-interface command being built
  char member[32];
  // Room of the frame itself for the cells and the local storage of a small
  // function, used when no memory check or picket is on.
  SmValue inlineCells[SM_FRAME_INLINE_CELLS];
  alignas(8) char inlineLocal[SM_FRAME_INLINE_LOCAL];
  SmControl inlineControls[SM_FRAME_INLINE_CONTROLS];
  int rangeForms[64];
  SmCallSite sites[SM_FRAME_SITES];
};

// Decoded code kept from one run of a function to the next: found by the
// function record and used only while the code is the same, byte for byte.
struct SmPlainCacheEntry {
  const SmFunction* function;
  unsigned char* code;  // a copy of the code decoded
  int length;
  int symbolCount;
  SmPlainInsn* insns;
  int users;  // frames running on it
  // The code of a function of the table found the same while the table's
  // generation stays the one noted: it is the same without a comparison.
  const unsigned char* source;
  unsigned generation;
};
constexpr int SM_PLAIN_CACHE_SIZE = 64;
inline SmPlainCacheEntry smPlainCache[SM_PLAIN_CACHE_SIZE];

constexpr int SM_CTL_FOR = 1, SM_CTL_LIST = 2, SM_CTL_SWITCH = 3;

inline SmControl* smCtlFind(SmFrame& f, int kind, int offset) {
  SmControl* best = nullptr;
  for (int i = 0; i < f.controlCount; ++i) {
    SmControl& c = f.controls[i];
    if (c.kind == kind && c.start <= offset && c.end > offset && (!best || c.start > best->start)) best = &c;
  }
  return best;
}

// The record of a construct starting at `start`: the one made before, or a
// free one made for it; null when every record is in use.
inline SmControl* smCtlTake(SmFrame& f, int kind, int start) {
  SmControl* free = nullptr;
  for (int i = 0; i < f.controlCount; ++i) {
    SmControl& c = f.controls[i];
    if (c.kind == kind && c.start == start) return &c;
    if (!c.kind && !free) free = &c;
  }
  if (!free) return nullptr;
  std::memset(free, 0, sizeof *free);
  free->kind = kind;
  free->start = start;
  free->end = 999999999;
  return free;
}

// True when the FOR loop variable's value (integer or real bits) has
// passed the limit in the direction of the step.
inline bool smExeForDone(const SmControl& c, std::int32_t word) {
  if (c.type == SM_TYPE_REAL) {
    float d = smExeBitsReal(word) - smExeBitsReal(c.limit);
    if (smExeBitsReal(c.step) < 0) d = -d;
    return d > 0;
  }
  std::int64_t d = static_cast<std::int64_t>(word) - c.limit;
  if (c.step < 0) d = -d;
  return d > 0;
}

// True when a CASE value of the given type (integer or real bits) equals
// the number of its SWITCH.
inline bool smExeCaseEquals(const SmControl& c, int type, std::int32_t word) {
  if (c.type == SM_TYPE_REAL)
    return smExeBitsReal(c.word) == (type == SM_TYPE_REAL ? smExeBitsReal(word) : static_cast<float>(word));
  if (c.type == SM_TYPE_LOGICAL) return (c.word != 0) == (word != 0);
  return type == SM_TYPE_REAL ? static_cast<float>(c.word) == smExeBitsReal(word) : c.word == word;
}

inline void smExeSwitchFree(SmControl& c) {
  if (c.text) MEM_FREE(MEM_APPL_SM, c.text);
  c.text = nullptr;
}

// What ends a run besides its code: the abort flag and the interrupt
// counts with their limits.
using SmExeStops = SmExePureStops;

// Runs a frame's code; its value goes to b. The stops of a running plain
// loop are the new run's (null: read anew).
void smExeRun(SmFrame& f, SmValue* b, const SmExeStops* stops, SmValue* args, int pc);
int smExePlainRun(SmFrame& f, int pc, SmValue* args, const SmExeStops& stops);

// What entering a function of the table needs that stays the same from
// call to call, for a function whose symbols are all locals that are not
// virtual, parameters, GLOBAL declarations and cells copied as they are,
// and that fit the room of the frame: the running copy of its symbols with
// every parameter made a reference still to be bound, its parameters in
// symbol order, and the global variables its declarations found while no
// global has been created or removed since.
struct SmEnterParam {
  std::int8_t symbol;
  std::int8_t position;
  std::uint8_t type;
  bool array;
  bool eitherNumber;  // a READONLY INTEGER or REAL takes either type
  const char* name;
};
struct SmEnterPlan {
  const SmFunction* function;
  SmValue** symbols;
  const unsigned char* code;
  int symbolCount;
  int localSize;
  unsigned generation;
  bool simple;
  int params;  // the highest position + 1
  int paramCount;
  int areaCount;
  SmEnterParam param[SM_FRAME_INLINE_CELLS];
  // The run number of the compiled statements' guards shared by the
  // frames of the function entered while nothing they check changed: no
  // general step, the same registry and function table, and arguments of
  // the same kinds (the frames' cells are then the same but for the
  // targets of their parameters, which are as readable).
  std::uint64_t run;
  std::uint64_t steps;
  unsigned builtins;
  unsigned functions;
  std::uint32_t signature;
  // The entry of the cache of decoded code last found for the function
  // (-1: none); it holds while the entry is still the function's code.
  int plainShared;
  std::int8_t areaAt[SM_FRAME_INLINE_CELLS];
  std::int32_t areaOffset[SM_FRAME_INLINE_CELLS];
  // The function has a name, so its calls are traced and indent the trace.
  bool traced;
  SmValue cells[SM_FRAME_INLINE_CELLS];
  // The GLOBAL declarations (symbols) and the variables they found, while
  // the globals' generation stays globalGeneration (globalsFound set).
  int globalCount;
  std::int8_t globalAt[SM_FRAME_INLINE_CELLS];
  SmValue* globals[SM_FRAME_INLINE_CELLS];
  int globalGeneration;
  bool globalsFound;
};
[[gnu::hot, gnu::noinline]] bool smExeCallPlanned(SmFunction* fn, int argc, SmValue* args, SmValue* out,
                                                  const SmExeStops& stops);

[[gnu::noinline]] void smExeCallGeneral(SmFunction* fn, int argc, SmValue* args, SmValue* out, int hostOwned,
                                        const SmExeStops* stops);

[[gnu::noinline, gnu::cold]] void smExeCallAbandoned(SmFunction* fn, int argc, SmValue* args, SmValue* out,
                                                     int hostOwned, const SmExeStops* stops);

[[gnu::noinline]] int smExeCallPure(SmFunction* fn, int argc, SmValue* args, SmValue* out, const SmExeStops* stops);

void smExeCallByName(const char* name, int argc, SmValue* args, SmValue* out);

SmBltEntry* smExeFindBuiltin(const char* name);

SmBltEntry* smExeSiteBuiltin(SmFrame& f, int at, const char* name);

SmFunction* smExeSiteFunction(SmFrame& f, int at, const char* name);

// The text of a stack slot that names or holds a STRING scalar (its
// declared length in maxLen); null for any other slot.
const char* smExeSlotText(SmExeState& e, const SmStackSlot& slot, int* maxLen);

// The built-ins that read strings only and answer an INTEGER (str_length,
// str_maxlength, str_index), called with string scalars of the stack from
// first on: their answer, with no call record, as the built-in gives it.
// False, with nothing done, for any other built-in or argument.
bool smExeStringReader(const SmBltEntry* builtin, int n, const SmStackSlot* first, std::int32_t* answer);
[[gnu::always_inline]] inline bool smExeStringReaderEntry(const SmBltEntry* builtin) {
  const SmBltFunction function = builtin->function;
  return function == SmBltStrLength || function == SmBltStrMaxLength || function == SmBltStrIndex;
}
// What smExeCallBuiltinDirect answers: the general path must run; the
// built-in ran; it ran, read its arguments only and changed nothing the
// guards, call sites and loop records of the running plain loop read.
constexpr int SM_EXE_BUILTIN_REFUSED = 0, SM_EXE_BUILTIN_RAN = 1, SM_EXE_BUILTIN_UNCHANGED = 2;
int smExeCallBuiltinDirect(SmFrame& f, int at, int n, SmValue* args, const SmBltEntry* known = nullptr);

// Runs one call of a function at a new call level. The result goes to out:
// as a temporary of the caller's level (hostOwned 0) or owned by the host.
// A pure numeric function runs on registers (smexepure.h) while no call is
// traced and no debugging option is on; a call from a running plain loop
// (stops given) of a planned function takes smExeCallPlanned.
inline void smExeCall(SmFunction* fn, int argc, SmValue* args, SmValue* out, int hostOwned,
                      const SmExeStops* stops = nullptr) {
  const int pure = smExeCallPure(fn, argc, args, out, stops);
  if (pure != SM_EXE_PURE_REFUSED) {
    if (pure == SM_EXE_PURE_ABANDONED) smExeCallAbandoned(fn, argc, args, out, hostOwned, stops);
    return;
  }
  if (stops && !hostOwned && smExeCallPlanned(fn, argc, args, out, *stops)) return;
  smExeCallGeneral(fn, argc, args, out, hostOwned, stops);
}

// Arguments of a built-in's form for plain numbers, at most.
constexpr int SM_EXE_NUMBER_ARGS = 4;

// The cell at a byte offset of the frame's cells.
[[gnu::always_inline]] inline SmValue* smExePlainSymbol(SmValue* cells, std::int32_t offset) {
  return reinterpret_cast<SmValue*>(reinterpret_cast<char*>(cells) + offset);
}
