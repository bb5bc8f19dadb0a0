// The results data store: for each kind of record one growable array of
// record references with its bookkeeping, the two sorted views of the load
// cases, and the counted pointer arrays and chained lists of the results code.
#pragma once

// Counted pointer array: each slot is null (never filled), a record, or
// DRA_DELETED (a record was removed from it).
struct DraArray {
  int count;
  void** slots;
};
#define DRA_DELETED (reinterpret_cast<void*>(static_cast<unsigned long>(0xffff)))

// Slot count; 0 for a null array.
int DraArrayCount(const DraArray* array);
// An array with room for n more records from its first free slot on: the same
// array when it has that room, else a new one of ((count + n) / 10 + 1) * 10
// slots holding the old slots at their positions (the old array is freed).
// Null when no memory can be had for an array that had no slots; an array
// with slots that cannot grow is handed back unchanged.
DraArray* DraArrayReserve(int n, DraArray* array);
// Frees the array's slot block and the array (not the records).
void DraArrayFree(DraArray* array);

// Record kinds of the store.
enum {
  DRA_KIND_SOURCE_FILE = 0,
  DRA_KIND_LOAD_CASE = 1,
  DRA_KIND_RESULT_CASE = 2,
  DRA_KIND_GLOBAL_VARIABLE = 5,
  DRA_KIND_RESULT_TYPE = 6,
  DRA_KIND_LAYER_POSITION = 7,
  DRA_KIND_ELEMENT_POSITION = 8,
  DRA_KIND_COUNT = 11
};

// Record of kind 0: one attached results file.
struct DraSourceFile {
  int fileId;
  int nativeFileId;
  int fileType;
  void* transport;  // owned by the plug-in that reads the file
};
// Records of kinds 1, 2, 5, 6, 7 and 8: the entity's id and the
// (file id, native id) pairs of the attached files that hold it.
struct DraFilePair {
  int fileId;
  int nativeId;
};
struct DraEntityRecord {
  int id;
  DraArray* files;  // slots are DraFilePair*
};

// Records allocated from the tracked allocator (application 14); null when no
// memory can be had.
DraSourceFile* DraSourceFileNew(int fileId, int nativeFileId, int fileType, void* transport);
DraEntityRecord* DraEntityRecordNew(int id);
// Ties the record to a file; 0, or 1 when no memory can be had.
int DraEntityRecordAddFile(DraEntityRecord* record, int fileId, int nativeId);

// Empties the array references, slot counts and used lengths (frees nothing;
// sorted lengths, views and the drop file id stay).
int DraDataStoreReset();
// Room for n more records of the kind; 0 (1 for a kind outside
// 0..DRA_KIND_COUNT - 1, which no entry below changes: its lengths and slot
// count read 0 and its array null).
int DraDataStoreReserve(int n, int kind);
void DraDataStoreAddUsed(int kind);
int DraDataStoreUsedLength(int kind);
int DraDataStoreSortedLength(int kind);
// The kind's array (null before its first reservation) and its slot count as
// recorded by the last reservation.
DraArray* DraDataStoreArray(int kind);
int DraDataStoreSlotCount(int kind);
// Views of kind 1: key 1 and key 2. Other kinds or keys: null, and setting
// changes nothing. A replaced view is not released.
DraArray* DraDataStoreGetView(int kind, int key);
void DraDataStoreSetView(int kind, int key, DraArray* view);
// Kind 1 writes its sort keys 1 and 2 into keys[0..1]; other kinds leave it.
int* DraDataStoreSortKeys(int kind, int* keys);
// 2 for kind 1, else the given count.
int DraDataStoreSortKeyCount(int kind, int count);
// Comparison of two slots of a kind's array (each a pointer to a record
// pointer), as qsort takes it.
typedef int (*DraRecordCompare)(const void* a, const void* b);
// The comparison of a kind's records for a sort key: key 1 orders by the
// record's identifier (file id for kind 0), key 2 by the first attached
// (file id, native id) pair and then the identifier (native file id for kind
// 0). Kinds 1, 0, 8, 7, 5 and 6 have keys 1 and 2, kind 2 key 1 only; null
// for anything else.
DraRecordCompare DraDataStoreCompareFor(int kind, int key);
// Kind 1: for each of its sort keys, a new array of its records (filled slots
// below the used length, without deleted markers) sorted for that key becomes
// the key's view, the view it replaces being freed; the sorted length becomes
// the used length. 0, or 1 when no memory can be had (the views stay).
// Other kinds: nothing, 0.
int DraDataStoreSortViews(int keyCount, int kind, DraArray* array);
// Kind 1 and key 1 or 2: rebuilds the views when they do not correspond to
// the records (sorted length differing from used length, or the records
// freed since), then calls `visit` on each record of the key's view in
// order. The view's slot count; 0 for another kind or key.
int DraDataStoreForEachSorted(int kind, int key, void (*visit)(void* record));
// The file id of the last DraDataStoreDropFile.
int DraDataStoreDropFileId();

// Puts the record into the kind's first free slot and raises the used length
// when that slot was null; 0. No free slot: "Illegal array position for
// insert: %d\n" on standard error and 1.
int DraDataStoreInsert(int kind, void* record);
// Removes the file's pair from every entity record, then releases its
// source-file record and marks that slot deleted; 0.
int DraDataStoreDropFile(int fileId);
// Releases the source-file records and frees kind 0's array.
void DraSourceFilesFree();
// Releases every kind's records and arrays, then resets the store.
int DraDataStoreFreeAll();

// Copies at most size - 1 characters (zero-filling a shorter source) and
// terminates at byte size - 1; size must be at least 1.
char* StrCopyBounded(char* destination, const char* source, int size);

// Chained list of the results code: nodes of (item, next).
struct DraListNode {
  void* item;
  DraListNode* next;
};
typedef int (*DraListCompare)(const void* newItem, const void* nodeItem);
int DraListCompareAfter(const void*, const void*);
int DraListCompareBefore(const void*, const void*);
// Links a new node before the first node whose item compares 0 or less, else
// at the end; *status 1 and the head unchanged when no node can be had.
DraListNode* DraListInsert(DraListNode* head, void* item, DraListCompare compare, int* status);
DraListNode* DraListAppend(DraListNode* head, void* item, int* status);
DraListNode* DraListPrepend(DraListNode* head, void* item, int* status);
// Frees the nodes (not the items).
void DraListFree(DraListNode* head);

// Registers with the database session: the store reset at the first open,
// the source-file table freed at commit, everything freed at close.
void DraRegisterDbSessionHooks();
