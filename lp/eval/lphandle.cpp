// Handle table: a growable array of object pointers whose slot position plus
// 101 is the handle, with an index from pointer to its first slot for the
// lookups by pointer.
#include "lp/eval/lphandle.h"

#include <unordered_map>
#include <vector>

#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "lp/main/lpshape.h"
#include "lp/util/lptextutil.h"
#include "utilities/hash/hash.h"
#include "utilities/sys/applist.h"

namespace {

// The slots, and an index from pointer to the first slot holding it, built
// on the first lookup by pointer and kept up to date from then on.
struct LpHandleTable {
  // A slot's position fixes its handle, so a release nulls the slot and leaves it in place;
  // erasing it would shift every later handle.
  std::vector<void*> slots;
  bool indexed = false;
  std::unordered_map<void*, int> first;   // lowest slot of each non-null pointer
  // A pointer held in three slots counts 2 here; an entry that drops to 0 is erased.
  std::unordered_map<void*, int> copies;  // further slots holding the pointer
  int firstNull = -1;                     // lowest slot holding null, -1 for none
};

// The one table of the process, constructed on the first call, so registration at start-up does
// not depend on the order of static objects.
LpHandleTable& lpHandleTable() {
  static LpHandleTable table;
  return table;
}

// With three slots, handles 101 to 103 are in range. A released slot still counts as in range and
// yields null.
bool lpHandleInRange(const LpHandleTable& t, LpListHandle handle) {
  return handle >= LP_HANDLE_FIRST &&
         static_cast<long long>(handle) - LP_HANDLE_FIRST < static_cast<long long>(t.slots.size());
}

// An existing entry is kept by emplace, so slots must arrive in ascending order for first to hold
// the lowest one. Null is tracked by firstNull instead.
void lpHandleIndex(LpHandleTable& t, void* object, int slot) {
  if (!object) return;
  auto [it, added] = t.first.emplace(object, slot);
  if (!added) ++t.copies[object];
}

// Costs one pass over the slots, once. Until then adds and releases skip the maps, so a table
// never searched by pointer pays nothing for them.
void lpHandleBuildIndex(LpHandleTable& t) {
  if (t.indexed) return;
  t.first.reserve(t.slots.size());
  for (size_t i = 0; i < t.slots.size(); ++i) lpHandleIndex(t, t.slots[i], static_cast<int>(i));
  t.indexed = true;
}

// Takes the pointer of a slot out of the index.
void lpHandleUnindex(LpHandleTable& t, void* object, int slot) {
  auto it = t.first.find(object);
  if (it == t.first.end()) return;
  auto copy = t.copies.find(object);
  // Releasing a later copy leaves the first slot as it is and only lowers the count.
  if (it->second != slot) {
    if (copy != t.copies.end() && --copy->second == 0) t.copies.erase(copy);
    return;
  }
  if (copy == t.copies.end()) {
    t.first.erase(it);
    return;
  }
  // The next copy becomes the first one. No lower slot can hold the pointer, so the search starts
  // above the released slot. For slots 2, 5 and 9, releasing 2 moves first to 5 and lowers the
  // count from 2 to 1.
  for (size_t i = static_cast<size_t>(slot) + 1; i < t.slots.size(); ++i)
    if (t.slots[i] == object) {
      it->second = static_cast<int>(i);
      break;
    }
  if (--copy->second == 0) t.copies.erase(copy);
}

// Releases a registered object's handle unless the slot no longer holds it
// (the table was cleared since).
int lpHandleRegistryRelease(int handle, void* object) {
  // After a clear the same number can belong to another object, so the pointer is compared before
  // the slot is emptied.
  if (!object || LpHandleTableGet(handle) != object) return 1;
  return LpHandleTableRelease(handle);
}

// Pick records of six integers each as pick-list text.
int lpHandlePicklistText(const int* records, int count, int sort, char** text, int* length) {
  // The cast below relies on this size, and also on the six integers standing in the record's
  // member order.
  static_assert(sizeof(LpPickRecord) == 6 * sizeof(int), "pick record of six integers");
  return LpPicklistToString(reinterpret_cast<const LpPickRecord*>(records), count, sort, text, length);
}

}  // namespace

LpListHandle LpHandleTableAdd(void* object) {
  LpHandleTable& t = lpHandleTable();
  const int slot = static_cast<int>(t.slots.size());
  t.slots.push_back(object);
  // New slots lie above all others, so only the first null can set this.
  if (!object && t.firstNull < 0) t.firstNull = slot;
  if (t.indexed) lpHandleIndex(t, object, slot);
  return slot + LP_HANDLE_FIRST;
}

LpListHandle LpHandleTableFindOrAdd(void* object) {
  LpHandleTable& t = lpHandleTable();
  // A null pointer is never appended here, unlike in LpHandleTableAdd.
  if (!object) return t.firstNull < 0 ? -1 : t.firstNull + LP_HANDLE_FIRST;
  lpHandleBuildIndex(t);
  auto it = t.first.find(object);
  if (it != t.first.end()) return it->second + LP_HANDLE_FIRST;
  return LpHandleTableAdd(object);
}

// Null can mean out of range, released, or a null that was added; the result does not tell them
// apart.
void* LpHandleTableGet(LpListHandle handle) {
  const LpHandleTable& t = lpHandleTable();
  return lpHandleInRange(t, handle) ? t.slots[static_cast<size_t>(handle - LP_HANDLE_FIRST)] : nullptr;
}

// The object itself is not freed. Releasing the same handle twice returns 0 both times, as the
// slot stays in range.
int LpHandleTableRelease(LpListHandle handle) {
  LpHandleTable& t = lpHandleTable();
  if (!lpHandleInRange(t, handle)) return 1;
  const int slot = handle - LP_HANDLE_FIRST;
  void*& object = t.slots[static_cast<size_t>(slot)];
  if (object && t.indexed) {
    // The variable object refers to the slot itself, so its pointer is saved before the slot is
    // nulled and then looked up in the index.
    void* released = object;
    object = nullptr;
    lpHandleUnindex(t, released, slot);
  }
  object = nullptr;
  // A released slot can lie below the lowest null known so far, which changes what a null lookup
  // returns.
  if (t.firstNull < 0 || slot < t.firstNull) t.firstNull = slot;
  return 0;
}

// Swapping with empty containers gives their memory back, which clear() need not do. The objects
// are not freed, and handles handed out earlier may soon name other objects.
void LpHandleTableClear() {
  LpHandleTable& t = lpHandleTable();
  std::vector<void*>().swap(t.slots);
  std::unordered_map<void*, int>().swap(t.first);
  std::unordered_map<void*, int>().swap(t.copies);
  t.indexed = false;
  t.firstNull = -1;
}

int LpHandleTableLength() { return static_cast<int>(lpHandleTable().slots.size()); }

void LpRegisterHandleTable() {
  // Static because only the address is handed over.
  static const HashHandleRegistry registry = {LpHandleTableAdd, lpHandleRegistryRelease};
  HashUniqueSetHandleRegistry(&registry);
}

void LpRegisterAppListServices() {
  // The entries are matched to the members by position, so their order must follow the declaration
  // of AppListServices.
  static const AppListServices services = {LpEvalToHandle,       LpHandleCleanup,      LpHandleSublistNext,
                                           LpHandleSublistType,  LpHandleSublistCount, LpHandleSublistAttributeGet,
                                           lpHandlePicklistText, LpStrRemDupl,         LpIdsToPicklistText};
  AppSetListServices(&services);
}

// ---- handle API -------------------------------------------------------------------------------

LpEvalStore* LpHandleGet(LpListHandle handle) { return static_cast<LpEvalStore*>(LpHandleTableGet(handle)); }

int LpEvalToHandle(const char* text, int mode, LpListHandle* handle) {
  *handle = 0;
  LpEvalStore* store = nullptr;
  // On failure the caller keeps handle 0, which lies below 101 and so names nothing.
  if (int st = LpEval(text, mode, &store)) return st;
  *handle = LpHandleTableAdd(store);
  return 0;
}

int LpEvalToHandle2(const char* text, int mode, LpListHandle* handle) { return LpEvalToHandle(text, mode, handle); }

int LpEvalToHandleChecked(const char* text, int mode, LpListHandle* handle) {
  if (!text) return 100;
  if (!handle) return 101;
  return LpEvalToHandle(text, mode, handle);
}

int LpEvalToHandleKVS(const char* text, int mode, LpListHandle* handle) {
  if (!text) return 1;
  if (!handle) return 2;
  return LpEvalToHandle(text, mode, handle);
}

int LpEvalUtilToHandle(LpListHandle* handle) {
  *handle = 0;
  // This also makes the new store the current one, where the node builders without a store
  // argument allocate.
  LpEvalStore* store = LpEvalUtil();
  if (!store) return LP_STS_NO_MEMORY;
  *handle = LpHandleTableAdd(store);
  return 0;
}

// The slot is emptied only after the store was freed without error. A second cleanup of the handle
// finds null and returns 0.
int LpHandleCleanup(LpListHandle handle) {
  LpEvalStore* store = LpHandleGet(handle);
  if (!store) return 0;
  if (int st = LpEvalCleanup(store)) return st;
  return LpHandleTableRelease(handle);
}

int LpHandlePrintList(LpListHandle handle) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpPrintList(s) : 0;
}

int LpHandlePrintSublist(LpListHandle handle) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpPrintSublist(s) : 0;
}

// A handle that names nothing gives 0, the same status as a step onto another sublist, so a loop
// that runs until a nonzero status needs a live handle.
int LpHandleSublistNext(LpListHandle handle) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpSublistNext(s) : 0;
}

int LpHandleSublistReset(LpListHandle handle) {
  if (LpEvalStore* s = LpHandleGet(handle)) LpSublistReset(s);
  return 0;
}

int LpHandleSublistType(LpListHandle handle, int mask, int* type) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpSublistType(s, mask, type) : 0;
}

// For a handle that names nothing, count is left unwritten, so the caller should set it
// beforehand.
int LpHandleSublistCount(LpListHandle handle, int mask, int* count) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpSublistCount(s, mask, count) : 0;
}

int LpHandleSublistFetch(LpListHandle handle, int size, char* buffer, int* length) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpSublistFetch(s, size, buffer, length) : 0;
}

int LpHandleSublistAttributeGet(LpListHandle handle, int code, int type, int size, void* buffer, int* length) {
  LpEvalStore* s = LpHandleGet(handle);
  return s ? LpSublistAttributeGet(s, code, type, size, buffer, length) : 0;
}

// One value of 4 bytes is asked for, and the length that comes back is dropped.
int LpHandleSublistAttributeGetInt(LpListHandle handle, int code, int* value) {
  int length = 0;
  return LpHandleSublistAttributeGet(handle, code, LP_VALUE_INT, 4, value, &length);
}

int LpHandleSublistAttributeGetFloat(LpListHandle handle, int code, float* value) {
  int length = 0;
  return LpHandleSublistAttributeGet(handle, code, LP_VALUE_REAL, 4, value, &length);
}

int LpHandleSublistAttributeGetString(LpListHandle handle, int code, int size, char* buffer, int* length) {
  return LpHandleSublistAttributeGet(handle, code, LP_VALUE_STRING, size, buffer, length);
}

int LpHandleSublistAttributeGetIntArray(LpListHandle handle, int code, int size, int* buffer, int* length) {
  return LpHandleSublistAttributeGet(handle, code, LP_VALUE_INT_ARRAY, size, buffer, length);
}

int LpHandleSublistAttributeGetFloatArray(LpListHandle handle, int code, int size, float* buffer, int* length) {
  return LpHandleSublistAttributeGet(handle, code, LP_VALUE_REAL_ARRAY, size, buffer, length);
}
