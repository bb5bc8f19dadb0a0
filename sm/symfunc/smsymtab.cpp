// Global symbol tables: the main array of named globals and the second
// array of nameless and placeholder cells.
#include "sm/symfunc/smsymtab.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/misc/smout.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// The cells of an array by name, folded to lower case: a lookup costs the
// same however many symbols the array holds.
using SmSymtabNames = std::unordered_multimap<std::string, SmValue*>;

// One table. The cell at position i carries index base + i, where base is SM_SYMB_SECOND_BASE for
// the second array and 0 for the others, and a cell with a non-empty name is also entered in
// names. Adding or removing a cell must keep both true, as lookups by index and by name rely on
// them.
struct SmSymtabArray {
  SmValue** cells = nullptr;
  int count = 0;
  int capacity = 0;
  int step = 0;
  int most = 0;  // cells the array may hold: an index beyond fits no cell
  SmSymtabNames names;
};

struct SmSymtabState {
  int ready = 0;
  SmSymtabArray main;
  SmSymtabArray second;
  SmSymtabArray compile;  // symbols of the function being compiled
  int inFunction = 0;
  int generation = 0;  // changes whenever a global is created or removed
  SmFunction global{};
  SmFunction record{};  // the function being compiled
  SmValue* last = nullptr;
  int lastIndex = -1;
  int pendingDelete = 0;            // globals of class 13 wait for the end of the statement
  int declScope = SM_CLASS_GLOBAL;  // storage class of the declarations being compiled
};

SmSymtabState& smSymtab() {
  static SmSymtabState state;
  return state;
}

std::string smSymtabKey(const char* name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

void smSymtabNameAdd(SmSymtabArray& a, SmValue* cell) {
  if (cell->name && *cell->name) a.names.emplace(smSymtabKey(cell->name), cell);
}

// Matches by cell and not by name alone: a dead global and its replacement can share one key, and
// only the given cell may lose its entry. The name must still be the one it was entered under.
void smSymtabNameRemove(SmSymtabArray& a, SmValue* cell) {
  if (!cell->name || !*cell->name) return;
  auto range = a.names.equal_range(smSymtabKey(cell->name));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == cell) {
      a.names.erase(it);
      return;
    }
}

// Makes room for one more cell, growing by step. The main array at count 500 and capacity 500
// grows to 1000. The second array's capacity can reach 2800, yet most still stops it at 2768
// cells. On failure cells and capacity keep their values.
bool smSymtabReserve(SmSymtabArray& a) {
  if (a.count >= a.most) return false;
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
  // A global marked dead keeps its place but no longer answers to its name;
  // of two cells of one name the first in the array answers.
  const bool globals = &a == &smSymtab().main;
  SmValue* found = nullptr;
  auto range = a.names.equal_range(smSymtabKey(name));
  for (auto it = range.first; it != range.second; ++it) {
    SmValue* cell = it->second;
    if (globals && cell->storageClass == SM_CLASS_DEAD) continue;
    // Cells of equal key come in no promised array order, so the lowest index is sought over the
    // whole range.
    if (!found || cell->index < found->index) found = cell;
  }
  return found;
}

void smSymtabFreeArray(SmSymtabArray& a) {
  while (a.count > 0) {
    SmValue* cell = a.cells[a.count - 1];
    // A global marked dead still owns its data.
    if (&a == &smSymtab().main && cell->storageClass == SM_CLASS_DEAD) cell->storageClass = SM_CLASS_GLOBAL;
    SmSymbFree(cell);
  }
  if (a.cells) MEM_FREE(MEM_APPL_SM, a.cells);
  a.cells = nullptr;
  a.capacity = 0;
  a.names.clear();
}

}  // namespace

// ready is set only after all three arrays have room, so a failed call can be repeated; arrays
// that already got their cells are kept, since smSymtabReserve returns at once for them.
void SmSymbInitTables() {
  SmSymtabState& s = smSymtab();
  if (s.ready) return;
  s.main.step = 500;
  s.second.step = 100;
  s.compile.step = 1000;
  // Indices are 16-bit: the main array ends where the second one's begin.
  s.main.most = SM_SYMB_SECOND_BASE;
  s.second.most = SM_SYMB_MOST_INDEX + 1 - SM_SYMB_SECOND_BASE;
  s.compile.most = SM_SYMB_MOST_INDEX + 1;
  if (!smSymtabReserve(s.main) || !smSymtabReserve(s.second) || !smSymtabReserve(s.compile)) {
    SmMsgCode(6, 7000065);
    return;
  }
  std::memset(&s.global, 0, sizeof s.global);
  // This flag makes SmSymbGetOf read the global arrays instead of the record's own symbols.
  s.global.stateFlags = SM_FUNC_GLOBAL;
  s.ready = 1;
}

// The function's symbols go first, under function scope, and an unreferenced named one reports
// 7000141 while its name still exists. With ready back at 0, the next SmSymbCreate or
// SmSymbAddGlobal sets the tables up again.
void SmSymbFinitTables() {
  SmSymtabState& s = smSymtab();
  s.inFunction = 1;
  while (s.compile.count > 0) {
    SmValue* cell = s.compile.cells[s.compile.count - 1];
    if (!(cell->flags & SM_FLAG_REFERENCED) && cell->name) SmMsgCodeName(201, 7000141, cell->name);
    SmSymbFree(cell);
  }
  if (s.compile.cells) MEM_FREE(MEM_APPL_SM, s.compile.cells);
  s.compile.cells = nullptr;
  s.compile.capacity = 0;
  s.compile.names.clear();
  s.inFunction = 0;
  smSymtabFreeArray(s.second);
  smSymtabFreeArray(s.main);
  s.last = nullptr;
  s.lastIndex = -1;
  s.ready = 0;
}

SmFunction* SmSymbCurrentRecord() {
  SmSymtabState& s = smSymtab();
  return s.inFunction ? &s.record : &s.global;
}

void SmSymbBeginGlobal() { smSymtab().inFunction = 0; }

int SmSymbInFunction() { return smSymtab().inFunction; }

// Expects the compile array to be empty, as SmSymbEndFunction leaves it: the record's symbolCount
// is zeroed here, compile.count is not.
void SmSymbBeginFunction() {
  SmSymtabState& s = smSymtab();
  if (!s.ready) SmSymbInitTables();
  s.inFunction = 1;
  std::memset(&s.record, 0, sizeof s.record);
  s.record.symbols = s.compile.cells;
}

// Function scope is still set on return; SmSymbBeginGlobal switches back. The cell array is kept
// for the next function, only its cells are freed.
void SmSymbEndFunction(int aborted) {
  SmSymtabState& s = smSymtab();
  s.inFunction = 1;
  while (s.compile.count > 0) {
    SmValue* cell = s.compile.cells[s.compile.count - 1];
    if (!aborted && !(cell->flags & SM_FLAG_REFERENCED) && cell->name && cell->storageClass != SM_CLASS_ARGUMENT &&
        cell->storageClass != SM_CLASS_READONLY_ARG)
      SmMsgCodeName(201, 7000139, cell->name);
    if (cell->storageClass == SM_CLASS_STATIC_REF && cell->value.ref) {
      // Static storage that no installed function took over.
      SmValue* storage = cell->value.ref;
      cell->value.ref = nullptr;
      // SmSymbFree merely clears a cell that no table holds, so the memory of the storage cell
      // itself is released separately.
      SmSymbFree(storage);
      MEM_FREE(MEM_APPL_SM, storage);
    }
    SmSymbFree(cell);
  }
  s.record.symbols = s.compile.cells;
  s.record.symbolCount = 0;
  s.last = nullptr;
  s.lastIndex = -1;
}

int SmSymbCount() { return smSymtab().compile.count; }
SmValue** SmSymbCompileCells() { return smSymtab().compile.cells; }

SmValue* SmSymbFindGlobal(const char* name) {
  if (!name || !*name) return nullptr;
  return smSymtabFindIn(smSymtab().main, name);
}

int SmSymbGlobalGeneration() { return smSymtab().generation; }

const char* SmSymbFirstGlobalName() {
  const SmSymtabArray& a = smSymtab().main;
  for (int i = 0; i < a.count; ++i)
    if (a.cells[i] && a.cells[i]->name && a.cells[i]->storageClass == SM_CLASS_GLOBAL) return a.cells[i]->name;
  return nullptr;
}

int SmSymbDeleteGlobal(const char* name) {
  SmValue* cell = SmSymbFindGlobal(name);
  if (!cell) return 0;
  SmSymbFree(cell);
  return 1;
}

void SmSymbMarkPendingDelete() { smSymtab().pendingDelete = 1; }

int SmSymbReplaceGlobal(const char* name) {
  SmValue* cell = SmSymbFindGlobal(name);
  if (!cell) return 0;
  if (SmExeCallDepth() < 0) {
    SmSymbFree(cell);
    return 1;
  }
  // Frames, arguments and compiled statements of the run may refer to the
  // cell: it stays where it is until the outermost statement ends.
  cell->storageClass = SM_CLASS_DEAD;
  // No cell is removed yet, but the name stops answering, so results looked up earlier by name
  // must count as stale.
  ++smSymtab().generation;
  SmSymbMarkPendingDelete();
  return 1;
}

// Picks the array by scope first: within a function all symbols go to compile, whatever their name
// or class. At global level the duplicate check covers the second array too, so a placeholder of
// the same name blocks a declaration until it is freed.
SmValue* SmSymbCreate(const char* name, int type, int storageClass) {
  SmSymtabState& s = smSymtab();
  if (!s.ready) SmSymbInitTables();
  const bool named = name && *name;
  if (named && SmSymbFind(name)) {
    SmMsgCodeName(5, 7000035, name);
    return nullptr;
  }
  SmSymtabArray& array =
      s.inFunction ? s.compile : ((named && storageClass != SM_CLASS_UNDECLARED) ? s.main : s.second);
  if (!smSymtabReserve(array)) {
    SmMsgCode(s.inFunction ? 6 : 104, 7000117);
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
  // The fourth cell of the second array gets 30000 + 3 = 30003, a value that tells SmSymbGet which
  // array to read.
  const int base = (&array == &s.second) ? SM_SYMB_SECOND_BASE : 0;
  cell->index = static_cast<std::int16_t>(base + array.count);
  array.cells[array.count++] = cell;
  smSymtabNameAdd(array, cell);
  if (&array == &s.main) ++s.generation;
  // smSymtabReserve may have moved the array, so the record takes the new address together with
  // the count.
  if (s.inFunction) {
    s.record.symbols = s.compile.cells;
    s.record.symbolCount = s.compile.count;
  }
  s.last = cell;
  s.lastIndex = cell->index;
  return cell;
}

// Inside a function only its own symbols are searched; a global is then reached through
// SmSymbFindGlobal. At global level the main array wins over a placeholder of the same name.
SmValue* SmSymbFind(const char* name) {
  if (!name || !*name) return nullptr;
  SmSymtabState& s = smSymtab();
  if (s.inFunction) return smSymtabFindIn(s.compile, name);
  SmValue* cell = smSymtabFindIn(s.main, name);
  return cell ? cell : smSymtabFindIn(s.second, name);
}

int SmSymbIndexOf(const char* name) {
  const SmValue* cell = SmSymbFind(name);
  return cell ? cell->index : -1;
}

// At global level 30002 becomes position 2 of the second array, while a negative index falls
// through to the main array's range check and gives null.
SmValue* SmSymbGet(int index) {
  SmSymtabState& s = smSymtab();
  if (s.inFunction) return (index >= 0 && index < s.compile.count) ? s.compile.cells[index] : nullptr;
  if (index >= SM_SYMB_SECOND_BASE) {
    index -= SM_SYMB_SECOND_BASE;
    return index < s.second.count ? s.second.cells[index] : nullptr;
  }
  return (index >= 0 && index < s.main.count) ? s.main.cells[index] : nullptr;
}

// The record decides here and not the current scope, so globals can be read by index while a
// function is being compiled.
SmValue* SmSymbGetOf(const SmFunction* record, int index) {
  if (!record) return nullptr;
  if (record->stateFlags & SM_FUNC_GLOBAL) {
    SmSymtabState& s = smSymtab();
    if (index >= SM_SYMB_SECOND_BASE) {
      index -= SM_SYMB_SECOND_BASE;
      return index < s.second.count ? s.second.cells[index] : nullptr;
    }
    return (index >= 0 && index < s.main.count) ? s.main.cells[index] : nullptr;
  }
  return (index >= 0 && index < record->symbolCount && record->symbols) ? record->symbols[index] : nullptr;
}

SmValue* SmSymbLast() { return smSymtab().last; }
int SmSymbLastIndex() { return smSymtab().lastIndex; }
void SmSymbSetLastIndex(int index) { smSymtab().lastIndex = index; }

void SmSymbSetDeclScope(int storageClass) { smSymtab().declScope = storageClass; }
int SmSymbDeclScope() { return smSymtab().declScope; }

int SmSymbFreeByName(const char* name) {
  SmValue* cell = SmSymbFind(name);
  if (!cell) return 0;
  SmSymbFree(cell);
  return 1;
}

int SmSymbFreeByIndex(int index) {
  SmValue* cell = SmSymbGet(index);
  if (!cell) return 0;
  SmSymbFree(cell);
  return 1;
}

// Steps the cursor past the cell it returns. Globals marked dead are returned too. If the caller
// frees that cell, the later ones move down by one and the next call skips one of them.
SmValue* SmSymbNextGlobal(int* cursor) {
  if (!cursor) return nullptr;
  const SmSymtabArray& a = smSymtab().main;
  while (*cursor >= 0 && *cursor < a.count) {
    SmValue* cell = a.cells[(*cursor)++];
    if (cell) return cell;
  }
  return nullptr;
}

// On 0 the table takes over the cell; on 1 it stays with the caller. The cell and its name must
// come from MEM_ALLOC under MEM_APPL_SM, because SmSymbFree gives both back there. Only the main
// array is checked for duplicates.
int SmSymbAddGlobal(SmValue* cell) {
  SmSymtabState& s = smSymtab();
  if (!s.ready) SmSymbInitTables();
  if (!cell || !cell->name || !*cell->name) {
    SmMsgCode(6, 7000043);
    return 1;
  }
  if (SmSymbFindGlobal(cell->name)) {
    SmMsgCodeName(5, 7000035, cell->name);
    return 1;
  }
  if (!smSymtabReserve(s.main)) {
    SmMsgCode(6, 7000043);
    return 1;
  }
  cell->index = static_cast<std::int16_t>(s.main.count);
  s.main.cells[s.main.count++] = cell;
  smSymtabNameAdd(s.main, cell);
  ++s.generation;
  s.last = cell;
  s.lastIndex = cell->index;
  return 0;
}

void SmSymbEndStatement() {
  SmSymtabState& s = smSymtab();
  while (s.second.count > 0) SmSymbFree(s.second.cells[s.second.count - 1]);
  if (s.pendingDelete) {
    s.pendingDelete = 0;
    // Backwards, because SmSymbFree closes the gap: cells below i keep their positions, while a
    // forward pass would miss the one that moves into i.
    for (int i = s.main.count - 1; i >= 0; --i) {
      SmValue* cell = s.main.cells[i];
      if (cell->storageClass != SM_CLASS_DEAD) continue;
      if (cell->name && *cell->name) {
        std::string line = "Deleting definition ";
        for (const char* c = cell->name; *c; ++c)
          line += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        SmOutInfo(line.c_str());
      }
      // Freed as the global variable it was, with its data.
      cell->storageClass = SM_CLASS_GLOBAL;
      SmSymbFree(cell);
    }
    ++s.generation;
  }
  s.last = nullptr;
  s.lastIndex = -1;
}

// Takes the cell out without freeing it. Index ranges overlap, since a function symbol and a
// global may both have index 5, so the pointer in the array decides and a stand-alone cell gives
// 0. Removing index 2 of 5 cells turns indices 3 and 4 into 2 and 3; an index kept elsewhere for a
// later cell is then out of date.
int SmSymbUnlink(SmValue* cell) {
  SmSymtabState& s = smSymtab();
  if (!cell || cell->index < 0) return 0;
  SmSymtabArray* array = cell->index >= SM_SYMB_SECOND_BASE ? &s.second : &s.main;
  int base = (array == &s.second) ? SM_SYMB_SECOND_BASE : 0;
  if (cell->index < s.compile.count && s.compile.cells[cell->index] == cell) {
    array = &s.compile;
    base = 0;
  }
  SmSymtabArray& a = *array;
  const int at = cell->index - base;
  if (at >= a.count || a.cells[at] != cell) return 0;
  if (&a == &s.main) ++s.generation;
  smSymtabNameRemove(a, cell);
  for (int i = at + 1; i < a.count; ++i) {
    a.cells[i - 1] = a.cells[i];
    a.cells[i - 1]->index = static_cast<std::int16_t>(a.cells[i - 1]->index - 1);
  }
  --a.count;
  if (&a == &s.compile) s.record.symbolCount = a.count;
  if (s.last == cell) {
    s.last = nullptr;
    s.lastIndex = -1;
  }
  return 1;
}

void SmSymbClearMarks() {
  SmSymtabState& s = smSymtab();
  const auto clear = [](SmValue* cell) {
    if (cell) cell->flags &= static_cast<std::uint16_t>(~SM_FLAG_MARK);
  };
  for (int i = 0; i < s.main.count; ++i) clear(s.main.cells[i]);
  for (int i = 0; i < s.second.count; ++i) clear(s.second.cells[i]);
  for (int i = 0; i < s.compile.count; ++i) clear(s.compile.cells[i]);
  SmFuncClearMarks();
  SmClassClearMarks();
}
