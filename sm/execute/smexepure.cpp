// The runtime of the register form: calls of functions whose plans
// qualify run on a stack of register windows of their own (see
// smexepure.h); what a run changes is kept so that it can be put back.
#include "sm/execute/smexepure.h"
#include "sm/execute/smexepureplan.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sm/execute/smarray.h"
#include "sm/execute/smexe.h"
#include "sm/execute/smexehandler.h"
#include "sm/execute/smexeops.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltentry.h"
#include "sm/misc/smbltmath.h"
#include "sm/misc/smbltstr.h"
#include "sm/misc/smio.h"
#include "sm/parser/smcode.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/strings/str.h"

namespace {

struct SmPureFrame {
  SmPurePlan* plan;
  const SmPureOp* next;
  int base;
  int stack;
  int result;
};

SmPureWord smPureRegs[(SM_EXE_MAX_DEPTH + 2) * SM_PURE_SLOTS];
// The arrays and STRINGs of the parameters of each running frame.
const SmValue* smPureArrays[(SM_EXE_MAX_DEPTH + 2) * SM_PURE_ARGS];
SmPureFrame smPureFrames[SM_EXE_MAX_DEPTH + 2];

SM_EXE_HANDLER float smPureReal(const SmPureWord* r, int slot, bool integer) {
  return integer ? static_cast<float>(r[slot].i) : r[slot].r;
}

// The order of the numbers of an SMP_RCMP (-1, 0 or 1) as the general path
// gives it: a REAL null as 0.
SM_EXE_HANDLER int smPureOrder(const SmPureWord* w, const SmPureOp* op) {
  float d;
  if ((op->k & 3) == 0) {
    // The bits of REAL null values.
    constexpr std::int32_t nullBits = 0x7fffffff;
    const std::int32_t l = w[op->a].i, r = w[op->b].i;
    d = (l == nullBits ? 0.0f : w[op->a].r) - (r == nullBits ? 0.0f : w[op->b].r);
    std::int32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (bits == nullBits) d = 0.0f;
  } else {
    d = smPureReal(w, op->a, op->k & 1) - smPureReal(w, op->b, op->k & 2);
  }
  return d < 0.0f ? -1 : (d > 0.0f ? 1 : 0);
}

// The plan the last call found, while the table and registry are as they
// were (null: the function does not run on registers).
SmFunction* smPureLastFunction = nullptr;
SmPurePlan* smPureLastPlan = nullptr;
unsigned smPureLastFunctions = 0, smPureLastBuiltins = 0;

// What an abandoned run puts back. A run may change the elements of the
// arrays its outermost call was given (its roots, known when it starts),
// the elements of its frames' own local arrays (dropped with the run) and
// GLOBAL and STATIC scalars. The old value of each element word changed
// is logged in order until the log holds as many entries as the roots
// have words (4096 at least); then the roots' words as they were when the
// run started are copied aside once (the data now, the log put back onto
// the copy) and no element is logged any more. The scalars are logged
// apart, a log of them kept to one entry per scalar when it grows.
struct SmPureUndo {
  std::int32_t* place;
  std::int32_t old;
};
struct SmPureRoot {
  std::int32_t* data;
  std::size_t words;
  std::size_t saved;  // where its words start in smPureSaved
};
constexpr std::size_t SM_PURE_UNDO_FIRST = 4096;
std::vector<SmPureUndo> smPureUndo(256);
std::size_t smPureUndone = 0;  // entries of smPureUndo in use
std::vector<SmPureUndo> smPureCellUndo(64);
std::size_t smPureCellsUndone = 0;  // entries of smPureCellUndo in use
SmPureRoot smPureRoots[SM_PURE_ARGS];
int smPureRootCount = 0;
std::size_t smPureRootWords = 0;
// The roots' words copied aside: element writes are no longer logged.
bool smPureWhole = false;
std::vector<std::int32_t> smPureSaved;

// The root whose words hold place, or null.
SmPureRoot* smPureRootOf(const std::int32_t* place) {
  for (int i = 0; i < smPureRootCount; ++i) {
    SmPureRoot& r = smPureRoots[i];
    if (place >= r.data && place < r.data + r.words) return &r;
  }
  return nullptr;
}

// Copies the roots aside as they were when the run started: their words
// now, with the logged old values put back from the last.
[[gnu::noinline, gnu::cold]] void smPureSaveRoots() {
  smPureSaved.resize(smPureRootWords);
  for (int i = 0; i < smPureRootCount; ++i) {
    const SmPureRoot& r = smPureRoots[i];
    if (r.words) std::memcpy(smPureSaved.data() + r.saved, r.data, r.words * sizeof(std::int32_t));
  }
  while (smPureUndone > 0) {
    const SmPureUndo& u = smPureUndo[--smPureUndone];
    if (const SmPureRoot* r = smPureRootOf(u.place))
      smPureSaved[r->saved + static_cast<std::size_t>(u.place - r->data)] = u.old;
  }
  smPureWhole = true;
}

[[gnu::noinline]] void smPureLogGrow(std::int32_t* place) {
  const std::size_t most = smPureRootWords > SM_PURE_UNDO_FIRST ? smPureRootWords : SM_PURE_UNDO_FIRST;
  if (smPureUndo.size() >= most) {
    smPureSaveRoots();
    return;
  }
  smPureUndo.resize(2 * smPureUndo.size());
  smPureUndo[smPureUndone++] = SmPureUndo{place, *place};
}

// The words logged by the current run, by the last bits of their address:
// a word found there was logged before and keeps its first old value.
struct SmPureLogged {
  std::int32_t* place;
  unsigned run;
};
SmPureLogged smPureLoggedAt[256];
unsigned smPureRunNumber = 0;

SM_EXE_HANDLER bool smPureSeen(std::int32_t* place) {
  SmPureLogged& seen = smPureLoggedAt[(reinterpret_cast<std::uintptr_t>(place) >> 2) & 255];
  if (seen.place == place && seen.run == smPureRunNumber) return true;
  seen = SmPureLogged{place, smPureRunNumber};
  return false;
}

// Logs the old value of an element word about to change.
SM_EXE_HANDLER void smPureLog(std::int32_t* place) {
  if (smPureWhole || smPureSeen(place)) return;
  if (smPureUndone == smPureUndo.size()) return smPureLogGrow(place);
  smPureUndo[smPureUndone++] = SmPureUndo{place, *place};
}

// A full log of scalars keeps the first entry of each scalar, and grows
// when that leaves it more than half full.
[[gnu::noinline]] void smPureCellLogGrow(std::int32_t* place) {
  std::vector<SmPureUndo> kept;
  for (std::size_t i = 0; i < smPureCellsUndone; ++i) {
    bool seen = false;
    for (const SmPureUndo& k : kept) seen = seen || k.place == smPureCellUndo[i].place;
    if (!seen) kept.push_back(smPureCellUndo[i]);
  }
  if (2 * kept.size() >= smPureCellUndo.size()) smPureCellUndo.resize(2 * smPureCellUndo.size());
  std::copy(kept.begin(), kept.end(), smPureCellUndo.begin());
  smPureCellsUndone = kept.size();
  smPureCellUndo[smPureCellsUndone++] = SmPureUndo{place, *place};
}

// Logs the old value of a GLOBAL or STATIC scalar about to change.
SM_EXE_HANDLER void smPureLogCell(std::int32_t* place) {
  if (smPureSeen(place)) return;
  if (smPureCellsUndone == smPureCellUndo.size()) return smPureCellLogGrow(place);
  smPureCellUndo[smPureCellsUndone++] = SmPureUndo{place, *place};
}

// A new run: nothing logged, the roots those given.
void smPureBeginLog() {
  smPureUndone = 0;
  smPureCellsUndone = 0;
  smPureWhole = false;
  if (++smPureRunNumber == 0) {
    for (SmPureLogged& seen : smPureLoggedAt) seen = SmPureLogged{nullptr, 0};
    smPureRunNumber = 1;
  }
}

// Puts back everything the run changed: the roots' elements and the
// scalars (the frames' local arrays go with the run).
void smPureUndoAll() {
  // Nothing is logged once the roots are copied aside.
  assert(!smPureWhole || smPureUndone == 0);
  while (smPureUndone > 0) {
    const SmPureUndo& u = smPureUndo[--smPureUndone];
    if (smPureRootOf(u.place)) *u.place = u.old;
  }
  if (smPureWhole) {
    for (int i = 0; i < smPureRootCount; ++i) {
      const SmPureRoot& r = smPureRoots[i];
      if (r.words) std::memcpy(r.data, smPureSaved.data() + r.saved, r.words * sizeof(std::int32_t));
    }
    smPureWhole = false;
  }
  while (smPureCellsUndone > 0) {
    const SmPureUndo& u = smPureCellUndo[--smPureCellsUndone];
    *u.place = u.old;
  }
}

// Adds an array the run may write to its roots (once).
void smPureAddRoot(const SmValue* a) {
  std::int32_t* data = static_cast<std::int32_t*>(a->value.p);
  for (int i = 0; i < smPureRootCount; ++i)
    if (smPureRoots[i].data == data) return;
  std::size_t words = 1;
  for (int d = 0; d < a->bounds[0]; ++d)
    words *= static_cast<std::size_t>(static_cast<std::int64_t>(a->bounds[2 + 2 * d]) - a->bounds[1 + 2 * d] + 1);
  assert(smPureRootCount < SM_PURE_ARGS);
  smPureRoots[smPureRootCount++] = SmPureRoot{data, words, smPureRootWords};
  smPureRootWords += words;
}

// The place of an element in its array's data; false outside the bounds
// or with another subscript count (the general path reports it).
SM_EXE_HANDLER bool smPureElementAt(const SmPureElement& x, const SmValue* a, const SmPureWord* w,
                                    std::int64_t* place) {
  const std::int32_t* bounds = a->bounds;
  if (bounds[0] != x.count) return false;
  if (x.count == 1) {
    const std::int32_t sub = w[x.subscripts[0]].i;
    if (sub < bounds[1] || sub > bounds[2]) return false;
    *place = static_cast<std::int64_t>(sub) - bounds[1];
    return true;
  }
  if (x.count == 2) {
    const std::int32_t row = SmIntegerWrap(static_cast<std::int64_t>(w[x.subscripts[0]].i) + x.offset);
    const std::int32_t column = w[x.subscripts[1]].i;
    if (row < bounds[1] || row > bounds[2] || column < bounds[3] || column > bounds[4]) return false;
    *place = (static_cast<std::int64_t>(row) - bounds[1]) * (static_cast<std::int64_t>(bounds[4]) - bounds[3] + 1) +
             (static_cast<std::int64_t>(column) - bounds[3]);
    return true;
  }
  std::int64_t at = 0;
  for (int i = 0; i < x.count; ++i) {
    const std::int32_t sub = w[x.subscripts[i]].i, lo = bounds[1 + 2 * i], hi = bounds[2 + 2 * i];
    if (sub < lo || sub > hi) return false;
    at = at * (static_cast<std::int64_t>(hi) - lo + 1) + (static_cast<std::int64_t>(sub) - lo);
  }
  *place = at;
  return true;
}

// The local arrays of each running frame: their cells and their words.
SmValue smPureLocalCells[(SM_EXE_MAX_DEPTH + 2) * SM_PURE_ARGS];
std::vector<std::int32_t> smPureLocalData[SM_EXE_MAX_DEPTH + 2];

// The local arrays of a frame entered at depth, all zero.
inline void smPureLocalArrays(const SmPurePlan& plan, int depth) {
  std::vector<std::int32_t>& room = smPureLocalData[depth];
  const SmPureLocalArray& last = plan.localArrays.back();
  const size_t words = static_cast<size_t>(last.offset) + static_cast<size_t>(last.count);
  if (room.size() < words) room.resize(words < 256 ? 256 : words);
  for (const SmPureLocalArray& l : plan.localArrays) {
    SmValue& c = smPureLocalCells[depth * SM_PURE_ARGS + l.position];
    std::int32_t* data = room.data() + l.offset;
    std::memset(data, 0, static_cast<size_t>(l.count) * sizeof *data);
    c.storageClass = SM_CLASS_LOCAL;
    c.dataType = static_cast<std::uint8_t>(l.type);
    c.bounds = l.bounds;
    c.value.p = data;
    smPureArrays[depth * SM_PURE_ARGS + l.position] = &c;
  }
}

// The text room of each running frame, and the texts of the joins at
// each stack position (a join is read before anything else runs).
std::vector<char> smPureTextData[SM_EXE_MAX_DEPTH + 2];
struct SmPureJoin {
  std::vector<char> data;
  size_t size = 0;
};
SmPureJoin smPureJoins[SM_PURE_SLOTS];

[[gnu::noinline]] void smPureJoinGrow(SmPureJoin& join, size_t bytes) {
  join.data.resize(bytes > 2 * join.data.size() ? (bytes < 64 ? 64 : bytes) : 2 * join.data.size());
}

inline void smPureTextRoom(const SmPurePlan& plan, int depth) {
  std::vector<char>& room = smPureTextData[depth];
  if (room.size() < static_cast<size_t>(plan.textBytes)) room.resize(static_cast<size_t>(plan.textBytes));
}

SM_EXE_HANDLER std::string_view smPureText(const SmPureTextArg& x, const SmPurePlan* plan, const SmPureWord* w,
                                           const char* room, int depth) {
  if (x.kind == SMP_T_LOCAL) return std::string_view(room + x.at, static_cast<size_t>(w[x.slot].i));
  if (x.kind == SMP_T_CONSTANT) return plan->texts[static_cast<size_t>(x.at)];
  if (x.kind == SMP_T_JOIN) return std::string_view(smPureJoins[x.at].data.data(), smPureJoins[x.at].size);
  // As the string readers of the plain loop read a STRING argument.
  const char* text = static_cast<const char*>(smPureArrays[depth * SM_PURE_ARGS + x.slot]->value.p);
  return text ? std::string_view(text) : std::string_view();
}

// n characters moved as memmove moves them, short texts byte by byte.
SM_EXE_HANDLER void smPureMove(char* to, const char* from, size_t n) {
  if (n > 32) {
    std::memmove(to, from, n);
  } else if (to < from) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else if (to > from) {
    for (size_t i = n; i > 0; --i) to[i - 1] = from[i - 1];
  }
}

// An argument reached through a READONLY argument or variable.
inline bool smPureReadOnly(const SmValue* a) {
  for (;;) {
    if (a->storageClass == SM_CLASS_READONLY_ARG || (a->flags & SM_FLAG_READONLY)) return true;
    if (!SmValueIsReference(a) || !a->value.ref) return false;
    a = a->value.ref;
  }
}

// The GLOBAL variables of a plan found under the globals' generation: each
// a plain INTEGER or REAL scalar of its declared type.
bool smPureFindGlobals(SmPurePlan& plan, int generation) {
  for (size_t i = 0; i < plan.cells.size(); ++i) {
    const SmPureCell& c = plan.cells[i];
    if (!c.global) continue;
    SmValue* g = SmSymbFindGlobal(c.global);
    if (!g || g->storageClass != SM_CLASS_GLOBAL || g->dataType != c.type || g->bounds ||
        (g->flags & (SM_FLAG_READONLY | SM_FLAG_VIRTUAL_STRING)))
      return false;
    plan.cellData[i] = g;
  }
  plan.globalGeneration = generation;
  return true;
}

// A line being written by a run: host code that its output runs meets no
// run of its own.
bool smPureWriting = false;
// A run stopped after a line it wrote: what it changed stays.
constexpr int SM_PURE_STOPPED = 2;

[[gnu::noinline]] int smPureRun(SmPurePlan* plan, SmValue* out, int level, int room, const SmExePureStops& stops,
                                int generation);

// An element's += a (b bit 4: -=), as the general path computes it; b bit
// 1: the element an INTEGER, bit 2: a an INTEGER.
inline void smPureCompound(std::int32_t* place, const SmPureWord* w, const SmPureOp* op) {
  const int sign = op->b & 4 ? -1 : 1;
  if ((op->b & 3) == 3) {
    *place = SmIntegerWrap(static_cast<std::int64_t>(*place) + sign * static_cast<std::int64_t>(w[op->a].i));
    return;
  }
  float now;
  std::memcpy(&now, place, 4);
  const float a = op->b & 1 ? static_cast<float>(*place) : now;
  const float c = smPureReal(w, op->a, op->b & 2);
  const float sum = a + sign * c;
  if (op->b & 1)
    *place = smExeTruncInt(sum);
  else
    std::memcpy(place, &sum, 4);
}

}  // namespace

int SmExePureQualifies(SmFunction* fn) { return fn && !smPureWriting && smPurePlanOf(fn) ? 1 : 0; }

int SmExePureCall(SmFunction* fn, int argc, SmValue* args, SmValue* out, int level, int stackRoom,
                  const SmExePureStops* given) {
  SmExePureStops read;
  if (!given) {
    const int runThreshold = SmInterruptRunThreshold(), secondThreshold = SmInterruptSecondThreshold();
    read =
        SmExePureStops{SmMsgExecAbortFlag(), SmInterruptCounter(), SmInterruptSecondCounter(),
                       runThreshold > 0 ? runThreshold : INT32_MAX, secondThreshold > 0 ? secondThreshold : INT32_MAX};
    given = &read;
  }
  const SmExePureStops& stops = *given;
  if (smPureWriting || *stops.abort || *stops.interrupts >= stops.runLimit ||
      *stops.secondInterrupts >= stops.secondLimit)
    return SM_EXE_PURE_REFUSED;
  SmPurePlan* plan;
  const unsigned functions = SmFuncGeneration(), builtins = SmBltGeneration();
  if (fn == smPureLastFunction && functions == smPureLastFunctions && builtins == smPureLastBuiltins) {
    plan = smPureLastPlan;
  } else {
    plan = smPurePlanOf(fn);
    smPureLastFunction = fn;
    smPureLastPlan = plan;
    smPureLastFunctions = functions;
    smPureLastBuiltins = builtins;
  }
  if (!plan) {
    smExePureRefusal = SmExePureRefusal{fn, functions, builtins};
    return SM_EXE_PURE_REFUSED;
  }
  const int room = stackRoom - SM_PURE_STACK_MARGIN;
  if (argc != plan->paramCount || level + 1 >= SM_EXE_MAX_DEPTH || plan->peak > room) return SM_EXE_PURE_REFUSED;
  SmPureWord* r = smPureRegs;
  const bool writes = plan->writesArrays || plan->writesCells;
  smPureRootCount = 0;
  smPureRootWords = 0;
  for (int i = 0; i < argc; ++i) {
    const SmValue* a = &args[i];
    while (SmValueIsReference(a) && a->value.ref) a = a->value.ref;
    const int c = a->storageClass;
    if (plan->paramTypes[i] & SM_PURE_ARRAY) {
      // A variable's array of fixed bounds, its data in place.
      if (!a->bounds || a->bounds[0] < 1 || a->bounds[0] > SM_PURE_DIMS || !a->value.p ||
          a->dataType != (plan->paramTypes[i] & ~SM_PURE_ARRAY) ||
          (c != SM_CLASS_LOCAL && c != SM_CLASS_GLOBAL && c != SM_CLASS_STATIC_CELL && c != SM_CLASS_CLASS_CELL))
        return SM_EXE_PURE_REFUSED;
      // An array that may not be assigned is left to the general path,
      // which reports the assignment.
      if (plan->writesArrays && smPureReadOnly(&args[i])) return SM_EXE_PURE_REFUSED;
      smPureArrays[i] = a;
      continue;
    }
    if (plan->paramTypes[i] == SM_TYPE_STRING) {
      if (a->bounds || a->dataType != SM_TYPE_STRING) return SM_EXE_PURE_REFUSED;
      smPureArrays[i] = a;
      continue;
    }
    if (a->bounds || a->dataType != plan->paramTypes[i]) return SM_EXE_PURE_REFUSED;
    // A parameter names its argument: one the run may change is left to
    // the general path.
    if (writes && ((c == SM_CLASS_ELEMENT && plan->writesArrays) || (c == SM_CLASS_GLOBAL && plan->writesCells)))
      return SM_EXE_PURE_REFUSED;
    if (c == SM_CLASS_LOCAL || c == SM_CLASS_GLOBAL || c == SM_CLASS_TEMPORARY)
      r[i].i = a->value.i;
    else if (c == SM_CLASS_ELEMENT && a->value.p)
      std::memcpy(&r[i].i, a->value.p, sizeof r[i].i);
    else
      return SM_EXE_PURE_REFUSED;
  }
  for (int i = plan->paramCount, end = plan->paramCount + plan->localCount; i < end; ++i) r[i] = plan->init[i];
  // The globals' generation, read when a function with GLOBALs runs.
  int generation = -1;
  if (plan->globals) {
    generation = SmSymbGlobalGeneration();
    if (plan->globalGeneration != generation && !smPureFindGlobals(*plan, generation)) return SM_EXE_PURE_REFUSED;
  }
  fn->stateFlags |= SM_FUNC_RESOLVED;
  if (!plan->localArrays.empty()) smPureLocalArrays(*plan, 0);
  if (plan->textBytes > 0) smPureTextRoom(*plan, 0);
  if (plan->writesArrays)
    for (int i = 0; i < argc; ++i)
      if (plan->paramTypes[i] & SM_PURE_ARRAY) smPureAddRoot(smPureArrays[i]);
  smPureBeginLog();
  const int status = smPureRun(plan, out, level, room, stops, generation);
  if (status == SM_PURE_STOPPED) return SM_EXE_PURE_ABANDONED;
  if (status != SM_EXE_PURE_DONE) smPureUndoAll();
  // An abandoned run has put back everything it logged.
  assert(status == SM_EXE_PURE_DONE || (smPureUndone == 0 && smPureCellsUndone == 0 && !smPureWhole));
  return status;
}

namespace {

// The text operations of a run: joins, assignments and comparisons of the
// texts of STRING locals, constants and joins.
SM_EXE_HANDLER void smPureTextStep(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w, int depth) {
  switch (op->code) {
    case SMP_TJOIN: {
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      const char* room = smPureTextData[depth].data();
      SmPureJoin& joined = smPureJoins[t.which];
      // The second operand is never this join's own text.
      const std::string_view y = smPureText(t.y, plan, w, room, depth);
      const bool same = t.x.kind == SMP_T_JOIN && t.x.at == t.which;
      const std::string_view x = same ? std::string_view() : smPureText(t.x, plan, w, room, depth);
      const size_t from = same ? joined.size : 0, size = from + x.size() + y.size();
      if (joined.data.size() < size) smPureJoinGrow(joined, size);
      char* data = joined.data.data();
      smPureMove(data + from, x.data(), x.size());
      smPureMove(data + from + x.size(), y.data(), y.size());
      joined.size = size;
      break;
    }
    case SMP_TSET: {
      // As an assignment copies a text: its characters up to the declared
      // length (the text may be the target's own).
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      char* room = smPureTextData[depth].data();
      const std::string_view y = smPureText(t.y, plan, w, room, depth);
      const size_t n = y.size() < static_cast<size_t>(t.x.max) ? y.size() : static_cast<size_t>(t.x.max);
      smPureMove(room + t.x.at, y.data(), n);
      w[op->d].i = static_cast<std::int32_t>(n);
      break;
    }
    case SMP_TSETJOIN: {
      // As the join and the assignment make it: the first operand's
      // characters, then the second's, up to the declared length. A
      // second operand that is the target itself moves first.
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      char* room = smPureTextData[depth].data();
      const std::string_view x = smPureText(t.x, plan, w, room, depth), y = smPureText(t.y, plan, w, room, depth);
      const size_t max = static_cast<size_t>(t.to.max);
      const size_t cx = x.size() < max ? x.size() : max;
      const size_t cy = y.size() < max - cx ? y.size() : max - cx;
      char* to = room + t.to.at;
      if (t.y.kind == SMP_T_LOCAL && t.y.at == t.to.at) {
        smPureMove(to + cx, y.data(), cy);
        smPureMove(to, x.data(), cx);
      } else {
        smPureMove(to, x.data(), cx);
        smPureMove(to + cx, y.data(), cy);
      }
      w[op->d].i = static_cast<std::int32_t>(cx + cy);
      break;
    }
    case SMP_TSUB: {
      // The part is read before anything else runs: it is copied to the
      // join's text at its position.
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      const char* room = smPureTextData[depth].data();
      SmPureJoin& joined = smPureJoins[t.which];
      const std::string_view x = SmStrSubstrPart(smPureText(t.x, plan, w, room, depth), w[op->a].i, w[op->b].i);
      if (joined.data.size() < x.size()) smPureJoinGrow(joined, x.size());
      smPureMove(joined.data.data(), x.data(), x.size());
      joined.size = x.size();
      break;
    }
    case SMP_TSETSUB: {
      // The part to a STRING local, up to its declared length (the text
      // may be the target's own).
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      char* room = smPureTextData[depth].data();
      const std::string_view x = SmStrSubstrPart(smPureText(t.x, plan, w, room, depth), w[op->a].i, w[op->b].i);
      const size_t n = x.size() < static_cast<size_t>(t.to.max) ? x.size() : static_cast<size_t>(t.to.max);
      smPureMove(room + t.to.at, x.data(), n);
      w[op->d].i = static_cast<std::int32_t>(n);
      break;
    }
    case SMP_TCMP: {
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      const char* room = smPureTextData[depth].data();
      const std::string_view x = smPureText(t.x, plan, w, room, depth), y = smPureText(t.y, plan, w, room, depth);
      const int c = SmTextOrder(x.data(), x.size(), y.data(), y.size());
      w[op->d].i = smExeCompareInts(SM_OPR_EQUALITY + t.which, c, 0);
      break;
    }
    default:
      break;
  }
}

// The lengths of STRING parameters and str_index of texts in a run.
SM_EXE_HANDLER void smPureTextRead(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w, int depth) {
  switch (op->code) {
    case SMP_TEXTLEN: {
      // As the string readers of the plain loop read the text.
      const SmValue* a = smPureArrays[depth * SM_PURE_ARGS + op->a];
      if (op->k) {
        w[op->d].i = a->maxLen;
      } else {
        const char* text = static_cast<const char*>(a->value.p);
        w[op->d].i = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
      }
      break;
    }
    case SMP_TEXTINDEX: {
      // The first place, from 1, where the second text is found in the
      // first with case ignored, as the string readers of the plain loop
      // find it.
      const SmPureTextOp& t = plan->textOps[static_cast<size_t>(op->k)];
      const char* room = smPureTextData[depth].data();
      const std::string_view x = smPureText(t.x, plan, w, room, depth), y = smPureText(t.y, plan, w, room, depth);
      w[op->d].i = SmStrIndexOf(x.data(), x.size(), y.data(), y.size());
      break;
    }
    default:
      break;
  }
}

// A line written by a run (SMP_WRITE): 0 when the run goes on, else the
// status it ends with.
SM_EXE_HANDLER int smPureWriteStep(const SmPurePlan* plan, const SmPureOp* op, const SmPureWord* w, int depth,
                                   const volatile int* abort) {
  do {
    // Written at once, by the outermost call only: nothing after it in
    // the run can abandon (see SmPureCompiler::compile). Host code that
    // sets the abort flag while the line is written stops the call there.
    if (depth != 0) return SM_EXE_PURE_ABANDONED;
    const SmPureWrite& x = plan->writes[static_cast<size_t>(op->k)];
    SmValue cells[SM_PURE_ARGS];
    for (int i = 0; i < x.argc; ++i) {
      const int type = x.types[i];
      if (type == SM_TYPE_STRING || type == 0) {
        const char* text =
            type ? static_cast<const char*>(smPureArrays[x.args[i]]->value.p) : plan->texts[x.args[i]].c_str();
        SmValueSetTempNumber(&cells[i], SM_TYPE_STRING, 0);
        cells[i].value.p = const_cast<char*>(text);
        cells[i].maxLen = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
      } else {
        SmValueSetTempNumber(&cells[i], type, w[x.args[i]].i);
      }
    }
    smPureWriting = true;
    if (x.line)
      SmBltIoWriteLine(x.argc, cells, nullptr);
    else
      SmBltIoWrite(x.argc, cells, nullptr);
    smPureWriting = false;
    // Host code may have run: the guards of compiled statements are
    // checked again, as after a general step.
    ++smExeGeneralSteps;
    if (*abort) return SM_PURE_STOPPED;
    break;
  } while (false);
  return 0;
}

// Whether a run stops at a loop's or a call's look at the stops, which
// comes once in SM_PURE_STOP_PERIOD: the abort flag or an interrupt limit.
SM_EXE_HANDLER bool smPureStopDue(int& countdown, const SmExePureStops& stops) {
  if (--countdown != 0) return false;
  countdown = SM_PURE_STOP_PERIOD;
  return *static_cast<const volatile int*>(stops.abort) ||
         *static_cast<const volatile int*>(stops.interrupts) >= stops.runLimit ||
         *static_cast<const volatile int*>(stops.secondInterrupts) >= stops.secondLimit;
}

// SMP_BUILTIN: a numeric built-in; false when it fails or answers with
// another type.
SM_EXE_HANDLER bool smPureCallBuiltin(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w) {
  const SmPureBuiltin& b = plan->builtins[static_cast<size_t>(op->k)];
  SmBltNumber in[2], out;
  for (int i = 0; i < b.argc; ++i) {
    in[i].type = b.argTypes[i];
    in[i].i = w[b.args[i]].i;
  }
  out.type = SM_TYPE_NONE;
  out.i = 0;
  if (!b.number(b.argc, in, &out) || out.type != b.resultType) return false;
  w[op->d].i = out.i;
  return true;
}

// The element operations of a run. Those that return false found the
// subscripts outside the bounds or of another count: the general path
// reports the element.

// SMP_ELEMENT: reads an element of any subscript count.
SM_EXE_HANDLER bool smPureElementRead(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w, int depth) {
  const SmPureElement& x = plan->elements[static_cast<size_t>(op->k)];
  const SmValue* a = smPureArrays[depth * SM_PURE_ARGS + x.array];
  std::int64_t at;
  if (!smPureElementAt(x, a, w, &at)) return false;
  w[op->d].i = static_cast<const std::int32_t*>(a->value.p)[at];
  return true;
}

// SMP_ELEMENT1: reads an element of a one-dimensional array.
SM_EXE_HANDLER bool smPureElementRead1(const SmPureOp* op, SmPureWord* w, int depth) {
  const SmValue* a = smPureArrays[depth * SM_PURE_ARGS + op->b];
  const std::int32_t* bounds = a->bounds;
  const std::int32_t sub = w[op->a].i;
  if (bounds[0] != 1 || sub < bounds[1] || sub > bounds[2]) return false;
  w[op->d].i = static_cast<const std::int32_t*>(a->value.p)[sub - bounds[1]];
  return true;
}

// SMP_ELEMENT2: reads an element of a two-dimensional array.
SM_EXE_HANDLER bool smPureElementRead2(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w, int depth) {
  const SmPureElement& x = plan->elements[static_cast<size_t>(op->k)];
  const SmValue* a = smPureArrays[depth * SM_PURE_ARGS + x.array];
  const std::int32_t* bounds = a->bounds;
  const std::int32_t row = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) + x.offset), column = w[op->b].i;
  if (bounds[0] != 2 || row < bounds[1] || row > bounds[2] || column < bounds[3] || column > bounds[4]) return false;
  const std::int64_t at =
      (static_cast<std::int64_t>(row) - bounds[1]) * (static_cast<std::int64_t>(bounds[4]) - bounds[3] + 1) +
      (static_cast<std::int64_t>(column) - bounds[3]);
  w[op->d].i = static_cast<const std::int32_t*>(a->value.p)[at];
  return true;
}

// The place of the element a one-dimensional subscript selects, null
// outside the bounds.
SM_EXE_HANDLER std::int32_t* smPureElementPlace1(const SmValue* a, std::int32_t sub) {
  const std::int32_t* bounds = a->bounds;
  if (bounds[0] != 1 || sub < bounds[1] || sub > bounds[2]) return nullptr;
  return static_cast<std::int32_t*>(a->value.p) + (sub - bounds[1]);
}

// SMP_ESET1: stores in an element of a one-dimensional array.
SM_EXE_HANDLER bool smPureElementStore1(const SmPureOp* op, SmPureWord* w, int depth) {
  std::int32_t* place = smPureElementPlace1(smPureArrays[depth * SM_PURE_ARGS + op->b], w[op->d].i);
  if (!place) return false;
  smPureLog(place);
  *place = w[op->a].i;
  return true;
}

// SMP_ECOMP1: += or -= on an element of a one-dimensional array.
SM_EXE_HANDLER bool smPureElementCompound1(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w, int depth) {
  const SmValue* a = smPureArrays[depth * SM_PURE_ARGS + plan->elements[static_cast<size_t>(op->k)].array];
  std::int32_t* place = smPureElementPlace1(a, w[op->d].i);
  if (!place) return false;
  smPureLog(place);
  smPureCompound(place, w, op);
  return true;
}

// SMP_ELEMADDR: the flat offset of an element, for SMP_ESTORE and
// SMP_ECOMPOUND.
SM_EXE_HANDLER bool smPureElementOffset(const SmPurePlan* plan, const SmPureOp* op, SmPureWord* w, int depth) {
  const SmPureElement& x = plan->elements[static_cast<size_t>(op->k)];
  std::int64_t at;
  if (!smPureElementAt(x, smPureArrays[depth * SM_PURE_ARGS + x.array], w, &at)) return false;
  w[op->d].i = static_cast<std::int32_t>(at);
  return true;
}

// The place at a flat offset of the data of the array parameter at a
// position.
SM_EXE_HANDLER std::int32_t* smPureAtOffset(int depth, int array, std::int32_t offset) {
  return static_cast<std::int32_t*>(smPureArrays[depth * SM_PURE_ARGS + array]->value.p) + offset;
}

// The place of the element at the flat offset in the op's target register.
SM_EXE_HANDLER std::int32_t* smPureElementAtOffset(const SmPurePlan* plan, const SmPureOp* op, const SmPureWord* w,
                                                   int depth) {
  return smPureAtOffset(depth, plan->elements[static_cast<size_t>(op->k)].array, w[op->d].i);
}

// SMP_FORTEST: whether a FOR loop's variable is already beyond its limit
// in the step's direction.
SM_EXE_HANDLER bool smPureForBeyond(const SmPureOp* op, const SmPureWord* w) {
  if (op->k) {
    float d = w[op->a].r - w[op->b].r;
    if (w[op->d].r < 0) d = -d;
    return d > 0;
  }
  std::int64_t d = static_cast<std::int64_t>(w[op->a].i) - w[op->b].i;
  if (w[op->d].i < 0) d = -d;
  return d > 0;
}

// SMP_FORSTEP: steps a FOR loop's variable; whether it is then beyond its
// limit.
SM_EXE_HANDLER bool smPureForStep(const SmPureOp* op, SmPureWord* w) {
  if (op->k) {
    w[op->d].r = w[op->d].r + w[op->a].r;
    float d = w[op->d].r - w[op->b].r;
    if (w[op->a].r < 0) d = -d;
    return d > 0;
  }
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->d].i) + w[op->a].i);
  std::int64_t d = static_cast<std::int64_t>(w[op->d].i) - w[op->b].i;
  if (w[op->a].i < 0) d = -d;
  return d > 0;
}

// SMP_CALL: pushes a frame and moves to the callee's first op, its
// arguments, locals, arrays, texts and globals set up; false where the
// general path would stop (depth limit, a full stack, an interrupt or the
// abort flag): it runs the call and reports it. The references are where
// the run is: plan, op, call depth, first register and stack word.
SM_EXE_HANDLER bool smPureEnterCall(SmPurePlan*& plan, const SmPureOp*& op, int& depth, int& base, int& stack,
                                    SmPureWord* r, int level, int room, int& countdown, int& generation,
                                    const SmExePureStops& stops) {
  const SmPureCallSite& c = plan->calls[static_cast<size_t>(op->k)];
  SmPurePlan* callee = c.callee;
  const int calleeStack = stack + c.held;
  if (level + depth + 2 >= SM_EXE_MAX_DEPTH || calleeStack + callee->peak > room) return false;
  if (smPureStopDue(countdown, stops)) return false;
  if (c.refs) {
    const SmValue** const arrays = smPureArrays + depth * SM_PURE_ARGS;
    for (int i = 0; i < c.argc; ++i)
      if ((c.argTypes[i] & SM_PURE_ARRAY) || c.argTypes[i] == SM_TYPE_STRING)
        arrays[SM_PURE_ARGS + i] = arrays[c.args[i]];
  }
  SmPureFrame& f = smPureFrames[depth++];
  f.plan = plan;
  f.next = op + 1;
  f.base = base;
  f.stack = stack;
  f.result = op->d;
  const SmPureWord* const w = r + base;
  const int next = base + plan->slotCount;
  SmPureWord* const v = r + next;
  for (int i = 0; i < c.argc; ++i) v[i] = w[c.args[i]];
  for (int i = callee->paramCount, end = callee->paramCount + callee->localCount; i < end; ++i) v[i] = callee->init[i];
  if (!callee->localArrays.empty()) smPureLocalArrays(*callee, depth);
  if (callee->textBytes > 0) smPureTextRoom(*callee, depth);
  if (callee->globals) {
    if (generation < 0) generation = SmSymbGlobalGeneration();
    if (callee->globalGeneration != generation && !smPureFindGlobals(*callee, generation)) return false;
  }
  callee->function->stateFlags |= SM_FUNC_RESOLVED;
  plan = callee;
  base = next;
  stack = calleeStack;
  op = plan->ops.data();
  return true;
}

// SMP_RETURN: records where the function returned from and goes back to
// the caller's next op with the value in its result register; true when
// the outermost call returns, its value in out.
SM_EXE_HANDLER bool smPureLeaveCall(SmPurePlan*& plan, const SmPureOp*& op, int& depth, int& base, int& stack,
                                    SmPureWord* r, SmValue* out) {
  const SmPureWord value = r[base + op->a];
  SmFunction* done = plan->function;
  done->statement = op->k;
  done->codeOffset = op->d << 8 | op->b;
  if (depth == 0) {
    if (out) SmValueSetTempNumber(out, plan->retType, value.i);
    return true;
  }
  const SmPureFrame& f = smPureFrames[--depth];
  plan = f.plan;
  op = f.next;
  base = f.base;
  stack = f.stack;
  r[base + f.result] = value;
  return false;
}

// The op codes that have a handler in smPureRun, in the order of
// SmPureCode.
// clang-format off
#define SM_PURE_CODES(X) \
  X(CONST) X(MOVE) X(IADD) X(ISUB) X(IMUL) X(IDIV) X(IPOW) X(IADDK) \
  X(ISUBK) X(IMULK) X(IMODK) X(IMOD) X(RADD) X(RSUB) X(RMUL) X(RDIV) \
  X(RPOW) X(TOREAL) X(TOINT) X(INEG) X(RNEG) X(ILT) X(ILE) X(IGT) \
  X(IGE) X(IEQ) X(INE) X(ILTK) X(ILEK) X(IGTK) X(IGEK) X(IEQK) \
  X(INEK) X(AND) X(OR) X(NOT) X(JUMPF) X(JUMP) X(BLT) X(BLE) \
  X(BGT) X(BGE) X(BEQ) X(BNE) X(BLTK) X(BLEK) X(BGTK) X(BGEK) \
  X(BEQK) X(BNEK) X(BUILTIN) X(CALL) X(ELEMENT) X(TEXTLEN) X(TEXTINDEX) X(FORTEST) \
  X(FORSTEP) X(RETURN) X(RMODK) X(ELEMADDR) X(ESTORE) X(ECOMPOUND) X(LOAD) X(STORE) \
  X(WRITE) X(ELEMENT1) X(ELEMENT2) X(ESET1) X(ECOMP1) X(RCMP) X(BRCMP) X(REQ) \
  X(LOOP) X(LOOPF) X(TJOIN) X(TSET) X(TCMP) X(TSETJOIN) X(TSUB) X(TSETSUB) \
  X(ELOAD) X(EADD)
// clang-format on
constexpr SmPureCode smPureHandled[] = {
#define SM_PURE_CODE(name) SMP_##name,
    SM_PURE_CODES(SM_PURE_CODE)
#undef SM_PURE_CODE
};

// Whether the list holds every code before SMP_NOP, each at its own value.
constexpr bool smPureHandledInOrder() {
  for (size_t i = 0; i < std::size(smPureHandled); ++i)
    if (static_cast<size_t>(smPureHandled[i]) != i) return false;
  return std::size(smPureHandled) == SMP_NOP;
}
static_assert(smPureHandledInOrder(), "SM_PURE_CODES lists the op codes in the order of SmPureCode");

// Runs the plan's code on the registers set up for it.
[[gnu::noinline]] int smPureRun(SmPurePlan* plan, SmValue* out, int level, int room, const SmExePureStops& stops,
                                int generation) {
  SmPureWord* const r = smPureRegs;
  const volatile int* const abort = stops.abort;
  int countdown = SM_PURE_STOP_PERIOD;
  int depth = 0;
  int base = 0;
  int stack = 0;
  const SmPureOp* op = plan->ops.data();
  // The handler of each code, in the order of SmPureCode (none for SMP_NOP
  // and SMP_GIVEUP); each handler goes on to the next op's handler itself.
  // clang-format off
  static const void* const handlers[] = {
#define SM_PURE_LABEL(name) &&op_##name,
      SM_PURE_CODES(SM_PURE_LABEL)
#undef SM_PURE_LABEL
      &&op_default, &&op_default};
  // clang-format on
  static_assert(std::size(handlers) == SMP_GIVEUP + 1);
  SmPureWord* w = r + base;
#define SM_PURE_DISPATCH goto* handlers[op->code]
#define SM_PURE_NEXT goto* handlers[(++op)->code]
  SM_PURE_DISPATCH;
op_CONST:
  w[op->d].i = op->k;
  SM_PURE_NEXT;
op_MOVE:
  w[op->d] = w[op->a];
  SM_PURE_NEXT;
op_IADD:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) + w[op->b].i);
  SM_PURE_NEXT;
op_ISUB:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) - w[op->b].i);
  SM_PURE_NEXT;
op_IMUL:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) * w[op->b].i);
  SM_PURE_NEXT;
op_IDIV:
  if (w[op->b].i == 0) return SM_EXE_PURE_ABANDONED;
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) / w[op->b].i);
  SM_PURE_NEXT;
op_IPOW:
  w[op->d].i = SmRealToInteger(std::pow(static_cast<double>(w[op->a].i), static_cast<double>(w[op->b].i)));
  SM_PURE_NEXT;
op_IADDK:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) + op->k);
  SM_PURE_NEXT;
op_ISUBK:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) - op->k);
  SM_PURE_NEXT;
op_IMULK:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) * op->k);
  SM_PURE_NEXT;
op_IMODK:
  w[op->d].i = w[op->a].i % op->k;
  SM_PURE_NEXT;
op_IMOD : {
  // As mod computes it: 0 for a divisor of -1.
  const std::int32_t b = w[op->b].i;
  if (b == 0) return SM_EXE_PURE_ABANDONED;
  w[op->d].i = b == -1 ? 0 : w[op->a].i % b;
  SM_PURE_NEXT;
}
op_RMODK : {
  // As mod computes it: x - y trunc(x / y) in double precision, an
  // INTEGER divisor made a REAL first.
  const double x = w[op->a].r;
  const double y = op->b ? smExeBitsReal(op->k) : static_cast<float>(op->k);
  w[op->d].r = static_cast<float>(x - y * std::trunc(x / y));
  SM_PURE_NEXT;
}
op_RADD:
  w[op->d].r = smPureReal(w, op->a, op->k & 1) + smPureReal(w, op->b, op->k & 2);
  SM_PURE_NEXT;
op_RSUB:
  w[op->d].r = smPureReal(w, op->a, op->k & 1) - smPureReal(w, op->b, op->k & 2);
  SM_PURE_NEXT;
op_RMUL:
  w[op->d].r = smPureReal(w, op->a, op->k & 1) * smPureReal(w, op->b, op->k & 2);
  SM_PURE_NEXT;
op_RDIV : {
  const float b = smPureReal(w, op->b, op->k & 2);
  if (b == 0.0f) return SM_EXE_PURE_ABANDONED;
  w[op->d].r = smPureReal(w, op->a, op->k & 1) / b;
  SM_PURE_NEXT;
}
op_RPOW : {
  const float a = smPureReal(w, op->a, op->k & 1), b = smPureReal(w, op->b, op->k & 2);
  if (a < 0.0f && std::trunc(b) != b) return SM_EXE_PURE_ABANDONED;
  w[op->d].r = static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
  SM_PURE_NEXT;
}
op_TOREAL:
  w[op->d].r = static_cast<float>(w[op->a].i);
  SM_PURE_NEXT;
op_TOINT:
  w[op->d].i = SmRealToInteger(w[op->a].r);
  SM_PURE_NEXT;
op_INEG:
  w[op->d].i = SmIntegerWrap(-static_cast<std::int64_t>(w[op->a].i));
  SM_PURE_NEXT;
op_RNEG:
  w[op->d].r = -w[op->a].r;
  SM_PURE_NEXT;
op_ILT:
  w[op->d].i = w[op->a].i < w[op->b].i;
  SM_PURE_NEXT;
op_ILE:
  w[op->d].i = w[op->a].i <= w[op->b].i;
  SM_PURE_NEXT;
op_IGT:
  w[op->d].i = w[op->a].i > w[op->b].i;
  SM_PURE_NEXT;
op_IGE:
  w[op->d].i = w[op->a].i >= w[op->b].i;
  SM_PURE_NEXT;
op_IEQ:
  w[op->d].i = w[op->a].i == w[op->b].i;
  SM_PURE_NEXT;
op_INE:
  w[op->d].i = w[op->a].i != w[op->b].i;
  SM_PURE_NEXT;
op_ILTK:
  w[op->d].i = w[op->a].i < op->k;
  SM_PURE_NEXT;
op_ILEK:
  w[op->d].i = w[op->a].i <= op->k;
  SM_PURE_NEXT;
op_IGTK:
  w[op->d].i = w[op->a].i > op->k;
  SM_PURE_NEXT;
op_IGEK:
  w[op->d].i = w[op->a].i >= op->k;
  SM_PURE_NEXT;
op_IEQK:
  w[op->d].i = w[op->a].i == op->k;
  SM_PURE_NEXT;
op_INEK:
  w[op->d].i = w[op->a].i != op->k;
  SM_PURE_NEXT;
op_AND:
  w[op->d].i = w[op->a].i && w[op->b].i;
  SM_PURE_NEXT;
op_OR:
  w[op->d].i = w[op->a].i || w[op->b].i;
  SM_PURE_NEXT;
op_NOT:
  w[op->d].i = !w[op->a].i;
  SM_PURE_NEXT;
op_RCMP:
  w[op->d].i = op->k >> (6 + smPureOrder(w, op)) & 1;
  SM_PURE_NEXT;
op_BRCMP:
  if (!(op->k >> (6 + smPureOrder(w, op)) & 1)) {
    op = plan->ops.data() + op->t;
    SM_PURE_DISPATCH;
  }
  SM_PURE_NEXT;
op_REQ:
  w[op->d].i = smPureReal(w, op->a, op->k & 1) == smPureReal(w, op->b, op->k & 2);
  SM_PURE_NEXT;
op_LOOPF:
  if (w[op->a].i) SM_PURE_NEXT;
op_LOOP:
  // A loop looks at the stops as calls do.
  if (smPureStopDue(countdown, stops)) return SM_EXE_PURE_ABANDONED;
  op = plan->ops.data() + op->t;
  SM_PURE_DISPATCH;
op_JUMPF:
  if (!w[op->a].i) {
    op = plan->ops.data() + op->t;
    SM_PURE_DISPATCH;
  }
  SM_PURE_NEXT;
op_JUMP:
  op = plan->ops.data() + op->t;
  SM_PURE_DISPATCH;
#define SM_PURE_BRANCH(CODE, TEST) \
  op_##CODE : if (!(TEST)) {       \
    op = plan->ops.data() + op->t; \
    SM_PURE_DISPATCH;              \
  }                                \
  SM_PURE_NEXT;
  SM_PURE_BRANCH(BLT, w[op->a].i < w[op->b].i)
  SM_PURE_BRANCH(BLE, w[op->a].i <= w[op->b].i)
  SM_PURE_BRANCH(BGT, w[op->a].i > w[op->b].i)
  SM_PURE_BRANCH(BGE, w[op->a].i >= w[op->b].i)
  SM_PURE_BRANCH(BEQ, w[op->a].i == w[op->b].i)
  SM_PURE_BRANCH(BNE, w[op->a].i != w[op->b].i)
  SM_PURE_BRANCH(BLTK, w[op->a].i < op->k)
  SM_PURE_BRANCH(BLEK, w[op->a].i <= op->k)
  SM_PURE_BRANCH(BGTK, w[op->a].i > op->k)
  SM_PURE_BRANCH(BGEK, w[op->a].i >= op->k)
  SM_PURE_BRANCH(BEQK, w[op->a].i == op->k)
  SM_PURE_BRANCH(BNEK, w[op->a].i != op->k)
#undef SM_PURE_BRANCH
op_BUILTIN:
  if (!smPureCallBuiltin(plan, op, w)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_ELEMENT:
  if (!smPureElementRead(plan, op, w, depth)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_ELEMENT1:
  if (!smPureElementRead1(op, w, depth)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_ELEMENT2:
  if (!smPureElementRead2(plan, op, w, depth)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_ESET1:
  if (!smPureElementStore1(op, w, depth)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_ECOMP1:
  if (!smPureElementCompound1(plan, op, w, depth)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_ELEMADDR:
  if (!smPureElementOffset(plan, op, w, depth)) return SM_EXE_PURE_ABANDONED;
  SM_PURE_NEXT;
op_EADD:
  w[op->d].i = SmIntegerWrap(static_cast<std::int64_t>(w[op->a].i) + *smPureAtOffset(depth, op->k, w[op->b].i));
  SM_PURE_NEXT;
op_ESTORE : {
  std::int32_t* place = smPureAtOffset(depth, op->b, w[op->d].i);
  smPureLog(place);
  *place = w[op->a].i;
  SM_PURE_NEXT;
}
op_ELOAD:
  w[op->d].i = *smPureAtOffset(depth, op->b, w[op->a].i);
  SM_PURE_NEXT;
op_ECOMPOUND : {
  // As the general path's += and -= compute it.
  std::int32_t* place = smPureElementAtOffset(plan, op, w, depth);
  smPureLog(place);
  smPureCompound(place, w, op);
  SM_PURE_NEXT;
}
op_LOAD:
  w[op->d].i = plan->cellData[static_cast<size_t>(op->k)]->value.i;
  SM_PURE_NEXT;
op_TJOIN:
op_TSET:
op_TSETJOIN:
op_TSUB:
op_TSETSUB:
op_TCMP:
  smPureTextStep(plan, op, w, depth);
  SM_PURE_NEXT;
op_STORE : {
  std::int32_t* place = &plan->cellData[static_cast<size_t>(op->k)]->value.i;
  smPureLogCell(place);
  *place = w[op->a].i;
  SM_PURE_NEXT;
}
op_WRITE:
  if (const int status = smPureWriteStep(plan, op, w, depth, abort)) return status;
  SM_PURE_NEXT;
op_TEXTLEN:
op_TEXTINDEX:
  smPureTextRead(plan, op, w, depth);
  SM_PURE_NEXT;
op_FORTEST:
  if (smPureForBeyond(op, w)) {
    op = plan->ops.data() + op->t;
    SM_PURE_DISPATCH;
  }
  SM_PURE_NEXT;
op_FORSTEP : {
  const bool done = smPureForStep(op, w);
  // A loop looks at the stops as calls do.
  if (smPureStopDue(countdown, stops)) return SM_EXE_PURE_ABANDONED;
  if (done) SM_PURE_NEXT;
  op = plan->ops.data() + op->t;
  SM_PURE_DISPATCH;
}
op_CALL:
  if (!smPureEnterCall(plan, op, depth, base, stack, r, level, room, countdown, generation, stops))
    return SM_EXE_PURE_ABANDONED;
  w = r + base;
  SM_PURE_DISPATCH;
op_RETURN:
  if (smPureLeaveCall(plan, op, depth, base, stack, r, out)) return SM_EXE_PURE_DONE;
  w = r + base;
  SM_PURE_DISPATCH;
op_default:
  return SM_EXE_PURE_ABANDONED;
#undef SM_PURE_NEXT
#undef SM_PURE_DISPATCH
#undef SM_PURE_CODES
}

}  // namespace
