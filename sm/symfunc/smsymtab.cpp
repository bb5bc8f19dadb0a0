// Global symbol tables: the main array of named globals and the second
// array of nameless and placeholder cells.
#include "sm/symfunc/smsymtab.h"

#include <cstring>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

struct SmSymtabArray {
  SmValue** cells = nullptr;
  int count = 0;
  int capacity = 0;
  int step = 0;
};

struct SmSymtabState {
  int ready = 0;
  SmSymtabArray main;
  SmSymtabArray second;
  SmFunction global{};
  SmValue* last = nullptr;
  int lastIndex = -1;
};

SmSymtabState& smSymtab() {
  static SmSymtabState state;
  return state;
}

bool smSymtabReserve(SmSymtabArray& a) {
  if (a.count < a.capacity) return true;
  const int capacity = a.capacity + a.step;
  void* grown = a.cells ? MEM_REALLOC(MEM_APPL_SM, a.cells, static_cast<unsigned>(capacity * sizeof(SmValue*)))
                        : MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(capacity * sizeof(SmValue*)));
  if (!grown) return false;
  a.cells = static_cast<SmValue**>(grown);
  a.capacity = capacity;
  return true;
}

SmValue* smSymtabFindIn(const SmSymtabArray& a, const char* name) {
  for (int i = 0; i < a.count; ++i) {
    const SmValue* cell = a.cells[i];
    if (cell->name && StrCmpNoCase(cell->name, name) == 0) return a.cells[i];
  }
  return nullptr;
}

void smSymtabFreeArray(SmSymtabArray& a) {
  while (a.count > 0) SmSymbFree(a.cells[a.count - 1]);
  if (a.cells) MEM_FREE(MEM_APPL_SM, a.cells);
  a.cells = nullptr;
  a.capacity = 0;
}

}  // namespace

void SmSymbInitTables() {
  SmSymtabState& s = smSymtab();
  if (s.ready) return;
  s.main.step = 500;
  s.second.step = 100;
  if (!smSymtabReserve(s.main) || !smSymtabReserve(s.second)) {
    SmMsgCode(6, 7000065);
    return;
  }
  std::memset(&s.global, 0, sizeof s.global);
  s.global.stateFlags = SM_FUNC_GLOBAL;
  s.ready = 1;
}

void SmSymbFinitTables() {
  SmSymtabState& s = smSymtab();
  smSymtabFreeArray(s.second);
  smSymtabFreeArray(s.main);
  s.last = nullptr;
  s.lastIndex = -1;
  s.ready = 0;
}

SmFunction* SmSymbCurrentRecord() { return &smSymtab().global; }

void SmSymbBeginGlobal() {}

SmValue* SmSymbCreate(const char* name, int type, int storageClass) {
  SmSymtabState& s = smSymtab();
  if (!s.ready) SmSymbInitTables();
  const bool named = name && *name;
  if (named && SmSymbFind(name)) {
    SmMsgCodeName(5, 7000035, name);
    return nullptr;
  }
  SmSymtabArray& array = (named && storageClass != SM_CLASS_UNDECLARED) ? s.main : s.second;
  if (!smSymtabReserve(array)) {
    SmMsgCode(104, 7000117);
    return nullptr;
  }
  SmValue* cell = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
  if (!cell) {
    SmMsgCode(6, 7000065);
    return nullptr;
  }
  SmSymbInit(cell);
  if (named) {
    const size_t n = std::strlen(name);
    cell->name = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n + 1)));
    if (!cell->name) {
      MEM_FREE(MEM_APPL_SM, cell);
      SmMsgCode(6, 7000065);
      return nullptr;
    }
    std::memcpy(cell->name, name, n + 1);
  }
  cell->dataType = static_cast<std::uint8_t>(type);
  cell->storageClass = static_cast<std::uint8_t>(storageClass);
  const int base = (&array == &s.second) ? SM_SYMB_SECOND_BASE : 0;
  cell->index = static_cast<std::int16_t>(base + array.count);
  array.cells[array.count++] = cell;
  s.last = cell;
  s.lastIndex = cell->index;
  return cell;
}

SmValue* SmSymbFind(const char* name) {
  if (!name || !*name) return nullptr;
  SmSymtabState& s = smSymtab();
  SmValue* cell = smSymtabFindIn(s.main, name);
  return cell ? cell : smSymtabFindIn(s.second, name);
}

int SmSymbIndexOf(const char* name) {
  const SmValue* cell = SmSymbFind(name);
  return cell ? cell->index : -1;
}

SmValue* SmSymbGet(int index) {
  SmSymtabState& s = smSymtab();
  if (index >= SM_SYMB_SECOND_BASE) {
    index -= SM_SYMB_SECOND_BASE;
    return index < s.second.count ? s.second.cells[index] : nullptr;
  }
  return (index >= 0 && index < s.main.count) ? s.main.cells[index] : nullptr;
}

SmValue* SmSymbGetOf(const SmFunction* record, int index) {
  if (!record || !(record->stateFlags & SM_FUNC_GLOBAL)) return nullptr;
  return SmSymbGet(index);
}

SmValue* SmSymbLast() { return smSymtab().last; }
int SmSymbLastIndex() { return smSymtab().lastIndex; }

void SmSymbEndStatement() {
  SmSymtabState& s = smSymtab();
  while (s.second.count > 0) SmSymbFree(s.second.cells[s.second.count - 1]);
  s.last = nullptr;
  s.lastIndex = -1;
}

int SmSymbUnlink(SmValue* cell) {
  SmSymtabState& s = smSymtab();
  if (!cell || cell->index < 0) return 0;
  SmSymtabArray& a = cell->index >= SM_SYMB_SECOND_BASE ? s.second : s.main;
  const int base = (&a == &s.second) ? SM_SYMB_SECOND_BASE : 0;
  const int at = cell->index - base;
  if (at >= a.count || a.cells[at] != cell) return 0;
  for (int i = at + 1; i < a.count; ++i) {
    a.cells[i - 1] = a.cells[i];
    a.cells[i - 1]->index = static_cast<std::int16_t>(a.cells[i - 1]->index - 1);
  }
  --a.count;
  if (s.last == cell) {
    s.last = nullptr;
    s.lastIndex = -1;
  }
  return 1;
}
