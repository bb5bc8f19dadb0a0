// Function table: 100 slots of compiled functions, each owning its symbol
// cells, their names and bounds, its constant and static data and its code.
#include "sm/symfunc/smfunctab.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smout.h"
#include "sm/parser/smdirective.h"
#include "sm/symfunc/smfunc.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

// Copy of the table's generation, kept outside it so that SmFuncGeneration can read it inline.
unsigned SmFuncGenerationNumber = 0;

namespace {

// Size of the name index: a power of two well above the slot count.
constexpr int SM_FUNC_INDEX_SIZE = 256;

// A slot is occupied while its code pointer is set. A retired slot is still occupied, because its
// function is running, but it is left out of the index and so cannot be found by name. With at
// most 100 entries in 256 places the index always has an empty place, which is what ends a search.
struct SmFuncTable {
  SmFunction slots[SM_FUNC_SLOTS] = {};
  int retired[SM_FUNC_SLOTS] = {};  // replaced while running: freed when it returns
  // The slots of the functions found by name, open-addressed by the hash
  // of the lower-case name; -1 for an empty place. Rebuilt whenever a
  // function is installed, replaced or freed.
  short index[SM_FUNC_INDEX_SIZE];
  unsigned hash[SM_FUNC_SLOTS] = {};  // of each occupied slot's name, set when it is installed
  unsigned generation = 0;            // counts the rebuilds of the index
  int nextVictim = 0;                 // where the search for a slot to evict starts
  // Zero is a valid slot number, so empty places need -1 before the first search.
  SmFuncTable() {
    for (short& at : index) at = -1;
  }
};

SmFuncTable& smFuncTable() {
  static SmFuncTable table;
  return table;
}

bool smFuncOccupied(SmFunction& f) { return f.code != nullptr; }

// A character of a name in lower case (names are ASCII).
inline unsigned smFuncFold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Hash of a name in any letter case: the same for every case of a name.
unsigned smFuncNameHash(const char* name) {
  // Each character is folded before it is mixed in, so "Init" and "INIT" give the same value. The
  // unsigned product simply wraps around.
  unsigned h = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    h = (h ^ smFuncFold(*p)) * 16777619u;
  return h;
}

// Compares the terminators as well: "ab" and "abc" differ at the third character, where one name
// has its zero byte.
bool smFuncSameName(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    if (smFuncFold(*x) != smFuncFold(*y)) return false;
    if (!*x) return true;
  }
}

// Builds the index anew instead of removing single entries, since an emptied place in the middle
// of a probe chain would hide the entries behind it. The generation rises each time, which tells
// callers that a function they found earlier may be gone.
void smFuncIndexRebuild(SmFuncTable& t) {
  SmFuncGenerationNumber = ++t.generation;
  for (short& at : t.index) at = -1;
  for (int i = 0; i < SM_FUNC_SLOTS; ++i) {
    if (!smFuncOccupied(t.slots[i]) || t.retired[i]) continue;
    // The low 8 bits of the hash choose the place, and a taken place passes the entry on to the
    // next one, from 255 back to 0.
    unsigned at = t.hash[i] & (SM_FUNC_INDEX_SIZE - 1);
    while (t.index[at] >= 0) at = (at + 1) & (SM_FUNC_INDEX_SIZE - 1);
    t.index[at] = static_cast<short>(i);
  }
}

// The first element counts the dimensions: one dimension takes 12 bytes and three take 28. Virtual
// arrays have a fixed 36.
int smFuncBoundsBytes(const std::int32_t* bounds) {
  if (!bounds) return 0;
  return bounds[0] >= SM_VIRTUAL_DIMS ? 36 : bounds[0] * 8 + 4;
}

// Frees everything the slot owns and zeroes it, which also marks it free through the null code
// pointer. The index is left alone, so the caller must rebuild it afterwards. Null cells are
// skipped, which lets SmFuncInstall use this to undo a partly copied function.
void smFuncRelease(SmFunction& f) {
  if (SmDirIdebug().ftable && f.name[0] && f.name[0] != '*') {
    std::string line = "Freeing function: ";
    line += f.name;
    SmOutInfo(line.c_str());
  }
  SmExePlainForget(&f);
  for (int i = 0; i < f.symbolCount; ++i) {
    SmValue* cell = f.symbols ? f.symbols[i] : nullptr;
    if (!cell) continue;
    // The function owns the storage behind its STATIC symbols. Only for an array or string is
    // value.p a pointer to free; a numeric scalar holds its number in the same place. Global and
    // class references fall through to the end of the loop, where just the cell, its bounds and
    // its name are freed, as what they refer to belongs elsewhere.
    if (cell->storageClass == SM_CLASS_STATIC_REF && cell->value.ref) {
      SmValue* storage = cell->value.ref;
      void* data =
          (storage->bounds || (storage->dataType & SM_TYPE_MASK) == SM_TYPE_STRING) ? storage->value.p : nullptr;
      if (data) MEM_FREE(MEM_APPL_SM, data);
      if (storage->bounds) MEM_FREE(MEM_APPL_SM, storage->bounds);
      MEM_FREE(MEM_APPL_SM, storage);
    } else if (cell->storageClass == SM_CLASS_CONSTANT && cell->value.p) {
      MEM_FREE(MEM_APPL_SM, cell->value.p);
    }
    if (cell->bounds) MEM_FREE(MEM_APPL_SM, cell->bounds);
    if (cell->name) MEM_FREE(MEM_APPL_SM, cell->name);
    MEM_FREE(MEM_APPL_SM, cell);
  }
  if (f.symbols) MEM_FREE(MEM_APPL_SM, f.symbols);
  if (f.code) MEM_FREE(MEM_APPL_SM, f.code);
  std::memset(&f, 0, sizeof f);
}

// Deep copy of one compiled symbol; null when memory runs out.
SmValue* smFuncCopySymbol(SmValue* from) {
  SmValue* cell = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
  if (!cell) return nullptr;
  *cell = *from;
  cell->flags &= static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
  // The structure copy still points at the source's name and bounds. Clearing both keeps the copy
  // from sharing them if an allocation below fails.
  cell->name = nullptr;
  cell->bounds = nullptr;
  if (from->name) {
    const size_t n = std::strlen(from->name) + 1;
    cell->name = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n)));
    if (!cell->name) {
      MEM_FREE(MEM_APPL_SM, cell);
      return nullptr;
    }
    std::memcpy(cell->name, from->name, n);
  }
  if (from->bounds) {
    const int bytes = smFuncBoundsBytes(from->bounds);
    cell->bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)));
    if (!cell->bounds) {
      if (cell->name) MEM_FREE(MEM_APPL_SM, cell->name);
      MEM_FREE(MEM_APPL_SM, cell);
      return nullptr;
    }
    std::memcpy(cell->bounds, from->bounds, static_cast<size_t>(bytes));
  }
  // Ownership moves only here, after the last allocation has succeeded. Until then a failure
  // leaves the source with its data; from here on clearing its pointer prevents the same memory
  // from being freed twice.
  if (from->storageClass == SM_CLASS_STATIC_REF) {
    from->value.ref = nullptr;  // the installed function owns the storage now
  } else if (from->storageClass == SM_CLASS_CONSTANT && from->value.p) {
    // Constant arrays and strings: the installed function owns the data.
    from->value.p = nullptr;
  }
  return cell;
}

}  // namespace

// Tests whether the address lies inside the slot array. The comparison is made on integers because
// ordering pointers to unrelated objects has no specified result in C++.
int SmFuncHeld(const SmFunction* record) {
  const auto at = reinterpret_cast<std::uintptr_t>(record);
  const auto first = reinterpret_cast<std::uintptr_t>(smFuncTable().slots);
  return at >= first && at < first + sizeof(SmFuncTable::slots) ? 1 : 0;
}

int SmFuncInUse(const SmFunction* record) { return record && (record->stateFlags & SM_FUNC_RUNNING) ? 1 : 0; }

namespace {

// A STATIC array or string whose storage holds data: its values would be
// lost with the function.
bool smFuncHoldsStaticData(const SmFunction& f) {
  for (int i = 0; f.symbols && i < f.symbolCount; ++i) {
    const SmValue* cell = f.symbols[i];
    if (!cell || cell->storageClass != SM_CLASS_STATIC_REF || !cell->value.ref) continue;
    const SmValue* storage = cell->value.ref;
    // Scalars do not count: their values are part of the record and can be saved with it.
    if ((storage->bounds || (storage->dataType & SM_TYPE_MASK) == SM_TYPE_STRING) && storage->value.p) return true;
  }
  return false;
}

// Wider than smFuncHoldsStaticData: any STATIC symbol counts, scalar or not, even one without
// storage.
bool smFuncHasStatics(const SmFunction& f) {
  for (int i = 0; f.symbols && i < f.symbolCount; ++i)
    if (f.symbols[i] && f.symbols[i]->storageClass == SM_CLASS_STATIC_REF) return true;
  return false;
}

}  // namespace

int SmFuncHasStaticStorage(const SmFunction* record) { return record && smFuncHasStatics(*record) ? 1 : 0; }

// Pairs the STATIC symbols of both records by position and checks each pair before swapping any,
// so one mismatch leaves both records untouched. Names are not compared. The swap hands the old
// values to the new record and the fresh storage to the held one, which frees it on release.
void SmFuncTakeStatics(SmFunction* held, SmFunction* record) {
  if (!held || !record || SmFuncInUse(held)) return;
  SmFunction& old = *held;
  std::vector<SmValue*> from, to;
  for (int i = 0; old.symbols && i < old.symbolCount; ++i)
    if (old.symbols[i] && old.symbols[i]->storageClass == SM_CLASS_STATIC_REF) from.push_back(old.symbols[i]);
  for (int i = 0; record->symbols && i < record->symbolCount; ++i)
    if (record->symbols[i] && record->symbols[i]->storageClass == SM_CLASS_STATIC_REF) to.push_back(record->symbols[i]);
  // Different counts mean that a declaration was added or removed, so the positions no longer
  // match.
  if (from.empty() || from.size() != to.size()) return;
  for (size_t k = 0; k < from.size(); ++k) {
    const SmValue* a = from[k];
    const SmValue* b = to[k];
    if (!a->value.ref || !b->value.ref || a->dataType != b->dataType || a->maxLen != b->maxLen) return;
    const int bytes = smFuncBoundsBytes(a->bounds);
    if (bytes != smFuncBoundsBytes(b->bounds) || (bytes && std::memcmp(a->bounds, b->bounds, bytes) != 0)) return;
  }
  for (size_t k = 0; k < from.size(); ++k) std::swap(from[k]->value.ref, to[k]->value.ref);
}

namespace {

// Frees a slot as SmFuncMakeRoom does; the name index is rebuilt only when
// asked, for a caller that fills the slot and rebuilds it then.
int smFuncMakeRoom(bool rebuild) {
  SmFuncTable& t = smFuncTable();
  int victim = -1;
  // Looks at each slot at most once, going on from where the last search stopped: from 98 the
  // order is 98, 99, 0, 1. Evictions thus move around the table instead of hitting the same slots
  // again.
  for (int tries = 0; tries < SM_FUNC_SLOTS && victim < 0; ++tries) {
    const int i = t.nextVictim;
    t.nextVictim = (t.nextVictim + 1) % SM_FUNC_SLOTS;
    SmFunction& f = t.slots[i];
    // A retired function that has returned can go at once, and its slot then counts as free in the
    // next test.
    if (t.retired[i] && !SmFuncInUse(&f)) {
      smFuncRelease(f);
      t.retired[i] = 0;
    }
    if (!smFuncOccupied(f)) {
      victim = i;
    } else if (!t.retired[i] && !SmFuncInUse(&f) && !smFuncHoldsStaticData(f)) {
      victim = i;
    }
  }
  // Every slot holds a function that is running or has STATIC array or string data.
  if (victim < 0) return -1;
  SmFunction& f = t.slots[victim];
  // A function found in no library, or one whose scalar STATIC values live
  // in its record, is saved so that a later call loads it back as it was.
  if (smFuncOccupied(f) && (!(f.stateFlags & SM_FUNC_IN_LIBRARY) || smFuncHasStatics(f)) &&
      SmFuncSaveTemporary(&f) != 0)
    return -1;
  // Comes after the save, so a function that could not be written stays in memory.
  if (smFuncOccupied(f)) smFuncRelease(f);
  f.stateFlags = 0;
  if (rebuild) smFuncIndexRebuild(t);
  return victim;
}

}  // namespace

int SmFuncMakeRoom() { return smFuncMakeRoom(true); }

// Scans the table, settles on a slot, then copies the record into it. The symbols' constant data
// and STATIC storage move to the slot instead of being copied, so the caller's record no longer
// holds them afterwards.
SmFunction* SmFuncInstall(int replace, SmFunction* record) {
  SmFuncTable& t = smFuncTable();
  const unsigned hash = smFuncNameHash(record->name);
  int slot = -1;
  // Does not stop at the first free slot, since a function of the same name may sit further on and
  // retired ones that have returned are freed on the way. The last suitable slot is the one used.
  for (int i = 0; i < SM_FUNC_SLOTS; ++i) {
    SmFunction& f = t.slots[i];
    if (t.retired[i] && !SmFuncInUse(&f)) {
      smFuncRelease(f);
      t.retired[i] = 0;
    }
    if (!smFuncOccupied(f)) {
      slot = i;
      continue;
    }
    if (replace && !t.retired[i] && t.hash[i] == hash && smFuncSameName(f.name, record->name)) {
      std::string line = "Replacing function ";
      line += f.name;
      SmOutInfo(line.c_str());
      // A running function still needs its code and symbols, so it is only retired. The new one
      // goes to another slot, and the old slot is freed by a later scan once it has returned.
      if (SmFuncInUse(&f)) {
        t.retired[i] = 1;
        continue;
      }
      // Must come before the release, which would free the STATIC values that the new record is to
      // take over.
      SmFuncTakeStatics(&f, record);
      smFuncRelease(f);
      slot = i;
    }
  }
  if (slot < 0) slot = smFuncMakeRoom(false);
  if (slot < 0) {
    // The scan may have freed or retired functions, so the index is rebuilt even though nothing is
    // installed.
    smFuncIndexRebuild(t);
    SmMsgCodeName(204, 7000039, record->name);
    return nullptr;
  }
  SmFunction& f = t.slots[slot];
  f = *record;
  t.hash[slot] = hash;
  // The structure copy brought along the caller's pointers. They are cleared so that the failure
  // path below cannot free the caller's symbols and code.
  f.symbols = nullptr;
  f.code = nullptr;
  f.localStorage = nullptr;
  const int count = record->symbolCount;
  bool ok = true;
  // Rounds the size up to a multiple of 4: 5 bytes become 8. An empty function still gets 4,
  // because a null code pointer would make its slot look free.
  f.code = static_cast<unsigned char*>(
      MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>((record->codeLength > 0 ? record->codeLength : 1) + 3) / 4 * 4));
  if (count > 0) {
    f.symbols = static_cast<SmValue**>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(count * sizeof(SmValue*))));
    // Zeroed so that a release after a failed copy can tell the cells not yet made.
    if (f.symbols) std::memset(f.symbols, 0, static_cast<size_t>(count) * sizeof(SmValue*));
  }
  if (!f.code || (count > 0 && !f.symbols)) ok = false;
  for (int i = 0; ok && i < count; ++i) {
    f.symbols[i] = smFuncCopySymbol(record->symbols[i]);
    if (!f.symbols[i]) ok = false;
  }
  if (!ok) {
    // Without a symbol array there are no cells to visit, so the count drops to 0.
    f.symbolCount = f.symbols ? count : 0;
    smFuncRelease(f);
    smFuncIndexRebuild(t);
    SmMsgCode(204, 7000065);
    return nullptr;
  }
  if (record->codeLength > 0 && record->code)
    std::memcpy(f.code, record->code, static_cast<size_t>(record->codeLength));
  // The flags came with the record, but this copy has neither run nor been resolved yet.
  f.stateFlags &= ~(SM_FUNC_RESOLVED | SM_FUNC_RUNNING);
  smFuncIndexRebuild(t);
  return &f;
}

// Follows the same probe sequence as smFuncIndexRebuild and stops at the first empty place. Names
// are compared in full, as different names can share a place. Retired functions are not in the
// index, so the current one of that name is found.
SmFunction* SmFuncFind(const char* name) {
  if (!name || !*name) return nullptr;
  SmFuncTable& t = smFuncTable();
  for (unsigned at = smFuncNameHash(name) & (SM_FUNC_INDEX_SIZE - 1); t.index[at] >= 0;
       at = (at + 1) & (SM_FUNC_INDEX_SIZE - 1)) {
    SmFunction& f = t.slots[t.index[at]];
    if (smFuncSameName(f.name, name)) return &f;
  }
  return nullptr;
}

// Goes through the slots rather than the index, so it also reaches retired functions of that name.
// Running ones are retired and not counted; they disappear from the index at once.
int SmFuncClear(const char* name) {
  SmFuncTable& t = smFuncTable();
  int freed = 0;
  for (int i = 0; i < SM_FUNC_SLOTS; ++i) {
    SmFunction& f = t.slots[i];
    if (!smFuncOccupied(f) || (name && StrCmpNoCase(f.name, name) != 0)) continue;
    if (SmFuncInUse(&f)) {
      t.retired[i] = 1;
      continue;
    }
    smFuncRelease(f);
    t.retired[i] = 0;
    ++freed;
  }
  if (!name) t.nextVictim = 0;
  smFuncIndexRebuild(t);
  return freed;
}

// Checks only functions marked as resolved, so one that is installed but has not been resolved
// does not count as a user of the global.
int SmFuncGlobalUsedElsewhere(const char* name, const SmFunction* except) {
  if (!name) return 0;
  for (SmFunction& f : smFuncTable().slots) {
    if (&f == except || !smFuncOccupied(f) || !(f.stateFlags & SM_FUNC_RESOLVED)) continue;
    for (int i = 0; f.symbols && i < f.symbolCount; ++i) {
      const SmValue* cell = f.symbols[i];
      if (cell && cell->storageClass == SM_CLASS_GLOBAL_REF && cell->name && smFuncSameName(cell->name, name)) return 1;
    }
  }
  return 0;
}

// A retired function still fills its slot but is not counted, as it can no longer be called by
// name.
int SmFuncCount() {
  SmFuncTable& t = smFuncTable();
  int n = 0;
  for (int i = 0; i < SM_FUNC_SLOTS; ++i)
    if (smFuncOccupied(t.slots[i]) && !t.retired[i]) ++n;
  return n;
}

// Covers retired functions too, since they keep their symbols until they are freed. The storage
// behind a STATIC symbol is a cell with flags of its own and has to be cleared separately.
void SmFuncClearMarks() {
  for (SmFunction& f : smFuncTable().slots) {
    for (int i = 0; f.symbols && i < f.symbolCount; ++i) {
      SmValue* cell = f.symbols[i];
      if (!cell) continue;
      cell->flags &= static_cast<std::uint16_t>(~SM_FLAG_MARK);
      if (cell->storageClass == SM_CLASS_STATIC_REF && cell->value.ref)
        cell->value.ref->flags &= static_cast<std::uint16_t>(~SM_FLAG_MARK);
    }
  }
}
