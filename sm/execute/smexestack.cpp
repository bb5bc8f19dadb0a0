// Temporaries and the evaluation stack: freeing the temporaries of a call
// level, the call trace, pushing and popping entries, copying results out,
// and the debugging options and memory checks.
#include "sm/execute/smexeframe.h"

namespace {

// Nodes of temporaries kept for reuse, so that listing a temporary seldom
// allocates: a statement lists a few, and they are freed at its end.
constexpr int SM_TEMP_POOL = 256;
// Free nodes hang on smTempPoolFree through next, the field that also links a call level's
// temporaries, so a node may be on one list at a time.
SmTempNode smTempPool[SM_TEMP_POOL];
SmTempNode* smTempPoolFree = nullptr;
bool smTempPoolLinked = false;

// Takes from the pool first and from the heap once all 256 nodes are out. The fields keep whatever
// they held, so the caller must set kind, block and next; the result is null when the heap has no
// room either.
SmTempNode* smExeTempNodeTake() {
  if (!smTempPoolLinked) {
    for (int i = 0; i < SM_TEMP_POOL; ++i) smTempPool[i].next = i + 1 < SM_TEMP_POOL ? &smTempPool[i + 1] : nullptr;
    smTempPoolFree = smTempPool;
    smTempPoolLinked = true;
  }
  if (SmTempNode* node = smTempPoolFree) {
    smTempPoolFree = node->next;
    return node;
  }
  return static_cast<SmTempNode*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmTempNode)));
}

void smExeTempNodeGive(SmTempNode* node) {
  // The address alone tells a pool node from a heap node: pool nodes are static storage and must
  // not reach MEM_FREE.
  if (node >= smTempPool && node < smTempPool + SM_TEMP_POOL) {
    node->next = smTempPoolFree;
    smTempPoolFree = node;
  } else {
    MEM_FREE(MEM_APPL_SM, node);
  }
}

}  // namespace

// Empties the list and leaves the caller's head null, so a second call on it does nothing.
void smExeFreeTemps(SmTempNode*& list) {
  while (list) {
    // Read before the node is given back, since smExeTempNodeGive overwrites the next of a pool
    // node.
    SmTempNode* next = list->next;
    if (smExeDebug.memoryTrace) {
      char line[64];
      std::snprintf(line, sizeof line, "TempFree %d 0x%lx", list->kind,
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(list->block)));
      SmTraceWrite(line);
    }
    // Only blocks of these kinds are owned by the list; for another kind the node goes and the
    // block is left alone.
    if (list->block && (list->kind == 1 || list->kind == 3 || list->kind == 5 || list->kind == 6))
      MEM_FREE(MEM_APPL_SM, list->block);
    smExeTempNodeGive(list);
    list = next;
  }
}

namespace {

// Milliseconds since local midnight.
long smExeTraceClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const long ms =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  // 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
  return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 1000L + ms;
}

}  // namespace

// The call (entering) or exit trace line of a script function (or, with builtin set, of a
// built-in), at the indentation of the calls running.
void smExeTraceCall(const char* name, int entering, bool builtin) {
  // Without the flag for this kind of line the bare "Call Timestamp" or "Exit Timestamp" form is
  // written, even when no flag is set at all, so callers test the mask before they call.
  const int mask = SmTraceMask();
  const std::string indent(static_cast<size_t>(smExeTraceDepth), ' ');
  const int shown = builtin ? (entering ? SM_TRACE_BUILTIN_CALLS : SM_TRACE_BUILTIN_EXITS)
                            : (entering ? SM_TRACE_CALLS : SM_TRACE_EXITS);
  const char* form = entering ? "%s[Call to   %s]" : "%s[Exit from %s]";
  char line[200];
  line[0] = '\0';
  if ((mask & shown) && (mask & SM_TRACE_TIMESTAMP)) {
    const int n = std::snprintf(line, sizeof line, form, indent.c_str(), name);
    // snprintf returns the length the whole text would have had: for a cut line that is 200 or
    // more, and the remaining size below would wrap round.
    if (n > 0 && n < static_cast<int>(sizeof line))
      std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "; Timestamp: %ld", smExeTraceClock());
  } else if (mask & shown) {
    std::snprintf(line, sizeof line, form, indent.c_str(), name);
  } else {
    std::snprintf(line, sizeof line, "%s Timestamp: %ld", entering ? "Call" : "Exit", smExeTraceClock());
  }
  SmTraceWrite(line);
}

// A built-in call under the trace: its call line, one blank more while it runs, its exit line.
[[gnu::noinline, gnu::cold]] void smExeBuiltinRunTraced(const SmBltEntry* entry, int argc, SmValue* argv,
                                                        SmValue* result) {
  if (SmTraceMask() & (SM_TRACE_BUILTIN_CALLS | SM_TRACE_TIMESTAMP)) smExeTraceCall(entry->name, 1, true);
  smExeTraceIndent(1);
  smExeBuiltinCall(entry, argc, argv, result);
  smExeTraceIndent(-1);
  // The mask is read anew, so the exit line follows the flags as they stand after the built-in has
  // run.
  if (SmTraceMask() & (SM_TRACE_BUILTIN_EXITS | SM_TRACE_TIMESTAMP)) smExeTraceCall(entry->name, 0, true);
}

// The name of the cell a slot stands for; null for a scalar.
const char* smStackNameAt(int at) {
  const SmExeState& e = smExe();
  const SmStackSlot& slot = e.slots[at];
  // A symbol slot never fills the cell array at its position, which may still hold an earlier
  // entry's cell; the name must come from the symbol.
  if (slot.kind == SM_ENTRY_SYMBOL) return slot.v.symbol->name;
  if (slot.kind == SM_ENTRY_REF || slot.kind == SM_ENTRY_VALUE) return e.cells[at].name;
  return nullptr;
}

// Numeric operand: true with its type (INTEGER or REAL) and value.
bool smEntryNumber(SmStackEntry& entry, int* type, std::int32_t* i, float* r) {
  SmValue* data = smEntryData(entry);
  const int t = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  // Whole arrays are refused along with other types. The outputs are still set, to INTEGER 0, so a
  // caller that goes on has defined values.
  if (!data || data->bounds || (t != SM_TYPE_INTEGER && t != SM_TYPE_REAL)) {
    SmMsgCodeName(104, 7000113, entry.cell.name);
    *type = SM_TYPE_INTEGER;
    *i = 0;
    *r = 0.0f;
    return false;
  }
  const void* p = SmSymbDataPtr(data);
  *type = t;
  // On success only the output that the type names is written; the other keeps what the caller had
  // in it.
  if (t == SM_TYPE_INTEGER)
    std::memcpy(i, p, sizeof *i);
  else
    std::memcpy(r, p, sizeof *r);
  return true;
}

// An INTEGER is accepted with message 101 and counts as true when not 0, so 5 gives 1. Other
// types, arrays and missing data give message 104 and false.
int smEntryLogical(SmStackEntry& entry) {
  SmValue* data = smEntryData(entry);
  const int t = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  if (data && !data->bounds && (t == SM_TYPE_LOGICAL || t == SM_TYPE_INTEGER)) {
    std::int32_t v;
    std::memcpy(&v, SmSymbDataPtr(data), sizeof v);
    if (t == SM_TYPE_INTEGER) SmMsgCodeName(101, 7000131, entry.cell.name);
    return v != 0;
  }
  SmMsgCodeName(104, 7000113, entry.cell.name);
  return 0;
}

// Copies a value into the host's cell, which owns the copy afterwards.
void smExeCopyOut(SmValue* source, SmValue* result) {
  SmValue* data = SmSymbResolve(source);
  // Set up before the first return, so that a source without data or type still leaves the host a
  // valid cell.
  SmSymbInit(result);
  if (!data) return;
  const int type = data->dataType & SM_TYPE_MASK;
  if (type == SM_TYPE_NONE) return;
  // A scalar array element travels by value: the host's cell holds no block for it.
  const bool byPointer = data->bounds || type == SM_TYPE_STRING;
  result->storageClass = SM_CLASS_TEMPORARY;
  result->maxLen = data->maxLen;
  if (!byPointer) {
    result->dataType = static_cast<std::uint8_t>(type);
    // An element's cell holds a pointer into its array, so the four bytes are fetched through it;
    // copying the value itself would hand the host that pointer.
    if (data->storageClass == SM_CLASS_ELEMENT) {
      if (const void* from = SmSymbDataPtr(data)) std::memcpy(&result->value, from, 4);
    } else {
      result->value = data->value;
    }
    return;
  }
  long long count = SmBltArrayCount(data);
  if (count < 1) count = 1;
  // Each STRING element takes its declared length and an end byte: 3 elements of length 10 need 33
  // bytes. The product is kept in 64 bits so that the limit below sees its true size.
  const long long element = type == SM_TYPE_STRING ? data->maxLen + 1LL : 4;
  const long long size = count * element;
  void* block = size > 0 && size < 0x7fffffff ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(size)) : nullptr;
  std::int32_t* bounds = nullptr;
  if (block && data->bounds) {
    int dims = data->bounds[0];
    // bounds[0] is the number of dimensions, raised by SM_VIRTUAL_DIMS for a virtual array. The
    // copy carries the plain number, followed by two words for each dimension: 2 dimensions take
    // 20 bytes.
    if (dims >= SM_VIRTUAL_DIMS) dims -= SM_VIRTUAL_DIMS;
    if (dims < 0) dims = 0;
    const unsigned bytes = static_cast<unsigned>(dims * 8 + 4);
    bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, bytes));
    if (bounds) {
      std::memcpy(bounds, data->bounds, bytes);
      bounds[0] = dims;
    }
  }
  // Bounds are only allocated once the block exists, so the block is all there can be to free
  // here.
  if (!block || (data->bounds && !bounds)) {
    if (block) MEM_FREE(MEM_APPL_SM, block);
    SmMsgCode(204, 7000065);
    result->storageClass = SM_CLASS_EMPTY;
    return;
  }
  const void* from = SmSymbDataPtr(data);
  if (from)
    std::memcpy(block, from, static_cast<size_t>(size));
  else
    std::memset(block, 0, static_cast<size_t>(size));
  // Ends the last text whatever the source held in that byte.
  if (type == SM_TYPE_STRING) static_cast<char*>(block)[size - 1] = '\0';
  result->dataType = static_cast<std::uint8_t>(type);
  result->bounds = bounds;
  result->value.p = block;
}

void SmExeTempAdd(int level, int kind, void* block) {
  SmExeState& e = smExe();
  SmTempNode* node = smExeTempNodeTake();
  if (!node) {
    SmMsgCode(104, 7000065);
    return;
  }
  node->kind = kind;
  node->block = block;
  if (smExeDebug.memoryTrace) {
    char line[80];
    std::snprintf(line, sizeof line, "TempAdd %d %d 0x%lx", level, kind,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(block)));
    SmTraceWrite(line);
  }
  // Level 0 is the running call, 1 its caller. At depth 2, level 1 lists the block under calls[1],
  // while level 3 or a negative level lists it as global, to outlive the calls.
  const int at = e.depth - level;
  SmTempNode** list = (level < 0 || at < 0) ? &e.globalTemps : &e.calls[at].temps;
  node->next = *list;
  *list = node;
}

void SmExeTempFix(void* oldBlock, void* newBlock) {
  SmExeState& e = smExe();
  if (smExeDebug.memoryTrace) {
    char line[80];
    std::snprintf(line, sizeof line, "TempFix 0x%lx 0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(oldBlock)),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(newBlock)));
    SmTraceWrite(line);
  }
  // A listed block that has moved must be renamed here, or freeing its list would free the old
  // address. Each match is replaced, in whichever list it lies.
  const auto fix = [oldBlock, newBlock](SmTempNode* node) {
    for (; node; node = node->next)
      if (node->block == oldBlock) node->block = newBlock;
  };
  for (int level = 0; level <= e.depth; ++level) fix(e.calls[level].temps);
  fix(e.globalTemps);
}

void SmTraceIndent(int n) { smExeTraceIndent(n); }

void SmExeDebugOptionsChanged() {
  const SmIdebugSettings& d = SmDirIdebug();
  smExeDebug.trace = d.trace;
  smExeDebug.memVerify = d.memVerify;
  smExeDebug.picketCheck = d.picketCheck;
  smExeDebug.picketGen = d.picketGen;
  smExeDebug.memoryTrace = d.memoryTrace;
  // The low four bits of memVerify are the mode that says when to verify: 34 has mode 2 and turns
  // inspection on, 32 alone does not.
  smExeDebug.inspect = (d.trace || (d.memVerify & 15) != 0) ? 1 : 0;
  smExeDebug.general =
      smExeDebug.inspect || smExeDebug.picketGen || smExeDebug.picketCheck || (smExeDebug.memVerify & 15) != 0;
}

int SmExeVerifyMemory() {
  const int bits = smExeDebug.memVerify & (SM_MEMVER_MALLOC | SM_MEMVER_PICKET);
  int passed = 1;
  // With the MALLOC bit alone the pickets are not looked at; in the other cases they are, and with
  // both bits both checks must pass.
  if (bits == SM_MEMVER_MALLOC) {
    passed = MemDebugAvailable();
  } else {
    passed = MemCheckPickets() & 1;
    if (bits & SM_MEMVER_MALLOC) passed = passed && MemDebugAvailable();
  }
  if (passed) return 1;
  SmOutError("Memory verification error detected, clearing memcheck");
  SmOutMessageEnd();
  SmTraceback(0);
  SmDirIdebugClearMemVerify();
  return 0;
}

// Returns 0 only for a damaged guard; a value that has no guards to check counts as intact.
int SmFuncDynCheck(SmValue* value) {
  if (!smExeDebug.picketGen) return 1;
  SmValue* v = SmSymbResolve(value);
  if (!v) return 1;
  switch (v->storageClass) {
    case SM_CLASS_LOCAL:
    case SM_CLASS_STATIC_CELL:
    case SM_CLASS_CLASS_CELL:
    case SM_CLASS_GLOBAL:
      break;
    default:
      return 1;
  }
  if (!(v->flags & SM_FLAG_GUARDED) || !v->value.p || (v->dataType & SM_TYPE_UNEVALUATED)) return 1;
  if (smExeDebug.trace) {
    char line[80];
    std::snprintf(line, sizeof line, "--Checking picket on %s", v->name ? v->name : "");
    SmTraceWrite(line);
  }
  bool needs = false;
  long long bytes = 0;
  SmStorageSize(v, &needs, &bytes);
  const unsigned char* data = static_cast<const unsigned char*>(v->value.p);
  // The guard behind the data starts at the next multiple of four bytes: 10 bytes of data put it
  // at data + 12. The one in front ends right at data.
  const unsigned char* after = data + (bytes + 3) / 4 * 4;
  bool intact = true;
  for (int i = 0; i < SM_GUARD_BYTES; ++i)
    if (data[i - SM_GUARD_BYTES] != SM_PICKET_BEFORE || after[i] != SM_PICKET_AFTER) intact = false;
  if (intact) return 1;
  SmMsgCodeName(103, 7000011, v->name ? v->name : "");
  return 0;
}

// Frees the temporaries of the running call while its record stays in place; smExeRecordPop later
// frees those added since.
void SmExeTempFreeLevel() {
  SmExeState& e = smExe();
  if (e.depth >= 0 && e.calls[e.depth].temps) smExeFreeTemps(e.calls[e.depth].temps);
}

void SmExeTempFreeGlobal() { smExeFreeTemps(smExe().globalTemps); }

// Counts the entries of the current level only, not those its callers hold below base.
int SmStackDepth() { return smExe().top - smExe().base; }

void SmStackRestoreBase() {
  SmExeState& e = smExe();
  // Drops what the current level pushed and keeps the callers' entries. Blocks behind the entries
  // are not freed here; that is left to the lists of temporaries.
  e.top = e.base;
}

void SmStackReset() {
  SmExeState& e = smExe();
  // Drops the entries of all levels at once; the call records and the depth stay as they are.
  e.top = 0;
  e.base = 0;
}
