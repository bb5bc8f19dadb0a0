// Calls and frames: checking arguments, entering and leaving a frame (by the
// general steps or from a plan made once per function), the call paths
// (registers, planned, general), call sites and direct built-in calls, and
// the host's calls by name.
#include <cassert>

#include "sm/execute/smexe.h"
#include "sm/execute/smexenum.h"
#include "sm/misc/smbltstr.h"
#include "sm/misc/smio.h"

namespace {

// A copy of the value whose storage is listed as a temporary of the call
// level `level` above the current one (the global list when there is none).
void smExeCopyTemp(SmValue* source, SmValue* out, int level) {
  smExeCopyOut(source, out);
  const bool byPointer = out->bounds || (out->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
  if (!byPointer) return;
  const int at = smExe().depth - level < 0 ? -1 : level;
  if (out->value.p) SmExeTempAdd(at, 5, out->value.p);
  if (out->bounds) SmExeTempAdd(at, 3, out->bounds);
  out->flags = static_cast<std::uint16_t>(out->flags | SM_FLAG_TEMP_COPY);
}

// Parameters of a script function checked against the arguments; false
// after 7000001, 7000002 or 7000003.
bool smExeCheckArguments(SmFunction* function, int argc, SmValue* args) {
  int params = 0;
  for (int i = 0; i < function->symbolCount; ++i) {
    const SmValue* p = function->symbols[i];
    if (p->storageClass != SM_CLASS_ARGUMENT && p->storageClass != SM_CLASS_READONLY_ARG) continue;
    const int position = p->value.i;
    if (position + 1 > params) params = position + 1;
    if (position >= argc) continue;
    SmValue* a = SmSymbResolve(&args[position]);
    const int pt = p->dataType & SM_TYPE_MASK, at = a ? a->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
    const bool readonlyNumber = p->storageClass == SM_CLASS_READONLY_ARG &&
                                (pt == SM_TYPE_INTEGER || pt == SM_TYPE_REAL) &&
                                (at == SM_TYPE_INTEGER || at == SM_TYPE_REAL);
    if (!a || (p->bounds != nullptr) != (a->bounds != nullptr) || (pt != at && !readonlyNumber)) {
      SmMsgCodeName(103, 7000001, p->name);
      return false;
    }
  }
  if (params > argc) {
    SmMsgCode(103, 7000002);
    return false;
  }
  if (params < argc) {
    SmMsgCode(103, 7000003);
    return false;
  }
  return true;
}

// Builds the running copy of a function's symbols: local storage, global
// references bound, arguments referring to the caller's values. False
// after a reported failure.
// A global of the type, length and bounds a GLOBAL declaration gives.
bool smExeGlobalMatches(const SmValue* global, const SmValue* symbol) {
  const int type = symbol->dataType & SM_TYPE_MASK;
  if ((global->dataType & SM_TYPE_MASK) != type) return false;
  if (type == SM_TYPE_STRING && !(symbol->flags & SM_FLAG_VIRTUAL_STRING) && global->maxLen != symbol->maxLen)
    return false;
  if (!global->bounds || !symbol->bounds) return !global->bounds && !symbol->bounds;
  if (global->bounds[0] >= SM_VIRTUAL_DIMS && symbol->bounds[0] >= SM_VIRTUAL_DIMS) return true;
  if (global->bounds[0] != symbol->bounds[0] || symbol->bounds[0] < 0 || symbol->bounds[0] > 20) return false;
  for (int k = 1; k <= 2 * symbol->bounds[0]; ++k)
    if (global->bounds[k] != symbol->bounds[k]) return false;
  return true;
}

// A local whose data lies in the frame's local area: a STRING or an array
// that is not virtual.
bool smExeLocalArea(const SmValue* symbol) {
  if (symbol->storageClass != SM_CLASS_LOCAL) return false;
  if (symbol->bounds && symbol->bounds[0] >= SM_VIRTUAL_DIMS) return false;
  if (symbol->flags & SM_FLAG_VIRTUAL_STRING) return false;
  return symbol->bounds || (symbol->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
}

bool smExeFrameEnter(SmFrame& f, int argc, SmValue* args) {
  SmFunction* fn = f.function;
  f.localHeld = 0;
  const int n = fn->symbolCount;
  bool resolved = true;
  // Memory checks and pickets see every block of a frame in the allocator.
  const bool inlineRoom = !smExeDebug.picketGen && !smExeDebug.picketCheck && smExeVerifyMode() == 0;
  if (n > 0 && inlineRoom && n <= SM_FRAME_INLINE_CELLS) {
    f.cells = f.inlineCells;
  } else if (n > 0) {
    f.cells = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n * sizeof(SmValue))));
    if (!f.cells) {
      SmMsgCode(204, 7000065);
      return false;
    }
  }
  // With picket generation each local area lies between 16 bytes of 0xAB
  // and 16 of 0xCD, laid out in symbol order.
  const bool pickets = smExeDebug.picketGen && fn->localSize > 0;
  long long localBytes = (static_cast<long long>(fn->localSize) + 3) / 4 * 4, picketedBytes = 0;
  for (int i = 0; pickets && i < n; ++i) {
    if (!smExeLocalArea(fn->symbols[i])) continue;
    bool needs = false;
    long long bytes = 0;
    SmStorageSize(fn->symbols[i], &needs, &bytes);
    picketedBytes += (bytes + 3) / 4 * 4 + 2 * SM_GUARD_BYTES;
  }
  if (picketedBytes > localBytes) localBytes = picketedBytes;
  if (fn->localSize > 0) {
    // A block of 2 GB or more, or one that would take the local areas of
    // the running calls past their total, is not allocated.
    if (localBytes > 0x7fffffff || !SmExeMemoryTake(localBytes)) {
      SmMsgCode(204, 7000065);
      return false;
    }
    f.localHeld = localBytes;
    const unsigned size = static_cast<unsigned>(localBytes);
    f.local = inlineRoom && !pickets && size <= SM_FRAME_INLINE_LOCAL
                  ? f.inlineLocal
                  : static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, size));
    if (!f.local) {
      SmMsgCode(204, 7000065);
      return false;
    }
    std::memset(f.local, 0, size);
  }
  long long picketAt = 0;
  for (int i = 0; i < n; ++i) {
    SmValue& c = f.cells[i];
    c = *fn->symbols[i];
    c.flags &= static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
    switch (c.storageClass) {
      case SM_CLASS_LOCAL: {
        const bool isVirtualArray = c.bounds && c.bounds[0] >= SM_VIRTUAL_DIMS;
        const bool isVirtualString = (c.flags & SM_FLAG_VIRTUAL_STRING) != 0;
        if (isVirtualArray || isVirtualString) f.virtualLocals = true;
        if (isVirtualArray) {
          std::int32_t* bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, 36));
          if (!bounds) {
            SmMsgCode(204, 7000065);
            c.bounds = nullptr;
            return false;
          }
          std::memset(bounds, 0, 36);
          bounds[0] = SM_VIRTUAL_DIMS;
          c.bounds = bounds;
          c.value.p = nullptr;
        } else if (isVirtualString) {
          c.value.p = MEM_ALLOC(MEM_APPL_SM, 4);
          if (!c.value.p) {
            SmMsgCode(204, 7000065);
            return false;
          }
          std::memset(c.value.p, 0, 4);
          c.maxLen = 1;
        } else if (c.bounds || (c.dataType & SM_TYPE_MASK) == SM_TYPE_STRING) {
          if (pickets) {
            bool needs = false;
            long long bytes = 0;
            SmStorageSize(&c, &needs, &bytes);
            char* area = f.local + picketAt + SM_GUARD_BYTES;
            const long long rounded = (bytes + 3) / 4 * 4;
            std::memset(area - SM_GUARD_BYTES, SM_PICKET_BEFORE, SM_GUARD_BYTES);
            std::memset(area + rounded, SM_PICKET_AFTER, SM_GUARD_BYTES);
            picketAt += rounded + 2 * SM_GUARD_BYTES;
            c.value.p = area;
            c.flags = static_cast<std::uint16_t>(c.flags | SM_FLAG_GUARDED);
          } else {
            c.value.p = f.local + c.value.i;
          }
        }
        break;
      }
      case SM_CLASS_GLOBAL_REF: {
        SmValue* global = SmSymbFindGlobal(c.name);
        if (global && !smExeGlobalMatches(global, &c)) {
          // Another declaration of the global: redefined unless a function
          // that has run uses the one there is.
          if (SmFuncGlobalUsedElsewhere(c.name, fn)) {
            SmMsgCodeName(104, 7000106, c.name);
            c.value.ref = nullptr;
            c.storageClass = SM_CLASS_DEAD;
            resolved = false;
            break;
          }
          std::string line = "Overwriting global variable ";
          for (const char* p = c.name; *p; ++p) line += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
          SmOutInfo(line.c_str());
          SmSymbReplaceGlobal(c.name);
          global = nullptr;
        }
        if (!global) {
          // Created when missing, with the declared type, length and bounds.
          int lower[20], upper[20];
          int dims = 0;
          if (c.bounds) {
            dims = c.bounds[0] >= SM_VIRTUAL_DIMS ? SM_VIRTUAL_DIMS : c.bounds[0];
            for (int d = 0; d < dims && d < 20; ++d) {
              lower[d] = c.bounds[2 * d + 1];
              upper[d] = c.bounds[2 * d + 2];
            }
          }
          const int inFunction = SmSymbInFunction();
          if (!inFunction) {
            const int id = SmDeclare(c.name, SM_CLASS_GLOBAL, c.dataType & SM_TYPE_MASK, c.maxLen,
                                     c.flags & SM_FLAG_VIRTUAL_STRING, dims, lower, upper);
            global = id >= 0 ? SmSymbFindGlobal(c.name) : nullptr;
          }
        }
        if (!global) {
          SmMsgCodeName(104, 7000106, c.name);
          c.value.ref = nullptr;
          c.storageClass = SM_CLASS_DEAD;
          resolved = false;
        } else {
          c.value.ref = global;
        }
        break;
      }
      case SM_CLASS_ARGUMENT:
      case SM_CLASS_READONLY_ARG: {
        const int position = c.value.i;
        SmValue* target = position < argc ? SmSymbResolve(&args[position]) : nullptr;
        c.bounds = target ? target->bounds : nullptr;
        c.maxLen = target ? target->maxLen : 0;
        if (c.storageClass == SM_CLASS_READONLY_ARG) c.flags = static_cast<std::uint16_t>(c.flags | SM_FLAG_READONLY);
        c.storageClass = SM_CLASS_CALLER_REF;
        c.value.ref = target;
        break;
      }
      default:
        break;
    }
  }
  if (resolved) fn->stateFlags |= SM_FUNC_RESOLVED;
  return true;
}

constexpr int SM_ENTER_PLANS = 64;
SmEnterPlan smEnterPlans[SM_ENTER_PLANS];

// The plan of a function, made when the function's code, symbols or the
// table have changed; null when the function is not held in the table.
SmEnterPlan* smExeEnterPlan(const SmFunction* fn) {
  SmEnterPlan& plan = smEnterPlans[(reinterpret_cast<std::uintptr_t>(fn) >> 4) % SM_ENTER_PLANS];
  const unsigned generation = SmFuncGeneration();
  if (plan.function == fn && plan.generation == generation && plan.symbols == fn->symbols && plan.code == fn->code &&
      plan.symbolCount == fn->symbolCount && plan.localSize == fn->localSize)
    return &plan;
  if (!SmFuncHeld(fn)) return nullptr;
  plan = SmEnterPlan{};
  plan.plainShared = -1;
  plan.function = fn;
  plan.generation = generation;
  plan.symbols = fn->symbols;
  plan.code = fn->code;
  plan.symbolCount = fn->symbolCount;
  plan.localSize = fn->localSize;
  plan.traced = fn->name[0] != '*' && fn->name[0] != '\0';
  const int n = fn->symbolCount;
  plan.simple = n >= 0 && n <= SM_FRAME_INLINE_CELLS && fn->localSize >= 0 &&
                (static_cast<long long>(fn->localSize) + 3) / 4 * 4 <= SM_FRAME_INLINE_LOCAL;
  for (int i = 0; plan.simple && i < n; ++i) {
    SmValue& c = plan.cells[i];
    c = *fn->symbols[i];
    c.flags &= static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
    switch (c.storageClass) {
      case SM_CLASS_LOCAL:
        if ((c.bounds && c.bounds[0] >= SM_VIRTUAL_DIMS) || (c.flags & SM_FLAG_VIRTUAL_STRING)) {
          plan.simple = false;
        } else if (c.bounds || (c.dataType & SM_TYPE_MASK) == SM_TYPE_STRING) {
          plan.areaAt[plan.areaCount] = static_cast<std::int8_t>(i);
          plan.areaOffset[plan.areaCount++] = c.value.i;
        }
        break;
      case SM_CLASS_GLOBAL_REF:
        plan.globalAt[plan.globalCount++] = static_cast<std::int8_t>(i);
        c.value.ref = nullptr;
        break;
      case SM_CLASS_ARGUMENT:
      case SM_CLASS_READONLY_ARG: {
        const int position = c.value.i;
        if (position < 0 || position >= SM_FRAME_ARGS) {
          plan.simple = false;
          break;
        }
        if (position + 1 > plan.params) plan.params = position + 1;
        const int type = c.dataType & SM_TYPE_MASK;
        const bool readonly = c.storageClass == SM_CLASS_READONLY_ARG;
        plan.param[plan.paramCount++] = SmEnterParam{static_cast<std::int8_t>(i),
                                                     static_cast<std::int8_t>(position),
                                                     static_cast<std::uint8_t>(type),
                                                     c.bounds != nullptr,
                                                     readonly && (type == SM_TYPE_INTEGER || type == SM_TYPE_REAL),
                                                     c.name};
        if (readonly) c.flags = static_cast<std::uint16_t>(c.flags | SM_FLAG_READONLY);
        c.storageClass = SM_CLASS_CALLER_REF;
        c.bounds = nullptr;
        c.maxLen = 0;
        c.value.ref = nullptr;
        break;
      }
      default:
        break;
    }
  }
  return &plan;
}

// The global variables of a plan's GLOBAL declarations, found again when a
// global has been created or removed since; false when one is missing or
// of another type, length or bounds (the general steps create or redefine
// it).
bool smExePlanGlobals(SmEnterPlan& plan) {
  if (plan.globalCount == 0) return true;
  const int generation = SmSymbGlobalGeneration();
  if (plan.globalsFound && plan.globalGeneration == generation) return true;
  plan.globalsFound = false;
  for (int k = 0; k < plan.globalCount; ++k) {
    const SmValue& c = plan.cells[plan.globalAt[k]];
    SmValue* global = SmSymbFindGlobal(c.name);
    if (!global || !smExeGlobalMatches(global, &c)) return false;
    plan.globals[k] = global;
  }
  plan.globalGeneration = generation;
  plan.globalsFound = true;
  return true;
}

// The plan's GLOBAL declarations bound to their variables in the running
// copy of the symbols.
[[gnu::always_inline]] inline void smExePlanBindGlobals(const SmEnterPlan& plan, SmValue* cells) {
  for (int k = 0; k < plan.globalCount; ++k) cells[plan.globalAt[k]].value.ref = plan.globals[k];
}

// Checks the arguments and builds the running copy of a simple function's
// symbols in the frame's own room, as smExeCheckArguments and
// smExeFrameEnter do; false after 7000001, 7000002 or 7000003.
bool smExeFrameEnterPlanned(SmFrame& f, SmEnterPlan& plan, int argc, SmValue* args) {
  SmValue* cells = f.inlineCells;
  std::uint32_t signature = 0;
  for (int i = 0; i < plan.symbolCount; ++i) cells[i] = plan.cells[i];
  smExePlanBindGlobals(plan, cells);
  for (int k = 0; k < plan.paramCount; ++k) {
    const SmEnterParam& p = plan.param[k];
    if (p.position >= argc) continue;
    SmValue* a = SmSymbResolve(&args[p.position]);
    const int at = a->dataType & SM_TYPE_MASK;
    if ((a->bounds != nullptr) != p.array ||
        (at != p.type && !(p.eitherNumber && (at == SM_TYPE_INTEGER || at == SM_TYPE_REAL)))) {
      SmMsgCodeName(103, 7000001, p.name);
      return false;
    }
    SmValue& c = cells[p.symbol];
    c.bounds = a->bounds;
    c.maxLen = a->maxLen;
    c.value.ref = a;
    signature |= static_cast<std::uint32_t>(smNumRefReadable(a) ? a->dataType : 0) << (2 * k);
  }
  if (plan.params > argc) {
    SmMsgCode(103, 7000002);
    return false;
  }
  if (plan.params < argc) {
    SmMsgCode(103, 7000003);
    return false;
  }
  f.cells = plan.symbolCount > 0 ? cells : nullptr;
  if (plan.localSize > 0) {
    f.local = f.inlineLocal;
    std::memset(f.local, 0, static_cast<size_t>((static_cast<long long>(plan.localSize) + 3) / 4 * 4));
    for (int k = 0; k < plan.areaCount; ++k) cells[plan.areaAt[k]].value.p = f.local + plan.areaOffset[k];
  }
  f.function->stateFlags |= SM_FUNC_RESOLVED;
  // A frame at the depth limit reports the calls its expanded functions
  // make: it takes a run of its own.
  const unsigned builtins = SmBltGeneration(), functions = SmFuncGeneration();
  if (smExe().depth + 1 >= SM_EXE_MAX_DEPTH) {
    f.planRun = 0;
    return true;
  }
  if (!plan.run || plan.steps != smExeGeneralSteps || plan.signature != signature || plan.builtins != builtins ||
      plan.functions != functions) {
    plan.run = smNumNewRun();
    plan.steps = smExeGeneralSteps;
    plan.signature = signature;
    plan.builtins = builtins;
    plan.functions = functions;
  }
  f.planRun = plan.run;
  f.planSteps = smExeGeneralSteps;
  return true;
}

void smExeFrameLeave(SmFrame& f) {
  // A frame gives back exactly the bytes it counted when it was entered.
  assert(f.localHeld >= 0 && f.localHeld <= SmExeMemoryHeld());
  SmExeMemoryGive(f.localHeld);
  f.localHeld = 0;
  if (f.plan && !f.command.data) {
    // Everything but the decoded code and the SWITCH strings lies in the frame.
    for (int i = 0; i < f.controlCount; ++i) smExeSwitchFree(f.controls[i]);
    if (f.controls && f.controls != f.inlineControls) MEM_FREE(MEM_APPL_SM, f.controls);
    if (f.plain && f.plainShared >= 0)
      --smPlainCache[f.plainShared].users;
    else if (f.plain)
      MEM_FREE(MEM_APPL_SM, f.plain);
    f.plain = nullptr;
    f.controls = nullptr;
    f.cells = nullptr;
    f.local = nullptr;
    return;
  }
  SmFunction* fn = f.function;
  for (int i = 0; f.virtualLocals && f.cells && i < fn->symbolCount; ++i) {
    SmValue& c = f.cells[i];
    if (c.storageClass != SM_CLASS_LOCAL) continue;
    if (c.bounds && c.bounds[0] >= SM_VIRTUAL_DIMS - 0 && c.bounds != fn->symbols[i]->bounds) {
      SmVirtualUncharge(c.value.p);
      if (c.value.p) MEM_FREE(MEM_APPL_SM, c.value.p);
      MEM_FREE(MEM_APPL_SM, c.bounds);
    } else if ((c.flags & SM_FLAG_VIRTUAL_STRING) && c.value.p) {
      SmVirtualUncharge(c.value.p);
      MEM_FREE(MEM_APPL_SM, c.value.p);
    }
  }
  for (int i = 0; i < f.controlCount; ++i) smExeSwitchFree(f.controls[i]);
  if (f.command.data) SmDynStrRelease(&f.command);
  if (f.controls && f.controls != f.inlineControls) MEM_FREE(MEM_APPL_SM, f.controls);
  if (f.cells && f.cells != f.inlineCells) MEM_FREE(MEM_APPL_SM, f.cells);
  if (f.local && f.local != f.inlineLocal) MEM_FREE(MEM_APPL_SM, f.local);
  if (f.plain && f.plainShared >= 0)
    --smPlainCache[f.plainShared].users;
  else if (f.plain)
    MEM_FREE(MEM_APPL_SM, f.plain);
  f.plain = nullptr;
  f.controls = nullptr;
  f.cells = nullptr;
  f.local = nullptr;
}

// SmSymbInit field by field.
[[gnu::always_inline]] inline void smExeInitCell(SmValue* cell) {
  cell->index = -1;
  cell->storageClass = 0;
  cell->dataType = 0;
  cell->name = nullptr;
  cell->flags = 0;
  cell->maxLen = 0;
  cell->bounds = nullptr;
  cell->value.p = nullptr;
}

// SmSymbResolve, always inlined.
[[gnu::always_inline]] inline SmValue* smExeResolve(SmValue* cell) {
  while (SmValueIsReference(cell) && cell->value.ref) cell = cell->value.ref;
  return cell;
}

// The value of a call's run (b) to its cell out (initialised; null: none).
[[gnu::always_inline]] inline void smExeCallResult(SmValue* b, SmValue* out, int hostOwned) {
  const SmValue* resultData = smExeResolve(b);
  const int resultType = resultData ? resultData->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  if (out && resultData && resultData->storageClass != SM_CLASS_ELEMENT && !resultData->bounds &&
      resultType != SM_TYPE_NONE && resultType != SM_TYPE_STRING) {
    // A scalar that is no string: its copy holds no storage.
    out->storageClass = SM_CLASS_TEMPORARY;
    out->dataType = static_cast<std::uint8_t>(resultType);
    out->maxLen = resultData->maxLen;
    out->value = resultData->value;
  } else if (out && (b->dataType & SM_TYPE_MASK) != SM_TYPE_NONE) {
    if (hostOwned)
      smExeCopyOut(b, out);
    else
      smExeCopyTemp(b, out, 1);
  }
}

// What ends every run of a script function's frame: the appended string's
// length forgotten, the arguments' pickets checked when asked, and the
// function no longer running once its last frame ends.
[[gnu::always_inline]] inline void smExeRunEnded(SmFunction* fn, int argc, SmValue* args) {
  smExeForgetAppendLength();
  if (smExeDebug.picketCheck)
    for (int i = 0; i < argc; ++i) SmFuncDynCheck(&args[i]);
  if (--fn->spare1 <= 0) {
    fn->spare1 = 0;
    fn->stateFlags &= ~SM_FUNC_RUNNING;
  }
}

}  // namespace

// A call from a running plain loop of a function whose entry plan holds
// (smExeEnterPlan) and whose code the plain loop has decoded, while no
// call is traced, no memory check, picket or instruction trace is on and
// no stop is due: smExeCall's steps for that case alone, with the frame
// entered from the plan. False, with nothing done, when the general call
// must run; it reports what refuses the call.
[[gnu::hot, gnu::noinline]] bool smExeCallPlanned(SmFunction* fn, int argc, SmValue* args, SmValue* out,
                                                  const SmExeStops& stops) {
  SmEnterPlan& plan = smEnterPlans[(reinterpret_cast<std::uintptr_t>(fn) >> 4) % SM_ENTER_PLANS];
  if (plan.function != fn || plan.generation != SmFuncGeneration() || !plan.simple || plan.plainShared < 0 ||
      plan.params != argc || plan.code != fn->code || plan.symbols != fn->symbols ||
      plan.symbolCount != fn->symbolCount || plan.localSize != fn->localSize || smExeDebug.general)
    return false;
  SmExeState& e = smExe();
  // A frame at the depth limit takes the general path, which gives it a
  // run of its own for the calls its expanded functions make.
  if (e.depth + 1 >= SM_EXE_MAX_DEPTH || *stops.abort || *stops.interrupts >= stops.runLimit ||
      *stops.secondInterrupts >= stops.secondLimit)
    return false;
  const int controls = fn->controlRecords;
  if (controls > SM_FRAME_INLINE_CONTROLS || (fn->stateFlags & SM_FUNC_GLOBAL)) return false;
  SmPlainCacheEntry& entry = smPlainCache[plan.plainShared];
  SmPlainInsn* const insns = entry.insns;
  if (!insns || entry.function != fn || entry.source != plan.code || entry.generation != plan.generation ||
      entry.length != fn->codeLength || entry.length <= 0 || insns[0].general)
    return false;
  if (plan.traced && (SmTraceMask() & (SM_TRACE_CALLS | SM_TRACE_TIMESTAMP))) return false;
  const unsigned builtins = SmBltGeneration();
  // The running copy of the symbols, its parameters bound as
  // smExeFrameEnterPlanned binds them.
  if (!smExePlanGlobals(plan)) return false;
  SmFrame f;
  f.localHeld = 0;
  SmValue* const cells = f.inlineCells;
  for (int i = 0; i < plan.symbolCount; ++i) cells[i] = plan.cells[i];
  smExePlanBindGlobals(plan, cells);
  std::uint32_t signature = 0;
  for (int k = 0; k < plan.paramCount; ++k) {
    const SmEnterParam& p = plan.param[k];
    SmValue* a = smExeResolve(&args[p.position]);
    const int at = a->dataType & SM_TYPE_MASK;
    if ((a->bounds != nullptr) != p.array ||
        (at != p.type && !(p.eitherNumber && (at == SM_TYPE_INTEGER || at == SM_TYPE_REAL))))
      return false;
    SmValue& c = cells[p.symbol];
    c.bounds = a->bounds;
    c.maxLen = a->maxLen;
    c.value.ref = a;
    if (smNumRefReadable(a)) signature |= static_cast<std::uint32_t>(a->dataType) << (2 * k);
  }
  if (out) smExeInitCell(out);
  f.function = fn;
  f.debugText = nullptr;
  f.debugLength = 0;
  f.cells = plan.symbolCount > 0 ? cells : nullptr;
  f.local = nullptr;
  f.localHeld = 0;
  if (plan.localSize > 0) {
    f.local = f.inlineLocal;
    std::memset(f.inlineLocal, 0, sizeof f.inlineLocal);
    for (int k = 0; k < plan.areaCount; ++k) cells[plan.areaAt[k]].value.p = f.local + plan.areaOffset[k];
  }
  f.controls = nullptr;
  f.controlCount = 0;
  if (controls > 0) {
    f.controls = f.inlineControls;
    std::memset(f.inlineControls, 0, static_cast<size_t>(controls) * sizeof(SmControl));
    f.controlCount = controls;
  }
  f.rangeCount = 0;
  f.member[0] = '\0';
  f.command = SmDynStr{};
  f.siteCount = 0;
  f.plain = insns;
  f.plainCode = plan.code;
  f.plainLength = entry.length;
  f.plainShared = plan.plainShared;
  ++entry.users;
  f.virtualLocals = false;
  f.plan = &plan;
  fn->stateFlags |= SM_FUNC_RESOLVED | SM_FUNC_RUNNING;
  ++fn->spare1;
  if (!plan.run || plan.steps != smExeGeneralSteps || plan.signature != signature || plan.builtins != builtins ||
      plan.functions != plan.generation) {
    plan.run = smNumNewRun();
    plan.steps = smExeGeneralSteps;
    plan.signature = signature;
    plan.builtins = builtins;
    plan.functions = plan.generation;
  }
  f.planRun = plan.run;
  f.planSteps = smExeGeneralSteps;
  SmCallRecord& record = smExeRecordPushFunction(e, fn, argc, args);
  // One blank more per call running, traced or not.
  if (plan.traced) smExeTraceIndent(1);
  smExeForgetAppendLength();
  SmValue b;
  smExeInitCell(&b);
  f.result = &b;
  f.returned = false;
  {
    // The cells of the arguments of the calls the function makes.
    SmValue callArgs[SM_FRAME_ARGS];
    const int pc = smExePlainRun(f, 0, callArgs, stops);
    if (!f.returned) smExeRun(f, &b, &stops, callArgs, pc);
  }
  smExeRunEnded(fn, argc, args);
  // One blank less at every return, whether exits are traced or not.
  if (plan.traced) {
    smExeTraceIndent(-1);
    if (SmTraceMask() & (SM_TRACE_EXITS | SM_TRACE_TIMESTAMP)) smExeTraceCall(fn->name, 0);
  }
  smExeCallResult(&b, out, 0);
  // Everything but the decoded code and the SWITCH strings lies in the
  // frame.
  if (f.command.data) {
    smExeFrameLeave(f);
  } else {
    for (int i = 0; i < f.controlCount; ++i)
      if (f.controls[i].text) smExeSwitchFree(f.controls[i]);
    --entry.users;
  }
  if (record.temps) smExeFreeTemps(record.temps);
  e.top = e.base;
  e.base = record.stackBase;
  --e.depth;
  return true;
}

// smExeCall's steps for every call.
[[gnu::noinline]] void smExeCallGeneral(SmFunction* fn, int argc, SmValue* args, SmValue* out, int hostOwned,
                                        const SmExeStops* stops) {
  SmExeState& e = smExe();
  if (out) SmSymbInit(out);
  const bool script = !(fn->stateFlags & SM_FUNC_GLOBAL);
  if (e.depth >= SM_EXE_MAX_DEPTH) {
    SmMsgCode(103, 7000026);
    return;
  }
  // The range forms and call sites are read only below their counts.
  SmFrame f;
  f.localHeld = 0;
  f.function = fn;
  f.debugText = nullptr;
  f.debugLength = 0;
  f.cells = nullptr;
  f.local = nullptr;
  f.controls = nullptr;
  f.controlCount = 0;
  f.rangeCount = 0;
  f.member[0] = '\0';
  f.command = SmDynStr{};
  f.siteCount = 0;
  f.plain = nullptr;
  f.plainCode = nullptr;
  f.plainLength = 0;
  f.plainShared = -1;
  f.virtualLocals = false;
  f.planRun = 0;
  f.planSteps = 0;
  f.plan = nullptr;
  // Memory checks and pickets see every block of a frame in the allocator.
  const bool inlineRoom = !smExeDebug.picketGen && !smExeDebug.picketCheck && smExeVerifyMode() == 0;
  SmEnterPlan* plan = script && inlineRoom ? smExeEnterPlan(fn) : nullptr;
  if (plan && (!plan->simple || !smExePlanGlobals(*plan))) plan = nullptr;
  if (plan) {
    if (!smExeFrameEnterPlanned(f, *plan, argc, args)) return;
    f.plan = plan;
    // The decoded code found for the last call, while it is the function's.
    if (plan->plainShared >= 0) {
      SmPlainCacheEntry& entry = smPlainCache[plan->plainShared];
      if (entry.insns && entry.function == fn && entry.source == fn->code && entry.length == fn->codeLength &&
          entry.generation == plan->generation && entry.symbolCount == fn->symbolCount) {
        f.plain = entry.insns;
        f.plainShared = plan->plainShared;
        f.plainCode = fn->code;
        f.plainLength = fn->codeLength;
        ++entry.users;
      }
    }
  } else if (script && !smExeCheckArguments(fn, argc, args)) {
    return;
  }
  SmCallRecord& record = smExeRecordPushFunction(e, fn, argc, args);
  bool ready = !script || plan || smExeFrameEnter(f, argc, args);
  if (ready && fn->controlRecords > 0) {
    f.controls = inlineRoom && fn->controlRecords <= SM_FRAME_INLINE_CONTROLS
                     ? f.inlineControls
                     : static_cast<SmControl*>(
                           MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(fn->controlRecords * sizeof(SmControl))));
    if (f.controls) {
      std::memset(f.controls, 0, static_cast<size_t>(fn->controlRecords) * sizeof(SmControl));
      f.controlCount = fn->controlRecords;
    } else {
      SmMsgCode(204, 7000065);
      ready = false;
    }
  }
  // A call whose storage could not be made leaves its caller no value to
  // go on with: the run ends.
  if (!ready) SmMsgSetExecAbort(1);
  SmValue b;
  SmSymbInit(&b);
  if (ready) {
    const bool traced = fn->name[0] != '*' && fn->name[0] != '\0';
    const int traceMask = traced ? SmTraceMask() : 0;
    if (traceMask & (SM_TRACE_CALLS | SM_TRACE_TIMESTAMP)) smExeTraceCall(fn->name, 1);
    // One blank more per call running, traced or not.
    if (traced) smExeTraceIndent(1);
    ++fn->spare1;
    fn->stateFlags |= SM_FUNC_RUNNING;
    smExeForgetAppendLength();
    // The cells of the arguments of the calls the function makes.
    SmValue callArgs[SM_FRAME_ARGS];
    if (f.plan && stops && fn->codeLength > 0 && !smExeDebug.inspect && !*stops->abort &&
        *stops->interrupts < stops->runLimit && *stops->secondInterrupts < stops->secondLimit &&
        !(f.plain && f.plain[0].general)) {
      // The run starts on the plain loop, as smExeRun would start it.
      f.result = &b;
      f.returned = false;
      const int pc = smExePlainRun(f, 0, callArgs, *stops);
      if (!f.returned) smExeRun(f, &b, stops, callArgs, pc);
    } else {
      smExeRun(f, &b, stops, callArgs, 0);
    }
    smExeRunEnded(fn, argc, args);
    // One blank less at every return, whether exits are traced or not.
    if (traced) smExeTraceIndent(-1);
    if (traced && (SmTraceMask() & (SM_TRACE_EXITS | SM_TRACE_TIMESTAMP))) smExeTraceCall(fn->name, 0);
  }
  smExeCallResult(&b, out, hostOwned);
  smExeFrameLeave(f);
  SmExeTempFreeLevel();
  e.top = e.base;
  e.base = record.stackBase;
  --e.depth;
  smExeCheckState(e);
}

namespace {

// Calls below one whose run on registers was abandoned take the general
// path, which runs the abandoned call from its start.
int smExePureBlocked = 0;

}  // namespace

// A call whose run on registers was abandoned runs as it would have run,
// with the calls below it on the general path.
[[gnu::noinline, gnu::cold]] void smExeCallAbandoned(SmFunction* fn, int argc, SmValue* args, SmValue* out,
                                                     int hostOwned, const SmExeStops* stops) {
  ++smExePureBlocked;
  if (!stops || hostOwned || !smExeCallPlanned(fn, argc, args, out, *stops))
    smExeCallGeneral(fn, argc, args, out, hostOwned, stops);
  --smExePureBlocked;
}

// SmExePureCall while no call is traced and no debugging option is on.
[[gnu::noinline]] int smExeCallPure(SmFunction* fn, int argc, SmValue* args, SmValue* out, const SmExeStops* stops) {
  if (smExePureBlocked || smExeDebug.general || (SmTraceMask() & ~SM_TRACE_OUTPUTS)) return SM_EXE_PURE_REFUSED;
  if (fn == smExePureRefusal.function && smExePureRefusal.functions == SmFuncGeneration() &&
      smExePureRefusal.builtins == SmBltGeneration())
    return SM_EXE_PURE_REFUSED;
  const SmExeState& e = smExe();
  return SmExePureCall(fn, argc, args, out, e.depth, SM_STACK_SIZE - e.top, stops);
}

// Calls a built-in or a script function by name from running code.
void smExeCallByName(const char* name, int argc, SmValue* args, SmValue* out) {
  SmFunction* enter = nullptr;
  SmExeFunction(name, argc, args, out, &enter);
  if (enter) smExeCall(enter, argc, args, out, 0);
}

// A name's built-in for the general call path; sys_call takes that path.
namespace {

// What a name found, kept while the registry stays as it was: by the
// name's address, and only for the same text at that address.
struct SmBuiltinAnswer {
  const char* name;
  unsigned generation;
  SmBltEntry* builtin;
  char text[SM_BLT_NAME];
};
constexpr int SM_BUILTIN_ANSWERS = 256;
SmBuiltinAnswer smBuiltinAnswers[SM_BUILTIN_ANSWERS];

}  // namespace

SmBltEntry* smExeFindBuiltin(const char* name) {
  if (!name) return nullptr;
  SmBuiltinAnswer& a = smBuiltinAnswers[(reinterpret_cast<std::uintptr_t>(name) >> 3) % SM_BUILTIN_ANSWERS];
  const unsigned generation = SmBltGeneration();
  if (a.name == name && a.generation == generation && std::strcmp(a.text, name) == 0) return a.builtin;
  SmBltEntry* builtin = StrCmpNoCase(name, "sys_call") == 0 ? nullptr : SmBltEntryFind(name);
  // A name too long for a built-in finds none, and is not kept.
  const size_t length = std::strlen(name);
  if (length < sizeof a.text) {
    a.name = name;
    a.generation = generation;
    a.builtin = builtin;
    std::memcpy(a.text, name, length + 1);
  }
  return builtin;
}

// The built-in a call site's name finds, searched once per site and frame.
SmBltEntry* smExeSiteBuiltin(SmFrame& f, int at, const char* name) {
  if (!name) return nullptr;
  const unsigned generation = SmBltGeneration();
  for (int i = 0; i < f.siteCount; ++i) {
    SmCallSite& site = f.sites[i];
    if (site.at != at) continue;
    if (site.name != name || site.generation != generation) {
      site.name = name;
      site.generation = generation;
      site.builtin = smExeFindBuiltin(name);
    }
    return site.builtin;
  }
  SmBltEntry* builtin = smExeFindBuiltin(name);
  if (f.siteCount < SM_FRAME_SITES) f.sites[f.siteCount++] = SmCallSite{at, name, generation, builtin, {}, 0, 0, {}};
  return builtin;
}

// The script function a call site's name finds when no built-in of that
// name exists, searched once per site and frame; null where the general
// call must run (a built-in, sys_call, a function not held).
SmFunction* smExeSiteFunction(SmFrame& f, int at, const char* name) {
  if (!name) return nullptr;
  const unsigned builtins = SmBltGeneration(), functions = SmFuncGeneration();
  SmCallSite* site = nullptr;
  for (int i = 0; i < f.siteCount && !site; ++i)
    if (f.sites[i].at == at) site = &f.sites[i];
  if (site && site->functionName == name && site->builtins == builtins && site->functions == functions)
    return site->function;
  SmFunction* function = nullptr;
  if (std::strlen(name) < 64 && StrCmpNoCase(name, "sys_call") != 0 && !SmBltEntryFind(name))
    function = SmFuncFind(name);
  if (!site && f.siteCount < SM_FRAME_SITES) {
    site = &f.sites[f.siteCount++];
    *site = SmCallSite{at, nullptr, 0, nullptr, {}, 0, 0, {}};
  }
  if (site) {
    site->functionName = name;
    site->builtins = builtins;
    site->functions = functions;
    site->function = function;
  }
  return function;
}

namespace {

// Built-ins that read their arguments' values and write lines, and change
// nothing else: after one, what the guards of compiled statements check is
// as it was, unless host code the output ran changed what smExeGuardWatch
// notes.
bool smExeBuiltinReadsOnly(const SmBltEntry* builtin) {
  static const SmBltFunction readers[] = {SmBltIoWriteLine,  SmBltIoWrite,       SmBltStrLength,  SmBltStrSubstr,
                                          SmBltStrIndex,     SmBltStrEqual,      SmBltStrToUpper, SmBltStrToLower,
                                          SmBltStrMaxLength, SmBltStrFromInteger};
  for (const SmBltFunction reader : readers)
    if (builtin->function == reader) return true;
  return false;
}

// What guards check that host code may change: the registry, the function
// table, the globals, the trace and the debugging options.
struct SmExeGuardWatch {
  unsigned builtins, functions;
  int globals, trace, general, inspect;
  bool operator==(const SmExeGuardWatch&) const = default;
};
SmExeGuardWatch smExeGuardWatch() {
  return SmExeGuardWatch{SmBltGeneration(), SmFuncGeneration(), SmSymbGlobalGeneration(),
                         SmTraceMask(),     smExeDebug.general, smExeDebug.inspect};
}

}  // namespace

// The text and declared length of a string scalar on the stack (a
// variable, a reference or a value); null for anything else, unevaluated
// strings included.
const char* smExeSlotText(SmExeState& e, const SmStackSlot& slot, int* maxLen) {
  SmValue* cell;
  if (slot.kind == SM_ENTRY_SYMBOL)
    cell = slot.v.symbol;
  else if (slot.kind == SM_ENTRY_REF || slot.kind == SM_ENTRY_VALUE)
    cell = &e.cells[&slot - e.slots];
  else
    return nullptr;
  const SmValue* data = SmSymbResolve(cell);
  if (!data || data->dataType != SM_TYPE_STRING || data->bounds) return nullptr;
  *maxLen = data->maxLen;
  const char* text = static_cast<const char*>(SmSymbDataPtr(const_cast<SmValue*>(data)));
  return text ? text : "";
}

// A call of a built-in: the arguments go from the stack to the built-in
// with no search by name (none at all when the caller found the built-in
// the name below them finds: known). SM_EXE_BUILTIN_REFUSED when the general
// path must run; SM_EXE_BUILTIN_UNCHANGED after a built-in that reads its
// arguments only and changed nothing the guards of compiled statements, the
// call sites or the loop records read.
int smExeCallBuiltinDirect(SmFrame& f, int at, int n, SmValue* args, const SmBltEntry* known) {
  constexpr int holderCount = 8;
  SmExeState& e = smExe();
  if (f.member[0] || n < 0 || n > holderCount || e.top - e.base < n + 1) return SM_EXE_BUILTIN_REFUSED;
  const SmBltEntry* builtin = known ? known : smExeSiteBuiltin(f, at, smStackNameAt(e.top - n - 1));
  if (!builtin) return SM_EXE_BUILTIN_REFUSED;
  // A built-in that reads its arguments only counts as a general step when
  // what the guards check has changed under it.
  const bool readsOnly = smExeBuiltinReadsOnly(builtin);
  SmExeGuardWatch before{};
  if (readsOnly)
    before = smExeGuardWatch();
  else
    ++smExeGeneralSteps;
  // Scalars and cells of the stack are copied out of it: the built-in may
  // run script code that reuses its slots.
  SmValue holders[holderCount];
  const int first = e.top - n;
  // An unevaluated argument is expanded, which may run any script code.
  bool expanded = false;
  for (int i = 0; i < n; ++i) {
    const SmStackSlot& slot = e.slots[first + i];
    SmValue* data;
    if (slot.kind == SM_ENTRY_SYMBOL) {
      SmValue* symbol = slot.v.symbol;
      data = symbol->storageClass == SM_CLASS_LOCAL ? symbol : SmSymbResolve(symbol);
    } else {
      smStackCellAt(first + i, &holders[i]);
      data = SmSymbResolve(&holders[i]);
    }
    expanded |= (data->dataType & SM_TYPE_UNEVALUATED) != 0;
    smExeBuiltinArgument(builtin, i, data, &args[i]);
  }
  e.top -= n + 1;
  SmValue result;
  SmSymbInit(&result);
  smExeBuiltinRun(builtin, n, n > 0 ? args : nullptr, &result);
  bool unchanged = readsOnly;
  if (readsOnly && (expanded || !(smExeGuardWatch() == before))) {
    ++smExeGeneralSteps;
    unchanged = false;
  }
  // A built-in may answer with a reference to a variable.
  smStackPush(result.storageClass == SM_CLASS_CALLER_REF ? SM_ENTRY_REF : SM_ENTRY_VALUE, result);
  return unchanged ? SM_EXE_BUILTIN_UNCHANGED : SM_EXE_BUILTIN_RAN;
}

int SmExeCallDepth() { return smExe().depth; }

int SmExeCallPush(int argc, SmValue* cells, const char* builtinName) {
  const char* name = builtinName ? builtinName : "";
  return smExeRecordPush(argc, cells, name, static_cast<int>(strnlen(name, SM_BLT_NAME - 1)));
}

void SmExeCallPop() { smExeRecordPop(); }

void SmBltInvokeEntry(SmBltEntry* entry, int argc, SmValue* cells, SmValue* result) {
  // The cells of a short argument list live on the stack.
  SmValue local[8];
  SmValue* argv = nullptr;
  if (argc > 0) {
    argv = argc <= 8 ? local
                     : static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(argc * sizeof(SmValue))));
    if (!argv) {
      SmMsgCode(103, 7000065);
      return;
    }
    for (int i = 0; i < argc; ++i) smExeBuiltinArgument(entry, i, SmSymbResolve(&cells[i]), &argv[i]);
  }
  smExeBuiltinRun(entry, argc, argv, result);
  if (argv && argv != local) MEM_FREE(MEM_APPL_SM, argv);
}

SmValue* SmExeCallCells(int depth) {
  SmExeState& e = smExe();
  return (depth >= 0 && depth <= e.depth) ? e.calls[depth].cells : nullptr;
}

const char* SmExeCallName(int depth) {
  SmExeState& e = smExe();
  if (depth < 0 || depth > e.depth) return nullptr;
  const SmCallRecord& r = e.calls[depth];
  return r.function ? r.function->name : r.builtin;
}

void SmCurrentClassName(int size, char* buffer) {
  if (!buffer || size < 1) return;
  buffer[0] = '\0';
  SmExeState& e = smExe();
  if (e.depth < 1) return;
  const SmFunction* function = e.calls[e.depth - 1].function;
  const char* name = function ? function->name : nullptr;
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  if (!dot || dot == name) return;
  int length = static_cast<int>(dot - name);
  if (length > size - 1) length = size - 1;
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  buffer[length] = '\0';
}

int SmExeCallStatement(int depth) {
  SmExeState& e = smExe();
  if (depth < 0 || depth > e.depth || !e.calls[depth].function) return 0;
  return e.calls[depth].function->statement;
}

void SmExeFunction(const char* name, int argc, SmValue* cells, SmValue* result, SmFunction** enter) {
  if (enter) *enter = nullptr;
  if (result) result->dataType = SM_TYPE_NONE;
  char called[64];
  if (name && StrCmpNoCase(name, "sys_call") == 0) {
    if (argc < 1) {
      SmMsgCode(103, 7000018);
      return;
    }
    SmValue* first = SmSymbResolve(&cells[0]);
    if (!first || (first->dataType & SM_TYPE_MASK) != SM_TYPE_STRING || first->bounds) {
      SmMsgCodeInt(103, 7000019, 1);
      return;
    }
    const char* text = static_cast<const char*>(SmSymbDataPtr(first));
    StrCopyN(called, text ? text : "", 63);
    name = called;
    --argc;
    ++cells;
  }
  if (SmBltInvoke(name, argc, cells, result) == 0) return;
  if (smExe().depth >= SM_EXE_MAX_DEPTH) {
    SmMsgCode(103, 7000026);
    return;
  }
  SmFunction* function = SmFuncFind(name);
  if (!function) function = SmFuncLoad(name);
  if (!function) {
    SmMsgCodeName(103, 7000040, name);
    return;
  }
  if (enter) *enter = function;
}

void SmFuncExecute(SmFunction* function, int argc, SmValue* cells, SmValue* result) {
  SmExeState& e = smExe();
  if (result) SmSymbInit(result);
  if (!function) return;
  ++e.nesting;
  // The host may have changed what the guards of compiled statements check.
  ++smExeGeneralSteps;
  if (e.depth < 0) {
    SmAbortEnd();
    SmStackReset();
    *SmInterruptCounter() = 0;
    *SmInterruptSecondCounter() = 0;
  }
  smExeCall(function, argc, cells, result, 1);
  if (--e.nesting == 0) SmExeTempFreeGlobal();
}

void SmCallScriptFunction(const char* name, int argc, SmValue* cells, SmValue* result) {
  if (result) SmSymbInit(result);
  SmFunction* enter = nullptr;
  SmValue local;
  SmSymbInit(&local);
  SmExeFunction(name, argc, cells, &local, &enter);
  if (enter) {
    SmFuncExecute(enter, argc, cells, result);
  } else if (result && (local.dataType & SM_TYPE_MASK) != SM_TYPE_NONE) {
    smExeCopyOut(&local, result);
  }
}

int SmCallScriptFunctionInt(const char* name, int argc, SmValue* cells) {
  SmValue out;
  SmSymbInit(&out);
  SmCallScriptFunction(name, argc, cells, &out);
  int type = 0, assignable = 0, dims = 0;
  SmSymbGetInfo(&out, &type, &assignable, &dims);
  int result = 0;
  if ((out.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER && dims == 0) {
    const void* data = SmSymbDataPtr(&out);
    if (data) result = *static_cast<const std::int32_t*>(data);
  }
  SmSymbFree(&out);
  return result;
}

bool smExeStringReader(const SmBltEntry* builtin, int n, const SmStackSlot* first, std::int32_t* answer) {
  const SmBltFunction function = builtin->function;
  if (function != SmBltStrLength && function != SmBltStrMaxLength && function != SmBltStrIndex) return false;
  const int wanted = function == SmBltStrIndex ? 2 : 1;
  if (n != wanted) return false;
  SmExeState& e = smExe();
  int maxLen = 0, patternMax = 0;
  const char* text = smExeSlotText(e, first[0], &maxLen);
  if (!text) return false;
  if (function == SmBltStrLength) {
    *answer = static_cast<std::int32_t>(std::strlen(text));
    return true;
  }
  if (function == SmBltStrMaxLength) {
    *answer = maxLen;
    return true;
  }
  const char* pattern = smExeSlotText(e, first[1], &patternMax);
  if (!pattern) return false;
  *answer = SmStrIndexOf(text, std::strlen(text), pattern, std::strlen(pattern));
  return true;
}

namespace {

long long smExeMemoryHeld = 0;
long long smExeMemoryTotal = SM_EXE_MEMORY_TOTAL;

}  // namespace

bool SmExeMemoryTake(long long bytes) {
  if (bytes > smExeMemoryTotal - smExeMemoryHeld) return false;
  smExeMemoryHeld += bytes;
  return true;
}

void SmExeMemoryGive(long long bytes) {
  assert(bytes >= 0 && bytes <= smExeMemoryHeld);
  smExeMemoryHeld -= bytes;
}

long long SmExeMemoryHeld() { return smExeMemoryHeld; }

long long SmExeMemorySetTotal(long long bytes) {
  const long long old = smExeMemoryTotal;
  smExeMemoryTotal = bytes > 0 ? bytes : SM_EXE_MEMORY_TOTAL;
  return old;
}
