// The results data store and the counted arrays and lists of the results code.
#include "results/DirectAccess/drastore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/util/dbevents.h"
#include "utilities/memory/mem.h"

namespace {

// DraDataStoreInsert raises usedLength only when it fills a null slot, so deleted slots stay
// counted and loops over the records must skip them. sortedLength is the used length at the last
// view build; comparing the two shows whether slots were filled since.
struct DraStoreKind {
  DraArray* array;
  int slotCount;
  int usedLength;
  int sortedLength;
  int freeHint;  // every slot below it holds a record
};

// The two views hold the same record pointers as the array of kind 1 and own only their slot
// blocks, so freeing a view releases no record.
struct DraStoreState {
  DraStoreKind kinds[DRA_KIND_COUNT];
  DraArray* view1;
  DraArray* view2;
  int dropFileId;
  bool viewsStale;  // kind 1's records were freed after the views were made
};

DraStoreState draStore;

bool draKnownKind(int kind) { return kind >= 0 && kind < DRA_KIND_COUNT; }

// Both values may be overwritten by an insert, but scans of a kind treat them differently: null
// ends the filled part, while the deleted marker is only stepped over.
bool draSlotFree(const void* slot) { return slot == nullptr || slot == DRA_DELETED; }

// Position of the first free slot at or after `from`, or -1.
int draFirstFree(const DraArray* array, int from = 0) {
  if (!array) return -1;
  for (int i = from; i < array->count; ++i)
    if (draSlotFree(array->slots[i])) return i;
  return -1;
}

// The array rule of DraArrayReserve, given the position of its first free slot.
DraArray* draReserve(int n, DraArray* array, int first);

// The kind's first free slot, the scan starting at its hint.
int draKindFirstFree(DraStoreKind& k) {
  const int at = draFirstFree(k.array, k.freeHint);
  // With no free slot the hint moves to the slot count, which is where the next growth puts its
  // first new slot. With 10 full slots it becomes 10, and after growth to 20 the scan starts right
  // there.
  k.freeHint = at >= 0 ? at : DraArrayCount(k.array);
  return at;
}

// For the other kinds draReleaseKind frees just the array, as no record layout is known for them.
bool draHasRecords(int kind) {
  return kind == DRA_KIND_SOURCE_FILE || kind == DRA_KIND_LOAD_CASE || kind == DRA_KIND_RESULT_CASE ||
         (kind >= DRA_KIND_GLOBAL_VARIABLE && kind <= DRA_KIND_ELEMENT_POSITION);
}

// The record owns its pairs and their array, so they go first. The deleted marker is no allocation
// and must not reach MEM_FREE.
void draReleaseEntity(DraEntityRecord* record) {
  if (DraArray* files = record->files) {
    for (int i = 0; i < files->count; ++i)
      if (!draSlotFree(files->slots[i])) MEM_FREE(MEM_APPL_RES, files->slots[i]);
    DraArrayFree(files);
  }
  MEM_FREE(MEM_APPL_RES, record);
}

void draReleaseRecord(int kind, void* record) {
  if (kind == DRA_KIND_SOURCE_FILE)
    MEM_FREE(MEM_APPL_RES, record);
  else
    draReleaseEntity(static_cast<DraEntityRecord*>(record));
}

// Releases the records below the used length of a kind and frees its array.
void draReleaseKind(int kind) {
  DraStoreKind& k = draStore.kinds[kind];
  if ((k.slotCount != 0 || k.usedLength != 0) && k.array && draHasRecords(kind)) {
    // DraDataStoreAddUsed can raise the used length without filling a slot, so the slot count
    // bounds the loop as well.
    const int used = k.usedLength < k.array->count ? k.usedLength : k.array->count;
    for (int i = 0; i < used; ++i) {
      void*& slot = k.array->slots[i];
      if (slot == nullptr) break;
      if (slot == DRA_DELETED) continue;
      draReleaseRecord(kind, slot);
      slot = DRA_DELETED;
    }
  }
  DraArrayFree(k.array);
  k.array = nullptr;
}

}  // namespace

// ---- Counted arrays ---------------------------------------------------------

int DraArrayCount(const DraArray* array) { return array ? array->count : 0; }

// A plain array carries no hint, so the scan for its first free slot starts at 0.
DraArray* DraArrayReserve(int n, DraArray* array) { return draReserve(n, array, draFirstFree(array)); }

namespace {

DraArray* draReserve(int n, DraArray* array, int first) {
  const int count = DraArrayCount(array);
  // Room is measured from the first free slot to the end. With 10 slots and the first free one at
  // 7, n = 3 keeps the array, while n = 4 gives (10 + 4) / 10 * 10 + 10 = 20 slots.
  if (first >= 0 && count - first >= n) return array;
  const long long want = (static_cast<long long>(count) + (n > 0 ? n : 0)) / 10 * 10 + 10;
  // Keeps the byte size of the slot block within the int range. The sum is formed in long long so
  // that it cannot overflow before this test.
  if (want > 0x7fffffff / static_cast<long long>(sizeof(void*))) return array;
  const int size = static_cast<int>(want);
  auto* grown = static_cast<DraArray*>(MEM_ALLOC(MEM_APPL_RES, sizeof(DraArray)));
  void** slots = grown ? static_cast<void**>(MEM_ALLOC(MEM_APPL_RES, size * sizeof(void*))) : nullptr;
  // Both allocations are made before the old array is touched, so a failure leaves the caller with
  // what it had.
  if (!slots) {
    if (grown) MEM_FREE(MEM_APPL_RES, grown);
    return array;
  }
  // Records keep their positions, so a kind's free hint and used length stay valid after growth.
  // The new slots must be null because scans stop there.
  for (int i = 0; i < size; ++i) slots[i] = i < count ? array->slots[i] : nullptr;
  grown->count = size;
  grown->slots = slots;
  // The old array is gone from here on, so a caller must store the returned pointer in its place.
  DraArrayFree(array);
  return grown;
}

}  // namespace

// Null is accepted, which lets draReleaseKind and the failure path of DraDataStoreSortViews pass
// arrays that were never made.
void DraArrayFree(DraArray* array) {
  if (!array) return;
  if (array->slots) MEM_FREE(MEM_APPL_RES, array->slots);
  MEM_FREE(MEM_APPL_RES, array);
}

// ---- Records ----------------------------------------------------------------

DraSourceFile* DraSourceFileNew(int fileId, int nativeFileId, int fileType, void* transport) {
  auto* r = static_cast<DraSourceFile*>(MEM_ALLOC(MEM_APPL_RES, sizeof(DraSourceFile)));
  if (r) *r = {fileId, nativeFileId, fileType, transport};
  return r;
}

DraEntityRecord* DraEntityRecordNew(int id) {
  auto* r = static_cast<DraEntityRecord*>(MEM_ALLOC(MEM_APPL_RES, sizeof(DraEntityRecord)));
  if (r) *r = {id, nullptr};
  return r;
}

int DraEntityRecordAddFile(DraEntityRecord* record, int fileId, int nativeId) {
  DraArray* files = DraArrayReserve(1, record->files);
  const int at = draFirstFree(files);
  // No free slot means the array could not grow, so record->files is still the array the record
  // had and needs no update.
  if (at < 0) return 1;
  // Stored before the pair is allocated: the reservation may have freed the old array, and the
  // record must not keep pointing to it if the next allocation fails.
  record->files = files;
  auto* pair = static_cast<DraFilePair*>(MEM_ALLOC(MEM_APPL_RES, sizeof(DraFilePair)));
  if (!pair) return 1;
  *pair = {fileId, nativeId};
  files->slots[at] = pair;
  return 0;
}

// ---- The store ----------------------------------------------------------------

int DraDataStoreReset() {
  for (DraStoreKind& k : draStore.kinds) {
    k.array = nullptr;
    k.slotCount = 0;
    k.usedLength = 0;
    // The hint goes back to 0 along with the array, or the scan of a new array would start past
    // its first slots.
    k.freeHint = 0;
  }
  return 0;
}

int DraDataStoreReserve(int n, int kind) {
  if (!draKnownKind(kind)) return 1;
  DraStoreKind& k = draStore.kinds[kind];
  // A growth that fails is not reported here: the array comes back as it was, the slot count is
  // recorded again and the result is still 0. The shortage shows when DraDataStoreInsert finds no
  // free slot.
  k.array = draReserve(n, k.array, draKindFirstFree(k));
  k.slotCount = DraArrayCount(k.array);
  return 0;
}

void DraDataStoreAddUsed(int kind) {
  if (draKnownKind(kind)) ++draStore.kinds[kind].usedLength;
}
int DraDataStoreUsedLength(int kind) { return draKnownKind(kind) ? draStore.kinds[kind].usedLength : 0; }
int DraDataStoreSortedLength(int kind) { return draKnownKind(kind) ? draStore.kinds[kind].sortedLength : 0; }
DraArray* DraDataStoreArray(int kind) { return draKnownKind(kind) ? draStore.kinds[kind].array : nullptr; }
int DraDataStoreSlotCount(int kind) { return draKnownKind(kind) ? draStore.kinds[kind].slotCount : 0; }

DraArray* DraDataStoreGetView(int kind, int key) {
  if (kind != DRA_KIND_LOAD_CASE) return nullptr;
  return key == 1 ? draStore.view1 : key == 2 ? draStore.view2 : nullptr;
}

void DraDataStoreSetView(int kind, int key, DraArray* view) {
  if (kind != DRA_KIND_LOAD_CASE) return;
  if (key == 1) draStore.view1 = view;
  if (key == 2) draStore.view2 = view;
}

int* DraDataStoreSortKeys(int kind, int* keys) {
  if (kind == DRA_KIND_LOAD_CASE) {
    keys[0] = 1;
    keys[1] = 2;
  }
  return keys;
}

int DraDataStoreSortKeyCount(int kind, int count) { return kind == DRA_KIND_LOAD_CASE ? 2 : count; }

int DraDataStoreDropFileId() { return draStore.dropFileId; }

namespace {

// Compares instead of subtracting, since a difference such as -2147483648 - 1 would overflow.
int draCompareInts(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// qsort passes the address of a slot, so one dereference gives the record pointer.
const DraSourceFile* draSourceAt(const void* slot) { return *static_cast<const DraSourceFile* const*>(slot); }
const DraEntityRecord* draEntityAt(const void* slot) { return *static_cast<const DraEntityRecord* const*>(slot); }

// The first attached pair of an entity record, null when it has none.
const DraFilePair* draFirstPair(const DraEntityRecord* r) {
  for (int i = 0; r->files && i < r->files->count; ++i)
    if (!draSlotFree(r->files->slots[i])) return static_cast<const DraFilePair*>(r->files->slots[i]);
  return nullptr;
}

int draCompareSourceById(const void* a, const void* b) {
  return draCompareInts(draSourceAt(a)->fileId, draSourceAt(b)->fileId);
}
int draCompareSourceByNative(const void* a, const void* b) {
  const int c = draCompareInts(draSourceAt(a)->nativeFileId, draSourceAt(b)->nativeFileId);
  // Equal native ids fall back to the file id, because qsort does not keep the order of equal
  // elements.
  return c != 0 ? c : draCompareSourceById(a, b);
}
int draCompareEntityById(const void* a, const void* b) {
  return draCompareInts(draEntityAt(a)->id, draEntityAt(b)->id);
}
// Records without a pair go first.
int draCompareEntityByFile(const void* a, const void* b) {
  const DraFilePair* pa = draFirstPair(draEntityAt(a));
  const DraFilePair* pb = draFirstPair(draEntityAt(b));
  // Having no pair counts as 0 and having one as 1. When the two are equal and pa is set, pb is
  // set too, so the next lines may read both.
  int c = draCompareInts(pa ? 1 : 0, pb ? 1 : 0);
  if (c == 0 && pa) c = draCompareInts(pa->fileId, pb->fileId);
  if (c == 0 && pa) c = draCompareInts(pa->nativeId, pb->nativeId);
  // Records 5 with pair (2, 7) and 3 with pair (2, 9) sort as 5, 3, since the native id decides
  // before the record id is looked at.
  return c != 0 ? c : draCompareEntityById(a, b);
}

}  // namespace

DraRecordCompare DraDataStoreCompareFor(int kind, int key) {
  struct Row {
    int kind;
    // Entries a row does not give are null, so a key in range without an ordering yields null from
    // the lookup.
    DraRecordCompare keys[5];
  };
  static const Row draCompareTable[] = {
      {DRA_KIND_LOAD_CASE, {draCompareEntityById, draCompareEntityByFile}},
      {DRA_KIND_SOURCE_FILE, {draCompareSourceById, draCompareSourceByNative}},
      {DRA_KIND_RESULT_CASE, {draCompareEntityById}},
      {DRA_KIND_ELEMENT_POSITION, {draCompareEntityById, draCompareEntityByFile}},
      {DRA_KIND_LAYER_POSITION, {draCompareEntityById, draCompareEntityByFile}},
      {DRA_KIND_GLOBAL_VARIABLE, {draCompareEntityById, draCompareEntityByFile}},
      {DRA_KIND_RESULT_TYPE, {draCompareEntityById, draCompareEntityByFile}},
  };
  if (key < 1 || key > 5) return nullptr;
  for (const Row& row : draCompareTable)
    if (row.kind == kind) return row.keys[key - 1];
  return nullptr;
}

int DraDataStoreSortViews(int keyCount, int kind, DraArray* array) {
  if (kind != DRA_KIND_LOAD_CASE) return 0;
  int keys[2] = {};
  DraDataStoreSortKeys(kind, keys);
  const int nKeys = DraDataStoreSortKeyCount(kind, keyCount);
  const DraStoreKind& k = draStore.kinds[kind];
  int n = 0;
  // Uses the same stopping rules as the other scans. Slots A, deleted, B, null with used length 3
  // give n = 2, while the sorted length later becomes 3.
  for (int i = 0; array && i < k.usedLength && i < array->count && array->slots[i]; ++i)
    if (array->slots[i] != DRA_DELETED) ++n;
  // Collects the finished views so that neither current view is replaced until both are ready.
  // Unmade entries stay null for the cleanup below.
  DraArray* made[2] = {};
  for (int v = 0; v < nKeys; ++v) {
    auto* view = static_cast<DraArray*>(MEM_ALLOC(MEM_APPL_RES, sizeof(DraArray)));
    // Asks for at least one slot, so a kind without records still gets a real block and a null
    // result means failure.
    void** slots = view ? static_cast<void**>(MEM_ALLOC(MEM_APPL_RES, (n > 0 ? n : 1) * sizeof(void*))) : nullptr;
    if (!slots) {
      if (view) MEM_FREE(MEM_APPL_RES, view);
      for (DraArray* m : made) DraArrayFree(m);
      return 1;
    }
    view->count = n;
    view->slots = slots;
    int at = 0;
    // Needs no bound on i: n was counted over the same slots, so the loop ends at the last live
    // record.
    for (int i = 0; at < n; ++i)
      if (array->slots[i] != DRA_DELETED) slots[at++] = array->slots[i];
    if (n > 1) std::qsort(slots, static_cast<size_t>(n), sizeof(void*), DraDataStoreCompareFor(kind, keys[v]));
    made[v] = view;
  }
  for (int v = 0; v < nKeys; ++v) {
    DraArrayFree(DraDataStoreGetView(kind, keys[v]));
    DraDataStoreSetView(kind, keys[v], made[v]);
  }
  draStore.kinds[kind].sortedLength = k.usedLength;
  draStore.viewsStale = false;
  return 0;
}

int DraDataStoreForEachSorted(int kind, int key, void (*visit)(void* record)) {
  if (kind != DRA_KIND_LOAD_CASE || (key != 1 && key != 2)) return 0;
  const DraStoreKind& k = draStore.kinds[kind];
  // A differing length shows slots filled since the last build. The flag is needed as well,
  // because freeing 3 records and inserting 3 new ones ends at the same length while the views
  // still point to the released ones.
  if (k.sortedLength != k.usedLength || draStore.viewsStale || !DraDataStoreGetView(kind, key))
    (void)DraDataStoreSortViews(DraDataStoreSortKeyCount(kind, 0), kind, k.array);
  const DraArray* view = DraDataStoreGetView(kind, key);
  // The visitor must not cause the views to be rebuilt, since that frees the array being walked
  // here.
  for (int i = 0; view && i < view->count; ++i) visit(view->slots[i]);
  return DraArrayCount(view);
}

int DraDataStoreInsert(int kind, void* record) {
  if (!draKnownKind(kind)) return 1;
  DraStoreKind& k = draStore.kinds[kind];
  const int at = draKindFirstFree(k);
  // Inserting does not grow the array, so DraDataStoreReserve must have made room beforehand.
  if (at < 0) {
    std::fprintf(stderr, "Illegal array position for insert: %d\n", k.usedLength + 1);
    return 1;
  }
  // A deleted slot is already counted. With A, deleted, B and used length 3, the new record goes
  // to slot 1 and the length stays 3.
  if (k.array->slots[at] == nullptr) ++k.usedLength;
  k.array->slots[at] = record;
  k.freeHint = at + 1;
  return 0;
}

int DraDataStoreDropFile(int fileId) {
  draStore.dropFileId = fileId;
  static const int draEntityKinds[] = {DRA_KIND_LOAD_CASE,   DRA_KIND_RESULT_CASE,    DRA_KIND_GLOBAL_VARIABLE,
                                       DRA_KIND_RESULT_TYPE, DRA_KIND_LAYER_POSITION, DRA_KIND_ELEMENT_POSITION};
  // Only pairs are removed here; an entity record stays in its slot even when its last pair goes.
  for (int kind : draEntityKinds) {
    const DraStoreKind& k = draStore.kinds[kind];
    for (int i = 0; k.array && i < k.usedLength && i < k.array->count; ++i) {
      void* slot = k.array->slots[i];
      if (slot == nullptr) break;
      if (slot == DRA_DELETED) continue;
      DraArray* files = static_cast<DraEntityRecord*>(slot)->files;
      for (int j = 0; files && j < files->count; ++j) {
        void*& pair = files->slots[j];
        if (draSlotFree(pair) || static_cast<DraFilePair*>(pair)->fileId != draStore.dropFileId) continue;
        MEM_FREE(MEM_APPL_RES, pair);
        pair = DRA_DELETED;
      }
    }
  }
  DraStoreKind& src = draStore.kinds[DRA_KIND_SOURCE_FILE];
  for (int i = 0; src.array && i < src.usedLength && i < src.array->count; ++i) {
    void*& slot = src.array->slots[i];
    if (slot == nullptr) break;
    if (slot == DRA_DELETED || static_cast<DraSourceFile*>(slot)->fileId != fileId) continue;
    MEM_FREE(MEM_APPL_RES, slot);
    // Marked deleted and not null, since a null would end later scans here and hide the records
    // behind it.
    slot = DRA_DELETED;
    // Moves the hint back to the freed slot, which keeps the rule that every slot below it holds a
    // record.
    if (i < src.freeHint) src.freeHint = i;
  }
  return 0;
}

void DraSourceFilesFree() {
  draReleaseKind(DRA_KIND_SOURCE_FILE);
  DraStoreKind& k = draStore.kinds[DRA_KIND_SOURCE_FILE];
  k.slotCount = 0;
  k.usedLength = 0;
  k.freeHint = 0;
}

int DraDataStoreFreeAll() {
  for (int kind = 0; kind < DRA_KIND_COUNT; ++kind) draReleaseKind(kind);
  // The views still hold pointers to the released load cases, so they must be rebuilt before the
  // next walk. Their arrays are kept until that rebuild replaces them.
  draStore.viewsStale = true;
  return DraDataStoreReset();
}

// ---- Text and lists -------------------------------------------------------------

char* StrCopyBounded(char* destination, const char* source, int size) {
  std::strncpy(destination, source, static_cast<size_t>(size - 1));
  // strncpy writes no terminator when the source fills the bound. Size 4 and "abcdef" give "abc".
  destination[size - 1] = '\0';
  return destination;
}

// These two ignore the items: a constant 1 walks the insertion to the end of the list, a constant
// -1 stops it at the head.
int DraListCompareAfter(const void*, const void*) { return 1; }
int DraListCompareBefore(const void*, const void*) { return -1; }

DraListNode* DraListInsert(DraListNode* head, void* item, DraListCompare compare, int* status) {
  *status = 0;
  auto* node = static_cast<DraListNode*>(MEM_ALLOC(MEM_APPL_RES, sizeof(DraListNode)));
  if (!node) {
    *status = 1;
    return head;
  }
  node->item = item;
  // Walking the links instead of the nodes makes an insertion at the head the same as one further
  // down. An item that compares equal goes before the existing one.
  DraListNode** link = &head;
  while (*link && compare(item, (*link)->item) > 0) link = &(*link)->next;
  node->next = *link;
  *link = node;
  return head;
}

DraListNode* DraListAppend(DraListNode* head, void* item, int* status) {
  return DraListInsert(head, item, DraListCompareAfter, status);
}

DraListNode* DraListPrepend(DraListNode* head, void* item, int* status) {
  return DraListInsert(head, item, DraListCompareBefore, status);
}

void DraListFree(DraListNode* head) {
  while (head) {
    // Read before the node is freed, as the node may not be touched afterwards.
    DraListNode* next = head->next;
    MEM_FREE(MEM_APPL_RES, head);
    head = next;
  }
}

// ---- Session hooks ----------------------------------------------------------------

namespace {

// These wrappers fit the store's functions to the listener signature; the event argument is
// unused.
int draReset(void*) { return DraDataStoreReset(); }
int draSourceFiles(void*) {
  DraSourceFilesFree();
  return 0;
}
int draFreeAll(void*) { return DraDataStoreFreeAll(); }

}  // namespace

void DraRegisterDbSessionHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_RESULTS_STORE_RESET, draReset);
  (void)DbSessionListenerAdd(DB_SESSION_SOURCE_FILES_FREE, draSourceFiles);
  (void)DbSessionListenerAdd(DB_SESSION_RESULTS_STORE_FREE, draFreeAll);
}
